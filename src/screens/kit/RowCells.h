#pragma once
// How one painted list row looks, as plain values.
//
// A ListLayout names the columns after the tick column (title, width,
// alignment; width 0 = the one flexible column, which takes what is left).
// The header row and every painted row use it, so they line up. A row is a
// RowCells: one RowCell per column, holding plain text only (never markup):
//   - a text, optionally with a second line (`sub`) and a symbol badge after
//     the first line (with a tooltip);
//   - or a row of small buttons (`actions`): a symbol button when `symbol`
//     is set, otherwise a link-style text button (optionally coloured and
//     on a capsule); each has a tooltip;
//   - or an icon tile (`tile` > 0): the icon, or the `text` centred on a
//     grey rounded square when there is no icon.
// A text cell may carry a small capsule tag after its first line and a
// tooltip (e.g. the full text of an elided name); the tick box may carry
// one too.
// Row heights are the same for every row of a list (from the fonts).

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QString>
#include <Qt>

namespace Sweep {

struct RowAction {
    QString symbol{};    // Theme symbol name ("folder", "doc.on.doc", "eye"); empty: a text button
    QString text{};      // caption of a text button
    QString tooltip{};
    QString name{};      // stable name (tests, accessibility)
    QColor color{};      // text button colour (invalid: the accent colour)
    QColor fill{};       // when valid, a capsule of this colour behind the caption
};

struct RowCell {
    QString text{};
    QFont font{};
    QColor color{};
    Qt::TextElideMode elide = Qt::ElideRight;
    QString sub{};
    QFont subFont{};
    QColor subColor{};
    Qt::TextElideMode subElide = Qt::ElideMiddle;
    QString badgeSymbol{};
    QColor badgeColor{};
    QString badgeTooltip{};
    QList<RowAction> actions{};
    // Shown when the pointer rests on the cell (outside its buttons and badge).
    QString tooltip{};
    // A capsule after the first line (before the badge), e.g. "AI".
    QString tag{};
    QColor tagColor{};
    // An icon tile of this size (square, radius 6); `text` is its letter
    // when `icon` is null.
    int tile = 0;
    QPixmap icon{};
};

struct RowCells {
    QList<RowCell> cells{};
    QString tickTooltip{};
};

// When a row is narrower than its columns' widths, the flexible column
// gives way first (down to its least), then the fixed text columns narrow
// together, in proportion, to no less than half their width (their texts
// elide); a column marked `keep` (buttons, icons) never narrows.
struct ListColumn {
    QString title{};
    int width = 0;                               // 0: flexible
    Qt::Alignment align = Qt::AlignLeft;
    bool keep = false;
};

struct ListLayout {
    QList<ListColumn> columns{};
    int padH = 14;        // left and right inset of header and rows
    int padV = 8;         // top and bottom inset of a row
    int headerPadV = 10;  // top and bottom inset of the header
    int spacing = 10;     // between columns
    int tickWidth = 24;   // the tick column
    int subGap = 2;       // between a cell's two lines
    int actionGap = 6;    // between the buttons of an actions cell
    int dividerInset = 14;
    // The header's tick column: the select-all box, or else this title.
    bool selectAll = true;
    QString tickTitle{};
    // A ticked row is tinted (brand colour at 0.08).
    bool tintTicked = true;
};

} // namespace Sweep
