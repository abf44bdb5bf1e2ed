/*
 * Turns scanned items into painted list rows. The three look() builders map a cache, process or
 * autostart item to an OneClickRowLook that holds tags, detail lines, a right-hand column and the
 * active and checked flags. OneClickRowModel keeps only a row count and a Look function, and
 * builds each row's look when it is first asked for. It caches that look until setRows is called
 * again. OneClickRowDelegate reads the look through LookRole, paints the tile, and turns clicks on
 * active rows into toggled(row). OneClickList connects the two and sets its height from the row
 * count, so rowHeight, paint and checkBoxRect must keep to the same padding and spacing.
 */
#include "screens/sweep/OneClickRows.h"

#include "app/components/Theme.h"
#include "app/components/TickBox.h"
#include "model/NumberText.h"
#include "platform/PathBytes.h"
#include "platform/PlaceTexts.h"
#include "platform/Platform.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace Sweep {

namespace {

// The padding and gap constants are shared by rowHeight, paint and checkBoxRect; changing one
// moves the drawn box and its hit rectangle together.
constexpr int kPadH = 8;
constexpr int kPadV = 6;
constexpr int kGap = 10;        // between box, column and right part
constexpr int kLineGap = 2;
constexpr int kRowSpacing = 4;  // between two tiles
constexpr int kTagGap = 6;

QFont titleFont()
{
    return ThemeFont::body(12, QFont::DemiBold);
}

int lineHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

// The detail lines share one height (mono 10 and body 10 are close).
int detailHeight()
{
    // rowHeight and paint both use this one height, whichever of the two fonts a line uses, so
    // every detail line takes the same slot.
    return std::max(lineHeight(ThemeFont::mono(10)), lineHeight(ThemeFont::body(10)));
}

} // namespace

void OneClickCheckBox::paint(QPainter* painter, const QPointF& topLeft, bool checked, bool enabled)
{
    // The application's one tick box, as every list draws it.
    TickBox::paint(painter, QRectF(topLeft, QSizeF(size, size)), checked, enabled);
}

QFont OneClickTag::font()
{
    return ThemeFont::system(9.5, QFont::DemiBold);
}

int OneClickTag::width() const
{
    // Adds 10 px to the text width; paint centres the text in the box, so about 5 px falls on each
    // side.
    return QFontMetrics(font()).horizontalAdvance(text) + 10;
}

int OneClickTag::height()
{
    return QFontMetrics(font()).height() + 3;
}

void OneClickTag::paint(QPainter* painter, int x, int centerY) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Centres the tag vertically: with a height of 17, the top is centerY − 8.5.
    const QRectF r(x, centerY - height() / 2.0, width(), height());
    QPainterPath path;
    path.addRoundedRect(r, 4, 4);
    painter->fillPath(path, danger ? ThemeColors::dangerBg() : ThemeColors::surfaceMuted());
    painter->setFont(font());
    painter->setPen(danger ? ThemeColors::danger() : ThemeColors::ink2());
    painter->drawText(r, Qt::AlignCenter, text);
    painter->restore();
}

QString OneClickRowLook::tooltip() const
{
    // Starts with the title, then the non-empty detail lines; the right-hand column is left out.
    // For example, title "a" with lines "p" and "" gives "a\np".
    QStringList parts{title};
    for (const OneClickLine& line : lines) {
        if (!line.text.isEmpty())
            parts << line.text;
    }
    return parts.join(QLatin1Char('\n'));
}

OneClickRowLook OneClickCacheRow::look(const CacheItem& item, bool checked)
{
    // A name's byte that is not text reads as "\xNN", as on every other row.
    OneClickRowLook row{.active = item.isCleanable(), .checked = checked, .title = Platform::shownPath(item.name)};
    // Protected is checked first, so a row gets at most one of these two tags.
    if (item.isProtected)
        row.tags << OneClickTag{.text = QStringLiteral("受保护"), .danger = false};
    else if (item.isUnreadable)
        row.tags << OneClickTag{.text = QStringLiteral("无法读取"), .danger = false};
    row.lines << OneClickLine{.text = Platform::shownPath(item.path), .font = ThemeFont::mono(10), .color = ThemeColors::ink3()};
    // A folder that cannot be read has no size to show: no figure rather than 0 B.
    row.right << OneClickLine{.text = item.isUnreadable ? QStringLiteral("—") : NumberText::humanSize(item.size),
                              .font = ThemeFont::mono(11.5, QFont::DemiBold), .color = ThemeColors::ink()};
    row.right << OneClickLine{.text = item.kind, .font = ThemeFont::body(10), .color = ThemeColors::ink3()};
    return row;
}

OneClickRowLook OneClickProcessRow::look(const ProcessPortItem& item, bool checked)
{
    // The row is dimmed, and ignores clicks, unless the process can be ended for the current home
    // path.
    OneClickRowLook row{.active = item.oneClickTerminable(Platform::homePath()), .checked = checked, .title = item.name};
    // The PID tag comes first on every process row, so it is the last tag to be dropped when space
    // runs short.
    row.tags << OneClickTag{.text = QStringLiteral("PID %1").arg(item.pid), .danger = false};
    if (item.aiRelated)
        row.tags << OneClickTag{.text = QStringLiteral("AI"), .danger = true};
    if (item.isProtected)
        row.tags << OneClickTag{.text = QStringLiteral("受保护"), .danger = false};
    // Empty arguments show a dash so the detail line is never blank.
    const QString args = item.args.isEmpty() ? QStringLiteral("—") : item.args;
    row.lines << OneClickLine{.text = args, .font = ThemeFont::mono(10), .color = ThemeColors::ink3()};
    row.right << OneClickLine{.text = QStringLiteral("CPU %1  内存 %2").arg(item.cpuText(), item.memText()),
                              .font = ThemeFont::mono(10.5, QFont::DemiBold),
                              .color = ThemeColors::ink2()};
    // The ports line appears only when ports exist, so the right-hand column has one or two lines.
    if (!item.ports.isEmpty())
        row.right << OneClickLine{.text = QStringLiteral("端口 ") + item.portsText(), .font = ThemeFont::mono(10), .color = ThemeColors::ink3()};
    return row;
}

OneClickRowLook OneClickAutostartRow::look(const AutostartItem& item, bool checked)
{
    const bool active = item.isOperable();
    OneClickRowLook row{.active = active, .checked = checked, .title = Platform::shownPath(item.name)};
    // The source tag turns red when the item cannot be operated.
    row.tags << OneClickTag{.text = Platform::placeText(rawValue(item.source)), .danger = !active};
    row.tags << OneClickTag{.text = Platform::placeText(item.statusText()), .danger = false};
    row.lines << OneClickLine{.text = Platform::shownPath(item.path), .font = ThemeFont::mono(10), .color = ThemeColors::ink3()};
    row.lines << OneClickLine{.text = item.detail, .font = ThemeFont::body(10), .color = ThemeColors::ink3()};
    row.right << OneClickLine{.text = item.scopeText(), .font = ThemeFont::body(10.5), .color = active ? ThemeColors::ink2() : ThemeColors::ink3()};
    return row;
}

// --- Model -------------------------------------------------------------------

void OneClickRowModel::setRows(int count, Look look)
{
    // A negative count is treated as zero rows.
    count = std::max(0, count);
    // If the count is unchanged, the view is not reset: the cached looks are dropped and every row
    // is reported changed, so the view repaints with the new Look function. With zero rows there
    // is nothing to report.
    if (count == m_count) {
        m_look = std::move(look);
        m_made.assign(size_t(count), std::nullopt);
        if (count > 0)
            emit dataChanged(index(0), index(count - 1));
        return;
    }
    // A changed count adds or removes rows, so the view needs a full reset.
    beginResetModel();
    m_count = count;
    m_look = std::move(look);
    m_made.assign(size_t(count), std::nullopt);
    endResetModel();
}

void OneClickRowModel::setRows(QList<OneClickRowLook> rows)
{
    const int count = static_cast<int>(rows.size());
    // The lambda owns the list, and count equals its size, so at(row) stays in range for every
    // valid row.
    setRows(count, [rows = std::move(rows)](int row) { return rows.at(row); });
}

OneClickRowLook OneClickRowModel::look(int row) const
{
    // An out-of-range row, or no Look function, gives a default look: active, unchecked and empty.
    if (row < 0 || row >= m_count || !m_look)
        return {};
    // m_made is mutable so that a const read can fill it: the first call builds and stores the
    // look, and later calls return the stored copy until setRows clears it.
    std::optional<OneClickRowLook>& made = m_made[size_t(row)];
    if (!made)
        made = m_look(row);
    return *made;
}

QList<OneClickRowLook> OneClickRowModel::rows() const
{
    QList<OneClickRowLook> out;
    out.reserve(m_count);
    // Builds every look not made yet, so on a long list this fills the whole cache at once.
    for (int row = 0; row < m_count; ++row)
        out.append(look(row));
    return out;
}

int OneClickRowModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat list: a valid parent has no children.
    return parent.isValid() ? 0 : m_count;
}

QVariant OneClickRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_count)
        return {};
    if (role == LookRole)
        return QVariant::fromValue(look(index.row()));
    if (role == Qt::ToolTipRole)
        return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(look(index.row()).tooltip().toHtmlEscaped());
    // The title serves both as display text and as accessible text.
    if (role == Qt::AccessibleTextRole || role == Qt::DisplayRole)
        return look(index.row()).title;
    return {};
}

// --- Delegate ----------------------------------------------------------------

OneClickRowDelegate::OneClickRowDelegate(int lineCount, QObject* parent) : QStyledItemDelegate(parent), m_lineCount(lineCount) {}

QRectF OneClickRowDelegate::checkBoxRect(const QRect& row)
{
    // Insets the tile by half of kRowSpacing at top and bottom (2 px each with a spacing of 4),
    // exactly as paint does, so the box rectangle matches the drawn box.
    const QRect tile = row.adjusted(0, kRowSpacing / 2, 0, -kRowSpacing / 2);
    const QRect inner = tile.adjusted(kPadH, kPadV, -kPadH, -kPadV);
    // The box sits at the inner left edge, centred vertically in the tile.
    return {QPointF(inner.left(), inner.center().y() - OneClickCheckBox::size / 2.0), QSizeF(OneClickCheckBox::size, OneClickCheckBox::size)};
}

int OneClickRowDelegate::rowHeight() const
{
    const int title = std::max(lineHeight(titleFont()), OneClickTag::height());
    // For example, a title height of 16, two detail lines of height 13 and a line gap of 2 give 16
    // + 2 × 15 = 46. This is larger than the 16 px box, so the full row is 46 + 12 + 4 = 62.
    const int content = std::max(title + m_lineCount * (detailHeight() + kLineGap), OneClickCheckBox::size);
    return content + 2 * kPadV + kRowSpacing;
}

QSize OneClickRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Only the height matters: every row has the same height. The width is a nominal value.
    return {200, rowHeight()};
}

void OneClickRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto row = index.data(OneClickRowModel::LookRole).value<OneClickRowLook>();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QRect tile = option.rect.adjusted(0, kRowSpacing / 2, 0, -kRowSpacing / 2);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(tile), 6, 6);
    // Inactive rows use a fainter fill.
    painter->fillPath(shape, ThemeColors::withOpacity(ThemeColors::surfaceMuted(), row.active ? 0.6 : 0.35));
    // On white the muted tile at these opacities is very faint: a hairline
    // keeps the tiles apart.
    painter->setPen(QPen(ThemeColors::withOpacity(ThemeColors::line(), 0.8), 1));
    painter->drawPath(shape);

    const QRect inner = tile.adjusted(kPadH, kPadV, -kPadH, -kPadV);
    OneClickCheckBox::paint(painter, checkBoxRect(option.rect).topLeft(), row.checked, row.active);

    // The right-hand column.
    int rightWidth = 0;
    for (const OneClickLine& line : row.right)
        rightWidth = std::max(rightWidth, QFontMetrics(line.font).horizontalAdvance(line.text) + 4);
    // The column is capped at a third of the inner width; longer texts are cut in the middle.
    rightWidth = std::min(rightWidth, inner.width() / 3);
    int rightHeight = 0;
    for (const OneClickLine& line : row.right)
        rightHeight += lineHeight(line.font) + kLineGap;
    // Removes the gap after the last line; an empty column stays at 0.
    rightHeight -= row.right.isEmpty() ? 0 : kLineGap;
    // Centres the right-hand block vertically in the tile.
    int y = inner.center().y() - rightHeight / 2;
    for (const OneClickLine& line : row.right) {
        const int h = lineHeight(line.font);
        painter->setFont(line.font);
        painter->setPen(line.color);
        const QString text = QFontMetrics(line.font).elidedText(line.text, Qt::ElideMiddle, rightWidth);
        painter->drawText(QRect(inner.right() - rightWidth, y, rightWidth, h), Qt::AlignRight | Qt::AlignVCenter, text);
        y += h + kLineGap;
    }

    // The column: title and tags, then the detail lines.
    const int left = inner.left() + OneClickCheckBox::size + kGap;
    // Clamped at zero so a very narrow row gives no negative width.
    const int columnWidth = std::max(0, inner.right() - rightWidth - kGap - left);
    const int titleH = std::max(lineHeight(titleFont()), OneClickTag::height());
    // Uses the list's lineCount rather than this row's line count, so the title sits at the same
    // height on every row of a list.
    const int columnH = titleH + m_lineCount * (detailHeight() + kLineGap);
    y = inner.center().y() - columnH / 2;
    int tagsWidth = 0;
    for (const OneClickTag& tag : row.tags)
        tagsWidth += kTagGap + tag.width();
    const QFontMetrics titleMetrics(titleFont());
    // The title keeps at least 40 px even when the tags need more; the tags that then overflow are
    // dropped below.
    const int titleRoom = std::max(40, columnWidth - tagsWidth);
    const QString title = titleMetrics.elidedText(row.title, Qt::ElideRight, titleRoom);
    painter->setFont(titleFont());
    painter->setPen(row.active ? ThemeColors::ink() : ThemeColors::ink3());
    const int titleW = titleMetrics.horizontalAdvance(title);
    painter->drawText(QRect(left, y, titleW + 1, titleH), Qt::AlignLeft | Qt::AlignVCenter, title);
    int x = left + titleW;
    for (const OneClickTag& tag : row.tags) {
        x += kTagGap;
        // The first tag that does not fit stops the loop, so it and all later tags are dropped.
        if (x + tag.width() > left + columnWidth)
            break;
        tag.paint(painter, x, y + titleH / 2);
        x += tag.width();
    }
    y += titleH + kLineGap;
    for (const OneClickLine& line : row.lines) {
        painter->setFont(line.font);
        painter->setPen(line.color);
        const QString text = QFontMetrics(line.font).elidedText(line.text, Qt::ElideMiddle, columnWidth);
        painter->drawText(QRect(left, y, columnWidth, detailHeight()), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += detailHeight() + kLineGap;
    }
    painter->restore();
}

bool OneClickRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Only the release counts, so a press followed by a drag off the row does not toggle.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Only a left click landing inside this row counts.
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
        return false;
    const auto row = index.data(OneClickRowModel::LookRole).value<OneClickRowLook>();
    // A click on an inactive row is still consumed (it returns true) but does not toggle it. A
    // click anywhere on an active row toggles it, not only on the box.
    if (row.active)
        emit toggled(index.row());
    return true;
}

// --- List --------------------------------------------------------------------

OneClickList::OneClickList(int lineCount, int maxHeight, QWidget* parent)
    : QListView(parent), m_model(new OneClickRowModel(this)), m_delegate(new OneClickRowDelegate(lineCount, this)), m_maxHeight(maxHeight)
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    // This holds because every row takes rowHeight.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    // Keeping the scroll bar always on keeps the viewport width the same whether or not the rows
    // overflow.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The height is fixed and set by setRows from the row count.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_delegate, &OneClickRowDelegate::toggled, this, &OneClickList::toggled);
}

void OneClickList::setRows(int count, OneClickRowModel::Look look)
{
    // Read before the model changes, to know whether the height must change.
    const bool resized = count != m_model->rowCount();
    m_model->setRows(count, std::move(look));
    if (resized) {
        // Height depends only on the row count, so it is recomputed only when the count changes.
        setFixedHeight(sizeHint().height());
        updateGeometry();
    }
    // Repaints even when the count is unchanged, because ticks or the Look function may have
    // changed.
    viewport()->update();
}

void OneClickList::setRows(QList<OneClickRowLook> rows)
{
    const int count = static_cast<int>(rows.size());
    setRows(count, [rows = std::move(rows)](int row) { return rows.at(row); });
}

QRect OneClickList::rowRect(int row) const
{
    // visualRect gives the rectangle in viewport coordinates.
    return visualRect(m_model->index(row));
}

QRectF OneClickList::checkBoxRect(int row) const
{
    return OneClickRowDelegate::checkBoxRect(rowRect(row));
}

int OneClickList::shownRows() const
{
    // Whole rows only: as many as the height bound holds, never fewer than
    // the floor, whatever is ticked.
    const int bound = std::max(minimumRows, (m_maxHeight - 4) / m_delegate->rowHeight());
    const int rows = m_model->rowCount();
    // With that bound, 1 row gives 3, 5 rows give 5 and 10 rows give 6.
    return std::clamp(rows, minimumRows, bound);
}

QSize OneClickList::sizeHint() const
{
    // The 4 px here matches the 4 subtracted in shownRows.
    return {400, shownRows() * m_delegate->rowHeight() + 4};
}

QSize OneClickList::minimumSizeHint() const
{
    return {100, sizeHint().height()};
}

} // namespace Sweep
