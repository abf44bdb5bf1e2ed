#include "app/components/TCCBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include "app/components/Theme.h"
#include "app/components/WrapLabel.h"
#include "platform/MainQueue.h"
#include "platform/PlaceTexts.h"
#include "safety/TCCService.h"

namespace Sweep {

TCCBanner::TCCBanner(AccessPlace place, const QString& statusText, std::function<void()> onRetry, QWidget* parent)
    : TCCBanner(place, statusText, [] { TCCService::openSettings(); }, std::move(onRetry), parent)
{
}

TCCBanner::TCCBanner(AccessPlace place, const QString& statusText, std::function<void()> onOpenSettings,
                     std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent), m_onOpenSettings(std::move(onOpenSettings)), m_onRetry(std::move(onRetry)), m_place(place)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    auto* title = Theme::plainLabel(Platform::placeText(QStringLiteral("需要磁盘访问授权")),
                                    ThemeFont::body(12.5, QFont::DemiBold), ThemeColors::ink(), this);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    layout->addLayout(titleRow);

    m_status = new WrapLabel(Platform::placeText(statusText), Qt::PlainText, this);
    m_status->setFont(ThemeFont::system(12));
    Theme::setTextColor(m_status, ThemeColors::secondaryLabel());
    layout->addWidget(m_status);

    // Which folders cannot be read and why, where no settings pane can
    // grant access (filled each time the banner is shown).
    m_reasons = new WrapLabel(QString(), Qt::PlainText, this);
    m_reasons->setObjectName(QStringLiteral("unreadableFolders"));
    m_reasons->setFont(ThemeFont::system(12, QFont::Medium));
    Theme::setTextColor(m_reasons, ThemeColors::ink());
    m_reasons->hide();
    layout->addWidget(m_reasons);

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

    m_namesFolders = Platform::PlaceTexts::foldersOf(m_place).has_value();
    if (m_namesFolders) {
        // Nothing to open here: no button that does nothing.
        m_open->hide();
    }

    connect(m_open, &QPushButton::clicked, this, [this] {
        if (m_onOpenSettings && !m_namesFolders)
            m_onOpenSettings();
    });
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_onRetry)
            m_onRetry();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

QString TCCBanner::statusText() const { return m_status->text(); }

namespace {

QStringList unreadableLinesOf(TCCBanner::AccessPlace place)
{
    const std::optional<QStringList> folders = Platform::PlaceTexts::foldersOf(place);
    return folders ? Platform::PlaceTexts::unreadableFolderLines(*folders) : QStringList();
}

} // namespace

void TCCBanner::refreshUnreadable()
{
    ++m_generation;
    m_refreshing = false;
    showLines(unreadableLinesOf(m_place));
}

void TCCBanner::showLines(const QStringList& lines)
{
    m_lines = lines;
    m_reasons->setText(m_lines.join(QLatin1Char('\n')));
    m_reasons->setVisible(!m_lines.isEmpty());
}

void TCCBanner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_namesFolders)
        return;
    // The folders are looked at on a worker (the GUI thread never waits on
    // a file system); the lines shown so far stay until the answer is back.
    const quint64 generation = ++m_generation;
    m_refreshing = true;
    QPointer<TCCBanner> self(this);
    QThreadPool::globalInstance()->start([self, generation, place = m_place] {
        QStringList lines = unreadableLinesOf(place);
        Platform::postToMain([self, generation, lines = std::move(lines)] {
            if (self && self->m_generation == generation) {
                self->m_refreshing = false;
                self->showLines(lines);
            }
        });
    });
}

TCCBanner* permissionBanner(TCCBanner::AccessPlace place, const QString& text, std::function<void()> openSettings,
                            std::function<void()> retry, QWidget* parent)
{
    auto* banner = new TCCBanner(place, text, std::move(openSettings), std::move(retry), parent);
    banner->setObjectName(QStringLiteral("permissionBanner"));
    banner->openSettingsButton()->setObjectName(QStringLiteral("openSettingsButton"));
    banner->retryButton()->setObjectName(QStringLiteral("retryButton"));
    return banner;
}

void TCCBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Theme::paintRoundedBox(painter, QRectF(rect()), ThemeRadius::card, ThemeColors::surfaceMuted(),
                           ThemeColors::lineStrong());
}

} // namespace Sweep
