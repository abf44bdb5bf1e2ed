#pragma once
// The floating preview window: the file's name on top, then a picture,
// the first page of a PDF, the first 64 KiB of a text file, or else the
// file's icon, name and size (and why a picture or a page is not shown,
// when that is for its cost or a fault), a folder's icon, or that nothing
// is there any more. Escape or Space closes it. One shared
// instance serves the whole application. Whether anything is there and
// what a file shows as are worked out on a worker (PreviewContent.h): the
// panel makes no call on the file; it holds its pages only.

#include <QUrl>
#include <QWidget>
#include <optional>

#include "app/components/PreviewContent.h"
#include "app/components/PreviewController.h"

class QLabel;
class QPlainTextEdit;
class QStackedWidget;

namespace Sweep {

class WrapAnywhereLabel;

class PreviewPanel : public QWidget, public PreviewPanelInterface {
    Q_OBJECT
public:
    using Kind = PreviewContent::Kind;

    explicit PreviewPanel(QWidget* parent = nullptr);
    ~PreviewPanel() override;

    // The one panel of the application (made on first use; needs a
    // QApplication).
    static PreviewPanel* shared();

    // PreviewPanelInterface
    void setDataSource(PreviewPanelDataSource* source) override;
    bool isPanelVisible() const override;
    void reloadData() override;
    void makeKeyAndOrderFront() override;
    void orderOut() override;

    // Shows one file (also used by reloadData()): its name at once, its
    // contents (or that it is a folder, or gone) once a worker has looked
    // and read and decoded them (shown() then).
    void showFile(const std::optional<QUrl>& url);
    // A file's contents are still being read.
    bool isLoading() const { return m_loading; }

    // What is shown, for tests.
    Kind kind() const { return m_kind; }
    QString shownPath() const { return m_path; }
    QString shownText() const;          // Text: the text shown
    QSize shownImageSize() const;       // Image/Pdf: the pixmap's size
    QString infoText() const;           // the line under the title
    QString reasonText() const;         // Generic: why nothing more is shown ("" when nothing says)
    WrapAnywhereLabel* titleLabel() const { return m_title; }
    WrapAnywhereLabel* genericNameLabel() const { return m_genericName; }

    static constexpr qint64 textLimit = PreviewContent::textLimit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A file still being read is no longer wanted (a PDF's helper ends).
    void hideEvent(QHideEvent* event) override;

signals:
    // The contents of the file asked for last are on show.
    void shown();

private:
    // What a worker found at the path.
    struct Found {
        enum class What { missing, folder, file };
        What what = What::file;
        PreviewContent::Content content; // file
    };
    static Found find(const QString& path, const Platform::ScanStop& stop);
    void showFound(const Found& found);
    void showDecoded(const PreviewContent::Content& decoded);
    void showImage(const QImage& image);
    void showGeneric(bool folder, const QString& sizeText, const QString& reason = QString());
    void stopLoading();
    void fitPixmap();

    PreviewPanelDataSource* m_source = nullptr;
    Kind m_kind = Kind::None;
    bool m_loading = false;
    quint64 m_generation = 0;
    Platform::ScanStop m_stop; // of the file being read
    QString m_path;
    QImage m_image;
    WrapAnywhereLabel* m_title;
    QLabel* m_info;
    QStackedWidget* m_stack;
    QLabel* m_imageLabel;
    QPlainTextEdit* m_text;
    QLabel* m_genericIcon;
    WrapAnywhereLabel* m_genericName;
    QLabel* m_genericSize;
    QLabel* m_genericReason;
    QWidget* m_genericPage;
    QLabel* m_emptyLabel;
};

} // namespace Sweep
