#pragma once
// The running applications screen: the user's applications with their
// icon, bundle id, PID, launch time and running time; tick them (one by
// one or all that may be ended), end one or the ticked ones after a
// confirmation. Ending runs on a pool thread one application at a time,
// then waits 0.6 s there before the rescan; its outcome stays in the
// result bar through that rescan. One ending at a time: while it runs the
// screen says so, its end button is off, the ticks it took are cleared and
// nothing else (another ending, a rescan) starts.

#include "model/AppRecords.h"
#include "screens/apps/AppPorts.h"
#include "screens/kit/CheckListModel.h"
#include "screens/kit/ListPanel.h"
#include "screens/kit/ScreenFrame.h"

#include <optional>

namespace Sweep {

// One application row: tick box (disabled with a tooltip for a protected
// application), icon or letter tile, name with the lock of a protected
// application above its bundle id, PID, launch time, running time, and
// the "⏹ 结束" button (action 0) of an application that may be ended.
struct RunningAppRow {
    static ListLayout layout();
    static RowCells cells(const RunningAppItem& item);
};

class AppUsageTabView : public ScreenFrame {
    Q_OBJECT
public:
    using Ports = AppUsagePorts;
    // AppUsageScanner's scan and terminate, and a 0.6 s sleep.
    static Ports enginePorts();
    static constexpr int settleMilliseconds = 600;

    explicit AppUsageTabView(Ports ports = enginePorts(), QWidget* parent = nullptr);

    // --- State (for tests) ----------------------------------------------------
    const std::optional<AppUsageScanResult>& result() const { return m_result; }
    // A scan or an ending runs.
    bool isLoading() const { return m_loading || isEnding(); }
    // An ending of this mode runs (also one started by an earlier screen).
    bool isEnding() const { return actionText().has_value(); }
    const QList<RunningAppItem>& pendingKill() const { return m_pendingKill; }
    // The ticked entries in list order.
    QList<RunningAppItem> selectedItems() const;
    bool allSelected() const { return m_model.allTicked(); }
    CheckListModel& model() { return m_model; }
    ListPanel* listPanel() const { return m_panel; }
    QPushButton* killButton() const { return m_killButton; }

    // --- Actions --------------------------------------------------------------
    // Scans; the result bar is cleared first unless `keepBar`. Nothing while
    // an ending runs (it rescans when done).
    void load(bool keepBar = false);
    void killSelected();
    void requestKill(const RunningAppItem& item);
    void performKill();

protected:
    void appeared() override { load(); }
    void actionChanged() override { render(); }

private:
    void render();
    void openKillConfirm();

    Ports m_ports;
    std::optional<AppUsageScanResult> m_result;
    bool m_loading = false;
    QList<RunningAppItem> m_pendingKill;

    CheckListModel m_model;
    StatCard* m_countCard;
    StatCard* m_terminableCard;
    StatCard* m_protectedCard;
    QPushButton* m_killButton;
    ListPanel* m_panel;
};

} // namespace Sweep
