#include "app/components/ConfirmPanel.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/components/InlineMarks.h"
#include "app/components/QuenlaCard.h"
#include "app/components/SizeTextList.h"
#include "app/components/Theme.h"
#include "app/components/WrapLabel.h"
#include "model/NumberText.h"
#include "platform/PathBytes.h"

namespace Sweep {

ConfirmPanel::ConfirmPanel(const QString& title, const QString& message, const QList<ConfirmItem>& items,
                           const QString& confirmTitle, bool destructive, std::function<void()> onConfirm,
                           std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), m_destructive(destructive), m_onConfirm(std::move(onConfirm)), m_onCancel(std::move(onCancel))
{
    setFixedWidth(panelWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    setFocusPolicy(Qt::StrongFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    m_title = new WrapLabel(title, Qt::PlainText, this);
    m_title->setFont(ThemeFont::system(15, QFont::DemiBold));
    Theme::setTextColor(m_title, destructive ? ThemeColors::systemRed() : ThemeColors::primaryLabel());
    layout->addWidget(m_title);

    m_message = new WrapLabel(InlineMarks::toHtml(message, Theme::monoFamily()), Qt::RichText, this);
    m_message->setTextInteractionFlags(Qt::NoTextInteraction);
    m_message->setFont(ThemeFont::system(13));
    Theme::setTextColor(m_message, ThemeColors::primaryLabel());
    layout->addWidget(m_message);

    if (!items.isEmpty()) {
        auto* frame = new RoundedBox(8, ThemeColors::warmCard(), ThemeColors::warmBorder(), this);
        auto* frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(10, 10, 10, 10);
        QList<SizeTextRow> rows;
        rows.reserve(items.size());
        // A name's byte that is not text reads as "\xNN", as on the rows:
        // never as U+FFFD, which is another entry's name.
        bool sized = false;
        for (const ConfirmItem& item : items) {
            sized = sized || item.size.has_value();
            rows.append({item.size ? NumberText::humanSize(*item.size) : QString(), Platform::shownPath(item.text), destructive});
        }
        // Entries without a size (processes) show none, not "0 B".
        const SizeTextListStyle style{
            .sizeColumn = sized ? sizeColumnWidth : 0,
            .columnGap = sized ? 8 : 0,
            .rowGap = 4,
            .padding = 2,
            .sizeFont = ThemeFont::system(12, QFont::DemiBold),
            .textFont = ThemeFont::system(12),
            .maxHeight = listMaxHeight,
            .fitContent = true,
        };
        auto* list = new SizeTextList(rows, style, frame);
        frameLayout->addWidget(list);
        layout->addWidget(frame);
        m_list = list;
    }

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    buttons->addStretch(1);
    // Shown as written: a "&" is not a shortcut mark.
    m_confirm = new QPushButton(QString(confirmTitle).replace(QLatin1Char('&'), QStringLiteral("&&")), this);
    m_cancel = new QPushButton(QStringLiteral(" 取消"), this);
    // Neither button is a default button: Return and Enter press only the
    // button the focus is on (the theme's ring does), and the focus starts
    // on the cancel button, so Enter on a fresh panel never confirms.
    for (QPushButton* b : {m_confirm, m_cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setFont(ThemeFont::system(13));
    }
    Theme::styleButton(m_confirm, Theme::ButtonStyle::Prominent,
                       destructive ? ThemeColors::systemRed() : ThemeColors::brandPrimary());
    Theme::styleButton(m_cancel, Theme::ButtonStyle::Bordered);
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    setFocusProxy(m_cancel);

    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (m_onConfirm)
            m_onConfirm();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_onCancel)
            m_onCancel();
    });

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 0);
    shadow->setColor(ThemeColors::withOpacity(Qt::black, 0.25));
    setGraphicsEffect(shadow);
}

QSize ConfirmPanel::sizeHint() const
{
    return QSize(panelWidth, heightForWidth(panelWidth));
}

QSize ConfirmPanel::minimumSizeHint() const
{
    return sizeHint();
}

void ConfirmPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Theme::paintRoundedBox(p, QRectF(rect()), ThemeRadius::card, ThemeColors::warmCard(), QColor());
}

bool ConfirmPanel::focusNextPrevChild(bool)
{
    QPushButton* target = m_cancel->hasFocus() ? m_confirm : m_cancel;
    target->setFocus(Qt::TabFocusReason);
    return true;
}

void ConfirmPanel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        if (m_onCancel)
            m_onCancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The panel itself is no button: a key that reaches it presses
        // nothing.
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace Sweep
