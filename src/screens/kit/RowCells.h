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
//     is set, otherwise a link-style text button; each has a tooltip.
// Row heights are the same for every row of a list (from the fonts).

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <Qt>

namespace Sweep {

struct RowAction {
    QString symbol{};    // Theme symbol name ("folder", "doc.on.doc", "eye"); empty: a text button
    QString text{};      // caption of a text button
    QString tooltip{};
    QString name{};      // stable name (tests, accessibility)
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
};

struct RowCells {
    QList<RowCell> cells{};
};

struct ListColumn {
    QString title{};
    int width = 0;                               // 0: flexible
    Qt::Alignment align = Qt::AlignLeft;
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
};

} // namespace Sweep
