#include "app/components/TCCBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/components/Theme.h"
#include "app/components/WrapLabel.h"
#include "platform/PlaceTexts.h"
#include "safety/TCCService.h"

namespace Sweep {

TCCBanner::TCCBanner(const QString& statusText, std::function<void()> onRetry, QWidget* parent)
    : TCCBanner(statusText, [] { TCCService::openSettings(); }, std::move(onRetry), parent)
{
}

TCCBanner::TCCBanner(const QString& statusText, std::function<void()> onOpenSettings, std::function<void()> onRetry,
                     QWidget* parent)
    : QWidget(parent), m_onOpenSettings(std::move(onOpenSettings)), m_onRetry(std::move(onRetry))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    auto* title = Theme::plainLabel(QStringLiteral("需要磁盘访问授权"), ThemeFont::body(12.5, QFont::DemiBold), ThemeColors::ink(), this);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    layout->addLayout(titleRow);

    m_status = new WrapLabel(Platform::placeText(statusText), Qt::PlainText, this);
    m_status->setFont(ThemeFont::system(12));
    Theme::setTextColor(m_status, ThemeColors::secondaryLabel());
    layout->addWidget(m_status);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    m_open = new QPushButton(QStringLiteral("打开系统设置"), this);
    m_open->setAutoDefault(false);
    Theme::styleButton(m_open, Theme::ButtonStyle::Prominent);
    m_retry = new QPushButton(QStringLiteral("授权后重新扫描"), this);
    m_retry->setAutoDefault(false);
    Theme::styleButton(m_retry, Theme::ButtonStyle::Bordered);
    buttons->addWidget(m_open);
    buttons->addWidget(m_retry);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(m_open, &QPushButton::clicked, this, [this] {
        if (m_onOpenSettings)
            m_onOpenSettings();
    });
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_onRetry)
            m_onRetry();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

QString TCCBanner::statusText() const { return m_status->text(); }

void TCCBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Theme::paintRoundedBox(painter, QRectF(rect()), ThemeRadius::card, ThemeColors::surfaceMuted(),
                           ThemeColors::lineStrong());
}

} // namespace Sweep
