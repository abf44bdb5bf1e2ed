#include "app/components/SizeTextList.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <algorithm>
#include <vector>

#include "app/components/Theme.h"

namespace Sweep {

namespace {

class SizeTextModel : public QAbstractListModel {
public:
    SizeTextModel(const QList<SizeTextRow>& rows, QObject* parent) : QAbstractListModel(parent), m_rows(rows) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const SizeTextRow& row = m_rows.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return row.text;
        case Qt::ToolTipRole:
            return Theme::plainToolTip(row.text);
        case SizeTextList::SizeTextRole:
            return row.sizeText;
        case SizeTextList::DangerRole:
            return row.danger;
        default:
            return {};
        }
    }

private:
    QList<SizeTextRow> m_rows;
};

// One row: the size in its column, then the text (plain) on at most two
// lines; whatever does not fit is elided into the second.
class SizeTextDelegate : public QStyledItemDelegate {
public:
    explicit SizeTextDelegate(SizeTextList* view)
        : QStyledItemDelegate(view), m_view(view), m_metrics(view->listStyle().textFont)
    {
    }

    // Whether `text` takes a second line at `width`. A long list is measured
    // row by row as it is laid out, so most rows are settled from the
    // advances of their characters (each character measured once): a text
    // clearly shorter or clearly longer than the width. Only a text close
    // to it is shaped as a whole, as it will be drawn.
    bool needsTwoLines(const QString& text, int width) const
    {
        if (text.contains(QLatin1Char('\n')))
            return true;
        const qreal clearlyLonger = width * 1.05;
        qreal sum = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            qsizetype length = 1;
            char32_t point = text.at(i).unicode();
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                point = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
                length = 2;
            }
            auto it = m_advances.constFind(point);
            if (it == m_advances.constEnd())
                it = m_advances.insert(point, m_metrics.horizontalAdvance(text.mid(i, length)));
            sum += *it;
            if (sum > clearlyLonger)
                return true;
            i += length - 1;
        }
        if (sum <= width * 0.95)
            return false;
        return QFontMetrics(m_view->listStyle().textFont).horizontalAdvance(text) > width;
    }

    // One line or two, measured once per row and text width.
    int lineCount(const QModelIndex& index) const
    {
        const int width = m_view->textWidth();
        if (width != m_measuredWidth || int(m_lines.size()) != index.model()->rowCount()) {
            m_lines.assign(size_t(index.model()->rowCount()), 0);
            m_measuredWidth = width;
        }
        signed char& lines = m_lines[size_t(index.row())];
        if (lines == 0)
            lines = needsTwoLines(index.data(Qt::DisplayRole).toString(), width) ? 2 : 1;
        return lines;
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int lines = lineCount(index);
        const bool last = index.row() == index.model()->rowCount() - 1;
        return QSize(m_view->viewport()->width(), lines * m_view->lineHeight() + (last ? 0 : m_view->listStyle().rowGap));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const SizeTextListStyle& style = m_view->listStyle();
        painter->save();
        const QRect r = option.rect;
        const QFontMetrics fm(style.textFont);
        const int lineHeight = m_view->lineHeight();
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

        painter->setFont(style.sizeFont);
        painter->setPen(index.data(SizeTextList::DangerRole).toBool() ? ThemeColors::systemRed()
                                                                      : ThemeColors::secondaryLabel());
        painter->drawText(QRect(r.left(), r.top(), style.sizeColumn, lineHeight), flags,
                          index.data(SizeTextList::SizeTextRole).toString());

        const int x = r.left() + style.sizeColumn + style.columnGap;
        const int w = std::max(1, r.right() - x + 1);
        const QString text = index.data(Qt::DisplayRole).toString();
        painter->setFont(style.textFont);
        painter->setPen(ThemeColors::primaryLabel());

        QTextLayout layout(text, style.textFont);
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        QTextLine second;
        if (first.isValid()) {
            first.setLineWidth(w);
            second = layout.createLine();
            if (second.isValid())
                second.setLineWidth(w);
        }
        layout.endLayout();
        if (first.isValid()) {
            QString line1 = text.mid(first.textStart(), first.textLength());
            while (line1.endsWith(QLatin1Char('\n')))
                line1.chop(1);
            painter->drawText(QRect(x, r.top(), w, lineHeight), flags, line1);
            if (second.isValid()) {
                QString rest = text.mid(second.textStart());
                rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
                painter->drawText(QRect(x, r.top() + lineHeight, w, lineHeight), flags,
                                  fm.elidedText(rest, Qt::ElideRight, w));
            }
        }
        painter->restore();
    }

private:
    SizeTextList* m_view;
    QFontMetricsF m_metrics;
    mutable QHash<char32_t, qreal> m_advances;
    mutable std::vector<signed char> m_lines;  // 0: not measured yet
    mutable int m_measuredWidth = -1;
};

} // namespace

SizeTextList::SizeTextList(const QList<SizeTextRow>& rows, const SizeTextListStyle& style, QWidget* parent)
    : QListView(parent), m_style(style)
{
    setViewportMargins(m_style.padding, m_style.padding, m_style.padding, m_style.padding);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    Theme::styleScrollBars(this);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The rows in view are laid out (and measured) at once, the rest a
    // batch at a time on later turns of the event loop: a long list
    // opens without a wait and never holds the window up.
    setLayoutMode(QListView::Batched);
    setBatchSize(layoutBatch);
    setMouseTracking(false);
    setModel(new SizeTextModel(rows, this));
    setItemDelegate(new SizeTextDelegate(this));
    if (m_style.fitContent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setMaximumHeight(m_style.maxHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
}

int SizeTextList::lineHeight() const
{
    return std::max(QFontMetrics(m_style.textFont).height(), QFontMetrics(m_style.sizeFont).height());
}

int SizeTextList::textWidth() const
{
    return std::max(40, viewport()->width() - m_style.sizeColumn - m_style.columnGap);
}

int SizeTextList::contentHeight() const
{
    int h = 2 * m_style.padding;
    const int rows = model() ? model()->rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        h += sizeHintForRow(row);
        if (h > m_style.maxHeight)
            break;
    }
    return h;
}

QSize SizeTextList::sizeHint() const
{
    if (!m_style.fitContent)
        return QListView::sizeHint();
    return QSize(QListView::sizeHint().width(), std::min(contentHeight(), m_style.maxHeight));
}

QSize SizeTextList::minimumSizeHint() const
{
    return m_style.fitContent ? sizeHint() : QListView::minimumSizeHint();
}

void SizeTextList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    doItemsLayout();   // line counts depend on the width
    if (m_style.fitContent)
        updateGeometry();
}

} // namespace Sweep
