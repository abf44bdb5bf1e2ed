#pragma once
// The area under the mode strip that shows the screen of the current mode.
//
// Screens are made by factories keyed by mode. A screen area registers its
// factory once at start-up (see registerAppScreens()); a mode without a
// factory shows an empty area. The host rebuilds only when the mode really
// changes, at most once per event-loop turn: several changes within one
// turn end in one rebuild for the last mode, and a change back to the mode
// on show keeps the screen. The old screen is hidden at once and deleted
// with deleteLater(); the new one starts afresh.
//
// What an action has started does not go with its screen: the host keeps
// one ModeAction per mode for as long as it lives and binds every screen
// it builds (and the screens inside it) to its mode's one before showing
// it, so the new screen shows an action of its mode that still runs, and
// its result when it has ended.

#include "app/ScanMode.h"
#include "model/CleanupReport.h"
#include "model/DiskInfo.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace Sweep {

class ModeAction;

// What the main view hands a screen when it builds it.
struct ScreenContext {
    // Stores a report, shows it over the window and rereads the disk. Safe
    // to call after the screen is gone (the report still reaches the main
    // view) and from any thread (it is then delivered on the main thread).
    std::function<void(const CleanupReport&)> onReport;
    // The disk capacity read last, DiskInfo::empty while none was read.
    // Main thread.
    std::function<DiskInfo()> diskSnapshot;
    // Switches the window to a mode without rereading the disk (home cards).
    std::function<void(ScanMode)> onNavigate;
    // The last reading when the screen is built (absent before the first).
    std::optional<DiskInfo> diskInfo;
    // The holder of the mode's action, set by the host; a screen that
    // builds screens of its own later (the deep-clean panes) binds them to it.
    ModeAction* action = nullptr;
};

using ScreenFactory = std::function<QWidget*(const ScreenContext&)>;

class ScreenHost : public QWidget {
    Q_OBJECT
public:
    ScreenHost(std::function<ScreenContext()> makeContext, ScanMode initial, QWidget* parent = nullptr);

    // The factories. The home screen's is built in; registering replaces
    // the factory of a mode, an empty function removes it.
    static void registerFactory(ScanMode mode, ScreenFactory factory);
    static bool hasFactory(ScanMode mode);

    // Asks for the screen of `mode`; the rebuild (if any) happens on the
    // next turn of the event loop.
    void setMode(ScanMode mode);
    ScanMode requestedMode() const { return m_requested; }
    // The mode whose screen is on show.
    ScanMode builtMode() const { return m_built; }
    QWidget* currentScreen() const { return m_screen; }
    // How many screens were built so far (the first one included).
    int buildCount() const { return m_buildCount; }
    // The holder of `mode`'s action (made on first use, kept as long as the host).
    ModeAction* actionOf(ScanMode mode);

signals:
    void screenBuilt(ScanMode mode, QWidget* screen);

private:
    void rebuildIfNeeded();
    void build(ScanMode mode);

    std::function<ScreenContext()> m_makeContext;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_screen;
    ScanMode m_requested;
    ScanMode m_built;
    bool m_pending = false;
    int m_buildCount = 0;
    QHash<ScanMode, ModeAction*> m_actions;
};

// Registers the screens of every area that has one. Called once by the
// application before its window is built.
void registerAppScreens();

} // namespace Sweep
