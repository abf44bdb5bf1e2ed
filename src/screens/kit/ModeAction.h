#pragma once
// The action of one mode (a move to the Trash, a deletion, an ending of
// processes, an autostart change, ...), held apart from the screen that
// started it.
//
// The window keeps one ModeAction per mode for as long as it lives
// (ScreenHost::actionOf); every screen of the mode, however often it is
// rebuilt, binds to it (ScreenFrame::bindAction) and reads from it whether
// an action runs, which part of the screen started it and what it is
// waiting for. At most one action of a mode runs at a time: begin()
// refuses a second one. When the action ends, its result-bar message is
// kept for the part that started it until a screen of that part shows it
// (takeEnded), now or when the user comes back; nothing of it depends on
// the screen object that started it.
//
// A screen that is built without a window (tests) holds a ModeAction of
// its own. Main thread only.

#include "app/components/ResultBar.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

namespace Sweep {

class ModeAction : public QObject {
    Q_OBJECT
public:
    // What runs: the part of the mode's screen that started it ("" for the
    // screen itself, e.g. "cache" and "residual" for the deep-clean panes),
    // a kind of the screen's own (e.g. which one-click section acts) and the
    // text the screen shows while it waits.
    struct Running {
        QString part{};
        int kind = 0;
        QString waitText{};
    };

    // What an ended action left for its part: the result-bar message, if
    // any, and the kind it was started with.
    struct Ended {
        std::optional<BarMessage> bar{};
        int kind = 0;
    };

    explicit ModeAction(QObject* parent = nullptr) : QObject(parent) {}

    bool isRunning() const { return m_running.has_value(); }
    const std::optional<Running>& running() const { return m_running; }
    // Whether an action started by `part` runs.
    bool isRunningFor(const QString& part) const { return m_running && m_running->part == part; }

    // Starts an action: false (and nothing changes) while one runs.
    bool begin(Running what);
    // Ends the running action; its result waits for a screen of its part
    // (it takes the place of an earlier one of that part no screen showed).
    void end(std::optional<BarMessage> bar);

    // The result of `part`'s action that no screen has shown yet, taken
    // (a second call gives nothing).
    std::optional<Ended> takeEnded(const QString& part);
    bool hasEnded(const QString& part) const { return m_ended.contains(part); }

    // How many actions began in all (for tests).
    int begunCount() const { return m_begun; }

signals:
    // An action began or ended.
    void changed();

private:
    std::optional<Running> m_running;
    QHash<QString, Ended> m_ended;
    int m_begun = 0;
};

} // namespace Sweep
