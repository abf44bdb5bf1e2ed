#pragma once
// The card that offers a found update: the logo (when the program has one),
// "发现新版本 v<version>", the release note as plain text, and the buttons
// " 立即下载" and "以后再说". It only shows and calls back: the main view
// decides what the buttons do and when the card goes. 430 px wide; its
// height follows the note.

#include "update/UpdateManager.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace Sweep {

class UpdatePanel : public QWidget {
    Q_OBJECT
public:
    UpdatePanel(const UpdateManager::UpdateInfo& info, std::function<void()> onDownload, std::function<void()> onLater,
                QWidget* parent = nullptr);

    static constexpr int panelWidth = 430;
    static constexpr int logoSize = 36;

    const UpdateManager::UpdateInfo& info() const { return m_info; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* noteLabel() const { return m_note; }
    // The logo, or nullptr when the program has none.
    QWidget* logoView() const { return m_logo; }
    QPushButton* downloadButton() const { return m_download; }
    QPushButton* laterButton() const { return m_later; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UpdateManager::UpdateInfo m_info;
    QLabel* m_title;
    QLabel* m_note;
    QWidget* m_logo = nullptr;
    QPushButton* m_download;
    QPushButton* m_later;
    std::function<void()> m_onDownload;
    std::function<void()> m_onLater;
};

} // namespace Sweep
