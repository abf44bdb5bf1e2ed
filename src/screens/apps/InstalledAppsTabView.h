#pragma once
// The installed applications screen: the bundles (and, on Linux, the
// AppImages) of the application folders, largest first, with icon, bundle
// id, place, size and state; tick them (protected ones never), confirm,
// move them to the Trash in batches (the engine quits running ones first,
// and the screen says it waits for them), report to the main view, rescan. The outcome stays in the result bar
// through the rescan unless the rescan has a warning of its own.

#include "app/ScreenHost.h"
#include "app/components/TCCBanner.h"
#include "model/AppRecords.h"
#include "screens/kit/CheckListModel.h"
#include "screens/kit/EnginePorts.h"
#include "screens/kit/ListPanel.h"
#include "screens/kit/MoveFlow.h"
#include "screens/kit/ScreenFrame.h"

#include <optional>

namespace Sweep {

// One application row: tick box (disabled for a protected application;
// its tooltip tells a protected or running one), icon or letter tile,
// name with the lock of a protected application above its bundle id, the
// place ("~/" for home), size and state.
struct InstalledAppRow {
    static ListLayout layout();
    static RowCells cells(const InstalledApp& item);
};

class InstalledAppsTabView : public ScreenFrame {
    Q_OBJECT
public:
    using Ports = FilePorts<InstalledAppScanResult>;
    // The installed-application engine and the desktop.
    static Ports enginePorts();

    InstalledAppsTabView(const ScreenContext& context, Ports ports = enginePorts(), QWidget* parent = nullptr);

    // The outcome line of a finished move (up to three failures listed).
    static BarMessage moveMessage(const MoveOutcome& outcome);
    // The confirmation message for these applications.
    static QString confirmMessage(const QList<InstalledApp>& items, int maxBatch);

    // --- State (for tests) ----------------------------------------------------
    const std::optional<InstalledAppScanResult>& result() const { return m_result; }
    // A scan runs, or an action of this screen's mode (it rescans when done).
    bool isLoading() const { return m_loading || actionText().has_value(); }
    // The ticked applications that may be moved, in list order.
    QList<InstalledApp> selectedItems() const;
    CheckListModel& model() { return m_model; }
    ListPanel* listPanel() const { return m_panel; }
    TCCBanner* permissionBanner() const { return m_banner; }
    QPushButton* moveButton() const { return m_moveButton; }

    // --- Actions --------------------------------------------------------------
    // Scans; the result bar is cleared first unless `keepBar`.
    void load(bool keepBar = false);
    void requestMove();
    void performMoveToTrash();

protected:
    void appeared() override { load(); }
    void actionChanged() override { render(); }

private:
    void render();
    void rowToggled(int row, bool ticked);

    ScreenContext m_context;
    Ports m_ports;
    std::optional<InstalledAppScanResult> m_result;
    bool m_loading = false;

    CheckListModel m_model;
    StatCard* m_countCard;
    StatCard* m_totalCard;
    StatCard* m_deletableCard;
    QPushButton* m_moveButton;
    ListPanel* m_panel;
    TCCBanner* m_banner;
};

} // namespace Sweep
