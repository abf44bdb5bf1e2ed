#pragma once
// A scrolling list of plain-text rows, each a size column and a text on at
// most two lines (the rest elided). The confirmation panel lists the
// entries it is about to touch with it, the cleanup report its per-path
// outcomes. Rows marked `danger` draw their size in red.

#include <QColor>
#include <QFont>
#include <QList>
#include <QListView>
#include <QString>

namespace Sweep {

struct SizeTextRow {
    QString sizeText;
    QString text;
    bool danger = false;
};

struct SizeTextListStyle {
    int sizeColumn = 92;   // width of the size column
    int columnGap = 8;     // between the size column and the text
    int rowGap = 4;        // between rows
    int padding = 2;       // around the rows, inside the scroll view
    QFont sizeFont;
    QFont textFont;
    int maxHeight = 160;
    // true: as high as its rows, up to maxHeight; false: takes the height it
    // is offered, up to maxHeight.
    bool fitContent = true;
};

class SizeTextList : public QListView {
    Q_OBJECT
public:
    enum Roles { SizeTextRole = Qt::UserRole + 1, DangerRole };

    SizeTextList(const QList<SizeTextRow>& rows, const SizeTextListStyle& style, QWidget* parent = nullptr);

    // Rows laid out in one turn of the event loop (most rows are measured
    // from cached character advances: a batch takes a few milliseconds).
    static constexpr int layoutBatch = 512;

    const SizeTextListStyle& listStyle() const { return m_style; }
    // The height of one text line (the taller of the two fonts).
    int lineHeight() const;
    // Width left for the text beside the size column.
    int textWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int contentHeight() const;
    SizeTextListStyle m_style;
};

} // namespace Sweep
