#include "app/VoiceTour.h"

namespace Sweep {

VoiceTour::VoiceTour(std::function<void(ScanMode)> showMode, QObject* parent)
    : QObject(parent), m_showMode(std::move(showMode))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &VoiceTour::timerFired);
}

const QList<QList<ScanMode>>& VoiceTour::steps()
{
    static const QList<QList<ScanMode>> list{
        {ScanMode::trash},
        {ScanMode::largeFiles},
        {ScanMode::installers},
        {ScanMode::downloads},
        {ScanMode::deepClean, ScanMode::runningApps},
        {ScanMode::installedApps},
        {ScanMode::largeFolders},
    };
    return list;
}

void VoiceTour::start()
{
    cancel();
    m_running = true;
    showStep(0);
}

void VoiceTour::cancel()
{
    ++m_tour;
    m_timer.stop();
    m_running = false;
}

void VoiceTour::showStep(int index)
{
    const quint64 tour = m_tour;
    m_step = index;
    for (const ScanMode mode : steps().at(index)) {
        if (m_showMode)
            m_showMode(mode);
        if (tour != m_tour)
            return;
    }
    emit stepShown(index);
    if (tour != m_tour)
        return;
    if (index + 1 >= steps().size()) {
        m_running = false;
        emit finished();
        return;
    }
    m_due = QDeadlineTimer(m_interval, Qt::PreciseTimer);
    m_timer.start(m_interval);
}

void VoiceTour::timerFired()
{
    if (!m_running)
        return;
    // Never sooner than the interval, whatever the timer's own slack.
    const qint64 leftNs = m_due.remainingTimeNSecs();
    if (leftNs > 0) {
        m_timer.start(int((leftNs + 999999) / 1000000));
        return;
    }
    showStep(m_step + 1);
}

} // namespace Sweep
