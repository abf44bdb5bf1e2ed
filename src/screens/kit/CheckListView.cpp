#include "screens/kit/CheckListView.h"

#include "app/components/HeldKeys.h"
#include "app/components/Theme.h"
#include "app/components/TickBox.h"
#include "screens/kit/RowParts.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace Sweep {

namespace {

constexpr int kBox = TickBox::size;
constexpr int kSymbolButton = 22;
constexpr int kSymbolSize = 11;
constexpr int kBadgeGap = 6;
// The least width of the flexible column, and of a fixed text column
// (besides half its width) when the row is too narrow.
constexpr int kFlexibleLeast = 40;
constexpr int kFixedLeast = 40;

int lineHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

QFont tagFont()
{
    return ThemeFont::system(9, QFont::Bold);
}

int tagWidth(const RowCell& cell)
{
    return cell.tag.isEmpty() ? 0 : QFontMetrics(tagFont()).horizontalAdvance(cell.tag) + 10;
}

int cellHeight(const RowCell& cell)
{
    if (cell.tile > 0)
        return cell.tile;
    if (!cell.actions.isEmpty())
        return kSymbolButton;
    int h = lineHeight(cell.font);
    if (!cell.sub.isEmpty())
        h += lineHeight(cell.subFont);
    return h;
}

int actionWidth(const RowCell& cell, const RowAction& action)
{
    if (!action.symbol.isEmpty())
        return kSymbolButton;
    return QFontMetrics(cell.font).horizontalAdvance(action.text) + (action.fill.isValid() ? 16 : 4);
}

// What follows the first line of a text cell: its tag, then its badge.
int trailerWidth(const RowCell& cell)
{
    return (cell.tag.isEmpty() ? 0 : kBadgeGap + tagWidth(cell)) + (cell.badgeSymbol.isEmpty() ? 0 : kBadgeGap + kSymbolSize);
}

// The first line of a text cell, elided to leave room for its tag and badge.
QString shownTitle(const RowCell& cell, int width)
{
    const int room = width - trailerWidth(cell);
    return QFontMetrics(cell.font).elidedText(cell.text, cell.elide, std::max(0, room));
}

struct TextLines {
    QRect first;
    QRect second;
    QRect tag;
    QRect badge;
};

TextLines textLines(const ListLayout& layout, const RowCell& cell, const QRect& rect)
{
    const int h1 = lineHeight(cell.font);
    const int h2 = cell.sub.isEmpty() ? 0 : lineHeight(cell.subFont) + layout.subGap;
    const int top = rect.top() + (rect.height() - h1 - h2) / 2;
    TextLines lines;
    lines.first = QRect(rect.left(), top, rect.width(), h1);
    if (h2 > 0)
        lines.second = QRect(rect.left(), top + h1 + layout.subGap, rect.width(), h2 - layout.subGap);
    int x = rect.left() + QFontMetrics(cell.font).horizontalAdvance(shownTitle(cell, rect.width())) + kBadgeGap;
    if (!cell.tag.isEmpty()) {
        const int h = lineHeight(tagFont()) + 4;
        lines.tag = QRect(x, lines.first.center().y() - h / 2, tagWidth(cell), h);
        x += lines.tag.width() + kBadgeGap;
    }
    if (!cell.badgeSymbol.isEmpty())
        lines.badge = QRect(x, lines.first.center().y() - kSymbolSize / 2, kSymbolSize, kSymbolSize);
    return lines;
}

// An icon tile at the leading edge of `rect`, centred vertically.
void paintTile(QPainter* painter, const RowCell& cell, const QRect& rect)
{
    const QRectF tile(rect.left(), rect.top() + (rect.height() - cell.tile) / 2.0, cell.tile, cell.tile);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    QPainterPath clip;
    clip.addRoundedRect(tile, 6, 6);
    if (!cell.icon.isNull()) {
        painter->setClipPath(clip);
        painter->drawPixmap(tile, cell.icon, QRectF(cell.icon.rect()));
    } else {
        painter->fillPath(clip, ThemeColors::withOpacity(ThemeColors::warmBorder(), 0.6));
        painter->setFont(cell.font);
        painter->setPen(cell.color.isValid() ? cell.color : ThemeColors::ink2());
        painter->drawText(tile, Qt::AlignCenter, cell.text);
    }
    painter->restore();
}

} // namespace

namespace RowGeometry {

QList<int> widths(const ListLayout& layout, int available)
{
    int fixed = layout.tickWidth;
    bool hasFlexible = false;
    for (const ListColumn& c : layout.columns) {
        fixed += std::max(0, c.width) + layout.spacing;
        hasFlexible = hasFlexible || c.width <= 0;
    }
    const int flexible = hasFlexible ? std::max(kFlexibleLeast, available - fixed) : 0;
    QList<int> out;
    for (const ListColumn& c : layout.columns)
        out.append(c.width > 0 ? c.width : flexible);
    // Too narrow for the fixed widths: the text columns give way together.
    int deficit = fixed + flexible - available;
    int room = 0;
    for (const ListColumn& c : layout.columns) {
        if (c.width > 0 && !c.keep)
            room += c.width - std::max(kFixedLeast, c.width / 2);
    }
    if (deficit <= 0 || room <= 0)
        return out;
    deficit = std::min(deficit, room);
    int taken = 0;
    int lastText = -1;
    for (int i = 0; i < layout.columns.size(); ++i) {
        const ListColumn& c = layout.columns.at(i);
        if (c.width <= 0 || c.keep)
            continue;
        const int give = (c.width - std::max(kFixedLeast, c.width / 2)) * deficit / room;
        out[i] -= give;
        taken += give;
        lastText = i;
    }
    // Rounding: the last text column gives what is left.
    if (lastText >= 0)
        out[lastText] -= std::min(deficit - taken, out[lastText] - std::max(kFixedLeast, layout.columns.at(lastText).width / 2));
    return out;
}

QList<QRect> columns(const ListLayout& layout, const QRect& row)
{
    QList<QRect> rects;
    const int left = row.left() + layout.padH;
    const int right = row.right() - layout.padH;
    const QList<int> w = widths(layout, right - left + 1);
    int x = left;
    rects.append(QRect(x, row.top(), layout.tickWidth, row.height()));
    x += layout.tickWidth + layout.spacing;
    for (int width : w) {
        rects.append(QRect(x, row.top(), width, row.height()));
        x += width + layout.spacing;
    }
    return rects;
}

QList<QRect> actions(const ListLayout& layout, const RowCell& cell, const QRect& cellRect, Qt::Alignment align)
{
    QList<int> widths;
    int total = 0;
    for (const RowAction& a : cell.actions) {
        widths.append(actionWidth(cell, a));
        total += widths.last();
    }
    if (!widths.isEmpty())
        total += layout.actionGap * static_cast<int>(widths.size() - 1);
    int x = cellRect.left();
    if (align & Qt::AlignRight)
        x = cellRect.right() + 1 - total;
    else if (align & Qt::AlignHCenter)
        x = cellRect.left() + (cellRect.width() - total) / 2;
    const int top = cellRect.top() + (cellRect.height() - kSymbolButton) / 2;
    QList<QRect> rects;
    for (int w : widths) {
        rects.append(QRect(x, top, w, kSymbolButton));
        x += w + layout.actionGap;
    }
    return rects;
}

} // namespace RowGeometry

RowDelegate::RowDelegate(ListLayout layout, QObject* parent) : QStyledItemDelegate(parent), m_layout(std::move(layout)) {}

QRect RowDelegate::checkBoxRect(const QRect& row) const
{
    const QRect tick = RowGeometry::columns(m_layout, row).first();
    return QRect(tick.left() + (tick.width() - kBox) / 2, tick.top() + (tick.height() - kBox) / 2, kBox, kBox);
}

QList<QRect> RowDelegate::actionRects(const RowCells& cells, const QRect& row) const
{
    const QList<QRect> cols = RowGeometry::columns(m_layout, row);
    QList<QRect> out;
    for (int i = 0; i < cells.cells.size() && i + 1 < cols.size(); ++i) {
        const RowCell& cell = cells.cells.at(i);
        if (cell.actions.isEmpty())
            continue;
        out.append(RowGeometry::actions(m_layout, cell, cols.at(i + 1), m_layout.columns.at(i).align));
    }
    return out;
}

int RowDelegate::rowHeight() const
{
    const int lines = lineHeight(ThemeFont::system(13, QFont::Medium)) + lineHeight(ThemeFont::system(11)) + m_layout.subGap;
    return std::max(kBox, lines) + 2 * m_layout.padV;
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const CheckListModel*>(index.model());
    int h = kBox;
    if (model) {
        for (const RowCell& cell : model->cellsAt(index.row()).cells)
            h = std::max(h, cellHeight(cell) + (cell.sub.isEmpty() || cell.tile > 0 ? 0 : m_layout.subGap));
    }
    // No width of its own: a row is as wide as the viewport (the list's
    // content never gets wider than the viewport, so it never scrolls
    // sideways).
    return QSize(0, h + 2 * m_layout.padV);
}

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const CheckListModel*>(index.model());
    if (!model)
        return;
    const QRect row = option.rect;
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    const RowCells cells = model->cellsAt(index.row());
    painter->save();
    if (ticked && m_layout.tintTicked)
        painter->fillRect(row, ThemeColors::withOpacity(ThemeColors::brandPrimary(), 0.08));

    // A box that cannot be ticked is drawn faded, as a disabled box is.
    TickBox::paint(painter, QRectF(checkBoxRect(row)), ticked, model->isCheckable(index.row()));

    const QList<QRect> cols = RowGeometry::columns(m_layout, row.adjusted(0, m_layout.padV, 0, -m_layout.padV));
    const QList<QRect> buttons = actionRects(cells, row);
    int button = 0;
    for (int i = 0; i < cells.cells.size() && i + 1 < cols.size(); ++i) {
        const RowCell& cell = cells.cells.at(i);
        const QRect rect = cols.at(i + 1);
        const Qt::Alignment align = m_layout.columns.at(i).align;
        if (cell.tile > 0) {
            paintTile(painter, cell, rect);
            continue;
        }
        if (!cell.actions.isEmpty()) {
            for (const RowAction& action : cell.actions) {
                const QRect r = buttons.value(button++);
                if (!action.symbol.isEmpty()) {
                    const QPixmap pm = Theme::symbolPixmap(action.symbol, ThemeColors::ink2(), kSymbolSize,
                                                           painter->device()->devicePixelRatioF());
                    const QSize logical = pm.deviceIndependentSize().toSize();
                    painter->drawPixmap(QRect(r.center().x() - logical.width() / 2 + 1,
                                              r.center().y() - logical.height() / 2 + 1, logical.width(),
                                              logical.height()),
                                        pm);
                } else {
                    if (action.fill.isValid()) {
                        const QRectF pill = QRectF(r).adjusted(0, 2, 0, -2);
                        painter->setRenderHint(QPainter::Antialiasing, true);
                        painter->setPen(Qt::NoPen);
                        painter->setBrush(action.fill);
                        painter->drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
                        painter->setBrush(Qt::NoBrush);
                    }
                    painter->setFont(cell.font);
                    painter->setPen(action.color.isValid() ? action.color : ThemeColors::accent());
                    painter->drawText(r, Qt::AlignCenter, action.text);
                }
            }
            continue;
        }
        const TextLines lines = textLines(m_layout, cell, rect);
        painter->setFont(cell.font);
        painter->setPen(cell.color.isValid() ? cell.color : ThemeColors::ink());
        painter->drawText(lines.first, (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                          shownTitle(cell, rect.width()));
        if (!cell.tag.isEmpty()) {
            const QColor tone = cell.tagColor.isValid() ? cell.tagColor : ThemeColors::systemOrange();
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setPen(Qt::NoPen);
            painter->setBrush(ThemeColors::withOpacity(tone, 0.18));
            const QRectF tag(lines.tag);
            painter->drawRoundedRect(tag, tag.height() / 2, tag.height() / 2);
            painter->setBrush(Qt::NoBrush);
            painter->setFont(tagFont());
            painter->setPen(tone);
            painter->drawText(lines.tag, Qt::AlignCenter, cell.tag);
        }
        if (!cell.badgeSymbol.isEmpty()) {
            const QPixmap pm = Theme::symbolPixmap(cell.badgeSymbol, cell.badgeColor, kSymbolSize,
                                                   painter->device()->devicePixelRatioF());
            painter->drawPixmap(lines.badge, pm);
        }
        if (!cell.sub.isEmpty()) {
            painter->setFont(cell.subFont);
            painter->setPen(cell.subColor.isValid() ? cell.subColor : ThemeColors::ink2());
            const QString sub = QFontMetrics(cell.subFont).elidedText(cell.sub, cell.subElide, rect.width());
            painter->drawText(lines.second, (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, sub);
        }
    }

    painter->setPen(ThemeColors::separator());
    painter->drawLine(row.left() + m_layout.dividerInset, row.bottom(), row.right(), row.bottom());
    painter->restore();
}

bool RowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                              const QModelIndex& index)
{
    auto* list = qobject_cast<CheckListModel*>(model);
    if (!list)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint pos = mouse->position().toPoint();
    const int row = index.row();
    const bool onBox = checkBoxRect(option.rect).adjusted(-4, -4, 4, 4).contains(pos);
    const QList<QRect> buttons = actionRects(list->cellsAt(row), option.rect);
    int hit = -1;
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i).contains(pos))
            hit = i;
    }
    if (type == QEvent::MouseButtonRelease) {
        if (onBox)
            list->toggle(row);
        else if (hit >= 0)
            emit actionTriggered(row, hit);
        return onBox || hit >= 0;
    }
    if (type == QEvent::MouseButtonDblClick) {
        // The second press of a double click on the box or a button is
        // another click there (handled on release); elsewhere the row's
        // double click.
        if (!onBox && hit < 0)
            emit rowDoubleClicked(row);
        return true;
    }
    return onBox || hit >= 0;
}

bool RowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                            const QModelIndex& index)
{
    const auto* model = qobject_cast<const CheckListModel*>(index.model());
    if (!model || !event || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const RowCells cells = model->cellsAt(index.row());
    const QList<QRect> buttons = actionRects(cells, option.rect);
    QString tip;
    int button = 0;
    const QList<QRect> cols = RowGeometry::columns(m_layout, option.rect.adjusted(0, m_layout.padV, 0, -m_layout.padV));
    if (checkBoxRect(option.rect).adjusted(-4, -4, 4, 4).contains(event->pos()))
        tip = cells.tickTooltip;
    for (int i = 0; i < cells.cells.size() && i + 1 < cols.size(); ++i) {
        const RowCell& cell = cells.cells.at(i);
        bool onPart = false;
        for (const RowAction& action : cell.actions) {
            if (buttons.value(button++).contains(event->pos())) {
                tip = action.tooltip;
                onPart = true;
            }
        }
        if (!cell.badgeSymbol.isEmpty() && textLines(m_layout, cell, cols.at(i + 1)).badge.adjusted(-3, -3, 3, 3).contains(event->pos())) {
            tip = cell.badgeTooltip;
            onPart = true;
        }
        const QRect column(cols.at(i + 1).left(), option.rect.top(), cols.at(i + 1).width(), option.rect.height());
        if (!onPart && !cell.tooltip.isEmpty() && column.contains(event->pos()))
            tip = cell.tooltip;
    }
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), RowParts::plainTooltip(tip), view);
    return true;
}

CheckListView::CheckListView(CheckListModel* model, ListLayout layout, QWidget* parent)
    : QListView(parent), m_model(model), m_delegate(new RowDelegate(std::move(layout), this))
{
    setObjectName(QStringLiteral("checkList"));
    setModel(model);
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    connect(m_delegate, &RowDelegate::actionTriggered, this, &CheckListView::actionTriggered);
    connect(m_delegate, &RowDelegate::rowDoubleClicked, this, &CheckListView::rowDoubleClicked);
    // Rows of another kind may be higher: the least height follows.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
}

QRect CheckListView::visualRect(const QModelIndex& index) const
{
    // A row spans the viewport, never more (the list view keeps the width
    // of its widest layout pass when the viewport narrows).
    QRect rect = QListView::visualRect(index);
    if (rect.isValid())
        rect.setRight(viewport()->width() - 1);
    return rect;
}

int CheckListView::rowHeight() const
{
    if (m_model->rowCount() > 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = QRect(0, 0, viewport()->width(), 0);
        return m_delegate->sizeHint(option, m_model->index(0)).height();
    }
    return m_delegate->rowHeight();
}

QSize CheckListView::minimumSizeHint() const
{
    return {QListView::minimumSizeHint().width(), 3 * rowHeight() + 2 * frameWidth()};
}

void CheckListView::keyPressEvent(QKeyEvent* event)
{
    // Space ticks the row that has the keyboard focus, like a click on its
    // box: once per press, however long the key is held.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && currentIndex().isValid()) {
        if (!HeldKeys::isRepeat(event))
            m_model->toggle(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void CheckListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Straight to the delegate: the base class would first want the press
    // of the same row and then emit doubleClicked for buttons too.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    m_delegate->editorEvent(event, m_model, option, index);
}

QRect CheckListView::checkBoxRect(int row) const
{
    return m_delegate->checkBoxRect(visualRect(m_model->index(row)));
}

QRect CheckListView::actionRect(int row, int action) const
{
    return m_delegate->actionRects(m_model->cellsAt(row), visualRect(m_model->index(row))).value(action);
}

} // namespace Sweep
