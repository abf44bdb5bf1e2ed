#include "screens/kit/ListPanel.h"

#include "app/components/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace Sweep {

SelectAllBar::SelectAllBar(const ListLayout& layout, CheckListModel* model, int trailingExtra, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("listHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(layout.padH, layout.headerPadV, layout.padH + trailingExtra, layout.headerPadV);
    row->setSpacing(layout.spacing);

    auto* tick = new QWidget(this);
    tick->setFixedWidth(layout.tickWidth);
    auto* tickLayout = new QHBoxLayout(tick);
    tickLayout->setContentsMargins(0, 0, 0, 0);
    m_box = new QCheckBox(tick);
    m_box->setObjectName(QStringLiteral("selectAll"));
    m_box->setFocusPolicy(Qt::TabFocus);
    tickLayout->addWidget(m_box, 0, Qt::AlignCenter);
    if (!layout.selectAll) {
        // A list without select-all: the column's title instead of the box.
        m_box->hide();
        auto* title = Theme::plainLabel(layout.tickTitle, ThemeFont::system(11, QFont::DemiBold), ThemeColors::ink2(), tick);
        title->setAlignment(Qt::AlignCenter);
        tickLayout->addWidget(title, 0, Qt::AlignCenter);
    }
    row->addWidget(tick);

    bool flexible = false;
    for (const ListColumn& column : layout.columns) {
        auto* title = Theme::plainLabel(column.title, ThemeFont::system(11, QFont::DemiBold), ThemeColors::ink2(), this);
        title->setAlignment((column.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
        if (column.width > 0) {
            title->setFixedWidth(column.width);
            row->addWidget(title);
        } else {
            flexible = true;
            title->setMinimumWidth(40);
            row->addWidget(title, 1);
        }
    }
    if (!flexible)
        row->addStretch(1);

    connect(m_box, &QCheckBox::clicked, this, [this] {
        m_model->toggleAll();
        sync();
    });
    connect(m_model, &CheckListModel::tickedChanged, this, &SelectAllBar::sync);
    sync();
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
