#pragma once
// A plain-text label for names that may be long and have no blanks (file
// and process names): it wraps between words where it can and anywhere
// inside a word too long for a line, and its height follows its width.
// When it is given less height than its text needs, or more lines than it
// may show, the last line it shows ends with "…" (cut as its elide mode
// says) and the whole text becomes its tooltip; no line is ever shown in
// part. With at most one line it is a one-line label that elides.

#include <QWidget>

class QTextLayout;

namespace Sweep {

class WrapAnywhereLabel : public QWidget {
    Q_OBJECT
public:
    explicit WrapAnywhereLabel(const QString& text = QString(), QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // Horizontal placement of each line (left by default).
    void setAlignment(Qt::Alignment alignment);
    // At most `lines` lines (0: as many as the text takes).
    void setMaxLines(int lines);
    void setElideMode(Qt::TextElideMode mode);
    // A tooltip of its own (plain text), shown whether the text is cut or
    // not, in place of the whole text.
    void setToolTipText(const QString& tip);

    // The lines as they are drawn at the current size, and whether the
    // text is cut short.
    QStringList shownLines() const;
    bool isCut() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Line {
        QString text;
        int top = 0;
        int height = 0;
    };
    // Every line of the text at `width`, unlimited.
    QList<Line> lay(int width) const;
    // The lines shown in a box of `width` × `height`.
    QList<Line> fit(int width, int height) const;
    void textChanged();
    void refreshToolTip();

    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_maxLines = 0;
    Qt::TextElideMode m_elide = Qt::ElideRight;
    QString m_toolTip;
};

} // namespace Sweep
