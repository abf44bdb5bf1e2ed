#pragma once
// The voice tour: what a spoken scan command does. The window shows a
// fixed sequence of scan screens, one every 2.5 s, each starting its own
// scan when it is shown: Trash, large files, installers, Downloads,
// running applications, installed applications, large folders. Between
// Downloads and running applications the deep clean screen is named and
// replaced at once, so it is never built. The tour waits for no scan and
// rereads no disk capacity; starting it again begins at the Trash screen.

#include "app/ScanMode.h"

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace Sweep {

class VoiceTour : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultStepInterval{2500};

    // `showMode` switches the window's screen (no disk reading).
    explicit VoiceTour(std::function<void(ScanMode)> showMode, QObject* parent = nullptr);

    // The modes of each step, set one after the other at once.
    static const QList<QList<ScanMode>>& steps();

    // How long each screen stays before the next step; tests shorten it.
    void setStepInterval(std::chrono::milliseconds interval) { m_interval = interval; }
    std::chrono::milliseconds stepInterval() const { return m_interval; }

    // Ends a running tour and starts again at the first step.
    void start();
    // Ends the tour at once; the screen on show stays. Nothing when no tour
    // runs.
    void cancel();
    bool isRunning() const { return m_running; }
    // The step on show (its index in steps()), -1 before the first tour.
    int currentStep() const { return m_step; }

signals:
    void stepShown(int index);
    void finished();

private:
    void showStep(int index);
    void timerFired();

    std::function<void(ScanMode)> m_showMode;
    std::chrono::milliseconds m_interval = defaultStepInterval;
    QTimer m_timer;
    QDeadlineTimer m_due;
    int m_step = -1;
    bool m_running = false;
    // Numbers each tour; a step that a mode switch cancelled goes no further.
    quint64 m_tour = 0;
};

} // namespace Sweep
