#include "screens/kit/ScreenFrame.h"
#include "app/components/ConfirmOverlay.h"

#include <QShowEvent>

namespace Sweep {

ScreenFrame::ScreenFrame(QWidget* parent) : QWidget(parent), m_jobs(this)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(12);
}

ScreenFrame::~ScreenFrame()
{
    if (m_overlay)
        delete m_overlay.data();
}

void ScreenFrame::addRow(QWidget* widget)
{
    m_layout->addWidget(widget);
}

void ScreenFrame::addRow(QLayout* layout)
{
    m_layout->addLayout(layout);
}

void ScreenFrame::addResultBar()
{
    m_resultBar = new ResultBar(QString(), BarKind::ok, this);
    m_resultBar->setObjectName(QStringLiteral("resultBar"));
    m_resultBar->hide();
    m_layout->addWidget(m_resultBar);
}

void ScreenFrame::addContent()
{
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("content"));
    m_nothing = new QWidget(m_stack);
    m_loading = new LoadingView(QString(), m_stack);
    m_loading->setObjectName(QStringLiteral("loading"));
    m_stack->addWidget(m_nothing);
    m_stack->addWidget(m_loading);
    m_layout->addWidget(m_stack, 1);
}

void ScreenFrame::showNothing()
{
    m_content = Content::nothing;
    m_stack->setCurrentWidget(m_nothing);
}

void ScreenFrame::showLoading(const QString& text)
{
    m_content = Content::loading;
    m_loading->setText(text);
    m_stack->setCurrentWidget(m_loading);
}

void ScreenFrame::addPage(QWidget* page, bool topAligned)
{
    if (m_stack->indexOf(page) >= 0 || (page->parentWidget() && m_stack->indexOf(page->parentWidget()) >= 0))
        return;
    QWidget* shown = page;
    if (topAligned) {
        // Sits at the top of the content area, not stretched.
        auto* holder = new QWidget(m_stack);
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        page->setParent(holder);
        column->addWidget(page);
        column->addStretch(1);
        page->show();
        shown = holder;
    }
    m_stack->addWidget(shown);
}

void ScreenFrame::showPage(QWidget* page, Content content)
{
    addPage(page, content == Content::banner);
    m_content = content;
    m_stack->setCurrentWidget(m_stack->indexOf(page) >= 0 ? page : page->parentWidget());
}

void ScreenFrame::showBanner(QWidget* banner)
{
    if (m_banner && m_banner != banner)
        m_banner->hide();
    m_banner = banner;
    showPage(banner, Content::banner);
}

void ScreenFrame::showList(QWidget* list)
{
    m_list = list;
    showPage(list, Content::list);
}

void ScreenFrame::setBar(const std::optional<BarMessage>& message)
{
    m_bar = message;
    if (!m_resultBar)
        return;
    if (message)
        m_resultBar->setMessage(message->text, message->kind);
    m_resultBar->setVisible(message.has_value());
}

void ScreenFrame::openConfirm(ConfirmSpec spec)
{
    closeConfirm();
    QPointer<ScreenFrame> self(this);
    auto* panel = new ConfirmPanel(
        spec.title, spec.message, spec.items, spec.confirmTitle, spec.destructive,
        [self, confirm = spec.onConfirm] {
            if (self && confirm)
                confirm();
        },
        [self] {
            if (self)
                self->closeConfirm();
        });
    panel->setObjectName(QStringLiteral("confirmPanel"));
    panel->confirmButton()->setObjectName(QStringLiteral("confirmButton"));
    panel->cancelButton()->setObjectName(QStringLiteral("cancelButton"));
    auto* overlay = new ConfirmOverlay(this, panel, [self] {
        if (self)
            self->closeConfirm();
    });
    overlay->setObjectName(QStringLiteral("confirmOverlay"));
    m_overlay = overlay;
    m_panel = panel;
    emit confirmVisibleChanged(true);
}

void ScreenFrame::closeConfirm()
{
    if (!m_overlay)
        return;
    QWidget* overlay = m_overlay;
    m_overlay = nullptr;
    m_panel = nullptr;
    overlay->hide();
    overlay->deleteLater();
    emit confirmVisibleChanged(false);
}

QPushButton* ScreenFrame::button(const QString& text, const QString& objectName, Theme::ButtonStyle style,
                                 const QColor& tint, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    b->setDefault(false);
    Theme::styleButton(b, style, tint);
    return b;
}

QHBoxLayout* ScreenFrame::statRow(const QList<StatCard*>& cards, int spacing)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(spacing);
    for (StatCard* card : cards)
        row->addWidget(card, 1);
    return row;
}

void ScreenFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || m_appeared)
        return;
    m_appeared = true;
    appeared();
}

} // namespace Sweep
