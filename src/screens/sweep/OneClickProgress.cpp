/*
 * Builds two small display widgets for the one-click scan screen. OneClickProgress puts a stage
 * label and a time label on one line above a thin progress bar. setState writes all three at once,
 * and setTime rewrites only the time so a running clock can refresh it on its own. OneClickStats
 * shows four stat cards in one row that read "—" until setResult receives a scan result.
 */
#include "screens/sweep/OneClickProgress.h"

#include "app/components/StatCard.h"
#include "app/components/Theme.h"
#include "model/NumberText.h"
#include "screens/kit/ScreenFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace Sweep {

namespace {

// The placeholder for every card that has nothing to show yet; setResult also uses it to blank all
// four cards when there is no result.
QString none()
{
    return QStringLiteral("—");
}

} // namespace

OneClickProgress::OneClickProgress(QWidget* parent) : QWidget(parent)
{
    auto* area = new QVBoxLayout(this);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(6);
    auto* lineRow = new QHBoxLayout();
    lineRow->setSpacing(8);
    m_stage = Theme::plainLabel(QString(), ThemeFont::body(11.5), ThemeColors::ink2(), this);
    m_stage->setObjectName(QStringLiteral("stageLabel"));
    m_time = Theme::plainLabel(QString(), ThemeFont::mono(11), ThemeColors::ink2(), this);
    m_time->setObjectName(QStringLiteral("timeLabel"));
    lineRow->addWidget(m_stage);
    lineRow->addStretch(1);
    lineRow->addWidget(m_time);
    area->addLayout(lineRow);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    // The bar counts in thousandths rather than percent, so setState can turn a 0–1 fraction into
    // finer steps.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 3px; background: %1; }"
                                        "QProgressBar::chunk { border-radius: 3px; background: %2; }")
                             .arg(ThemeColors::line().name(), ThemeColors::brandPrimary().name()));
    area->addWidget(m_bar);
}

void OneClickProgress::setState(const QString& stage, const QString& time, double value)
{
    m_stage->setText(stage);
    m_time->setText(time);
    // Rounds to the nearest step: a value of 0.4567 becomes 456.7 + 0.5 = 457.2, which truncates
    // to 457.
    m_bar->setValue(static_cast<int>(value * 1000.0 + 0.5));
}

// Leaves the stage text and the bar as they stand, so a periodic refresh of elapsed time does not
// disturb them.
void OneClickProgress::setTime(const QString& time)
{
    m_time->setText(time);
}

OneClickStats::OneClickStats(QWidget* parent) : QWidget(parent)
{
    m_cache = new StatCard(QStringLiteral("缓存可清理"), none(), this);
    m_process = new StatCard(QStringLiteral("后台进程"), none(), this);
    m_autostart = new StatCard(QStringLiteral("自启动项"), none(), this);
    m_total = new StatCard(QStringLiteral("总耗时"), none(), this);
    QHBoxLayout* row = ScreenFrame::statRow({m_cache, m_process, m_autostart, m_total});
    row->setContentsMargins(0, 0, 0, 0);
    setLayout(row);
}

void OneClickStats::setResult(const std::optional<OneClickScanResult>& result)
{
    // With no result every card goes back to the dash, including the elapsed-time card.
    if (!result) {
        for (StatCard* card : {m_cache, m_process, m_autostart, m_total})
            card->setValue(none());
        return;
    }
    m_cache->setValue(NumberText::humanSize(result->cacheReclaimable()));
    // Counts every listed process, not only those the screen may end.
    m_process->setValue(QStringLiteral("%1 个").arg(result->processes.size()));
    m_autostart->setValue(QStringLiteral("%1 个").arg(result->autostart.count()));
    m_total->setValue(result->elapsedText());
}

} // namespace Sweep
