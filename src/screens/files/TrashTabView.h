#pragma once
// The Trash screen: the top-level entries of the user's Trash, by name, as
// a painted list. Two actions, both for good and both behind a destructive
// confirmation: delete the ticked entries (in batches of the engine's
// largest batch, like every other screen), or empty the whole Trash of
// what the listing shows (only once a listing is on show). A Trash that
// cannot be read (whatever the failure but "not there": its folder, a
// folder above it, its entries or its .trashinfo files) shows the access
// banner naming the folder that cannot be entered and why; "✓ 回收站已清空"
// shows only when the Trash was read and holds nothing. Both leave to
// the engine the one judgement of whether an entry is still the one
// listed. Each ends with the outcome in the result bar (every reason a
// line failed; a Trash not empty afterwards is said so), a report to the
// main view when something was attempted, and a rescan.

#include "app/ScreenHost.h"
#include "app/components/TCCBanner.h"
#include "engines/TrashService.h"
#include "model/FileRecords.h"
#include "screens/kit/CheckListModel.h"
#include "screens/kit/EnginePorts.h"
#include "screens/kit/ListPanel.h"
#include "screens/kit/MoveFlow.h"
#include "screens/kit/ScreenFrame.h"

#include <QDateTime>
#include <optional>

namespace Sweep {

// The look of one entry: name (cut in the middle), kind, size, day.
struct TrashRow {
    static ListLayout layout();
    static RowCells cells(const TrashItem& item);
};

class TrashTabView : public ScreenFrame {
    Q_OBJECT
public:
    enum class ConfirmKind { emptyAll, deleteSelected };

    struct Ports {
        // Lists the Trash (short work).
        std::function<TrashScanResult()> scan{};
        // Deletes one batch of at most maxBatch entries for good, held to
        // what the scan listed; may throw.
        ListedMove<BatchResult> deleteBatch{};
        // Empties the whole Trash of what the screen listed (entries that
        // came later stay); may throw (an unreadable Trash).
        std::function<TrashService::EmptyResult(const AsListed& listed)> emptyTrash{};
        int maxBatch = 10;
        DesktopPorts desktop{};
    };
    static Ports enginePorts();

    TrashTabView(const ScreenContext& context, Ports ports = enginePorts(), QWidget* parent = nullptr);

    // --- State (for tests) ----------------------------------------------------
    const std::optional<TrashScanResult>& result() const { return m_result; }
    // A scan runs, or an action of this screen's mode (it rescans when done).
    bool isLoading() const { return m_loading || actionText().has_value(); }
    std::optional<QDateTime> scannedAt() const { return m_scannedAt; }
    std::optional<ConfirmKind> confirmKind() const { return m_confirmKind; }
    CheckListModel& model() { return m_model; }
    QList<TrashItem> selectedItems() const;
    // "—" before the first result, else the time it arrived as "HH:mm:ss".
    QString scanTimeText() const;
    ListPanel* listPanel() const { return m_panel; }

    // --- Actions --------------------------------------------------------------
    void load();
    // Opens the panel of `kind` (empty all only while a listing is on show).
    void requestConfirm(ConfirmKind kind);
    void run(ConfirmKind kind);
    void performDeleteSelected();
    void performEmptyAll();

protected:
    void appeared() override { load(); }
    void actionChanged() override { render(); }

private:
    void render();
    void openPanel();
    bool canEmptyAll() const;
    // The listing shows a Trash folder that holds nothing at all.
    bool isAllClear() const;

    ScreenContext m_context;
    Ports m_ports;
    std::optional<TrashScanResult> m_result;
    bool m_loading = false;
    std::optional<QDateTime> m_scannedAt;
    std::optional<ConfirmKind> m_confirmKind;
    CheckListModel m_model;

    StatCard* m_countCard;
    StatCard* m_sizeCard;
    StatCard* m_timeCard;
    QPushButton* m_deleteButton;
    QPushButton* m_emptyButton;
    ListPanel* m_panel;
    TCCBanner* m_banner;
};

} // namespace Sweep
