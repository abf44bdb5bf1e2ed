#include "screens/kit/ListPanel.h"

#include "app/components/Theme.h"
#include "app/components/TickBox.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace Sweep {

SelectAllBar::SelectAllBar(const ListLayout& layout, CheckListModel* model, int trailingExtra, QWidget* parent)
    : QWidget(parent), m_model(model), m_layout(layout), m_trailingExtra(trailingExtra)
{
    setObjectName(QStringLiteral("listHeader"));
    // Placed by hand at the rows' column rectangles (resizeEvent), so the
    // titles follow the rows when the columns narrow.
    m_box = new QCheckBox(this);
    m_box->setObjectName(QStringLiteral("selectAll"));
    TickBox::apply(m_box);
    m_box->setFocusPolicy(Qt::TabFocus);
    const QFont font = ThemeFont::system(11, QFont::DemiBold);
    m_tickTitle = Theme::plainLabel(layout.tickTitle, font, ThemeColors::ink2(), this);
    m_tickTitle->setAlignment(Qt::AlignCenter);
    if (layout.selectAll)
        m_tickTitle->hide();
    else
        m_box->hide(); // a list without select-all: the column's title instead of the box
    for (const ListColumn& column : layout.columns) {
        auto* title = Theme::plainLabel(column.title, font, ThemeColors::ink2(), this);
        title->setAlignment((column.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
        m_titles.append(title);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    connect(m_box, &QCheckBox::clicked, this, [this] {
        m_model->toggleAll();
        sync();
    });
    connect(m_model, &CheckListModel::tickedChanged, this, &SelectAllBar::sync);
    sync();
}

QSize SelectAllBar::sizeHint() const
{
    const int line = std::max(QFontMetrics(ThemeFont::system(11, QFont::DemiBold)).height(), m_box->sizeHint().height());
    return {m_layout.padH * 2 + m_layout.tickWidth, line + 2 * m_layout.headerPadV};
}

QSize SelectAllBar::minimumSizeHint() const
{
    return sizeHint();
}

void SelectAllBar::resizeEvent(QResizeEvent*)
{
    const QList<QRect> cols = RowGeometry::columns(m_layout, QRect(0, 0, width() - m_trailingExtra, height()));
    // Just the indicator, centred as the rows centre theirs.
    const QSize box(m_box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_box),
                    m_box->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, m_box));
    const QRect tick = cols.first();
    m_box->setGeometry(tick.left() + (tick.width() - box.width()) / 2, tick.top() + (tick.height() - box.height()) / 2,
                       box.width(), box.height());
    m_tickTitle->setGeometry(tick);
    for (int i = 0; i < m_titles.size() && i + 1 < cols.size(); ++i) {
        QLabel* title = m_titles.at(i);
        const QString full = m_layout.columns.at(i).title;
        title->setGeometry(cols.at(i + 1));
        title->setText(title->fontMetrics().elidedText(full, Qt::ElideRight, cols.at(i + 1).width()));
    }
}

void SelectAllBar::sync()
{
    const QSignalBlocker block(m_box);
    m_box->setChecked(m_model->allTicked());
}

void SelectAllBar::paintEvent(QPaintEvent*)
{
    // The surface colour is the card's own white: nothing to fill, and the
    // card's rounded corners stay visible.
}

ListPanel::ListPanel(const ListLayout& layout, CheckListModel* model, QWidget* parent)
    : QuenlaCard(false, ThemeRadius::card, parent), m_model(model)
{
    setObjectName(QStringLiteral("listPanel"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(1, 1, 1, 1);
    stack->setSpacing(0);

    m_view = new CheckListView(model, layout, this);
    const int scrollBar = m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    m_header = new SelectAllBar(layout, model, scrollBar, this);
    stack->addWidget(m_header);
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::Window, ThemeColors::separator());
    divider->setPalette(pal);
    stack->addWidget(divider);

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_view);
    stack->addWidget(m_stack, 1);
    setEmptyText(QString());

    connect(model, &QAbstractItemModel::modelReset, this, &ListPanel::refresh);
    refresh();
}

void ListPanel::setEmptyText(const QString& text)
{
    if (m_empty && m_empty->text() == text)
        return;
    auto* empty = new EmptyStateView(QString(), text, m_stack);
    empty->setObjectName(QStringLiteral("emptyState"));
    if (m_empty) {
        m_stack->removeWidget(m_empty);
        m_empty->deleteLater();
    }
    m_empty = empty;
    m_stack->addWidget(m_empty);
    refresh();
}

bool ListPanel::showsEmpty() const
{
    return m_stack->currentWidget() == m_empty;
}

void ListPanel::refresh()
{
    if (m_empty)
        m_stack->setCurrentWidget(m_model->rowCount() == 0 ? static_cast<QWidget*>(m_empty) : m_view);
}

} // namespace Sweep
