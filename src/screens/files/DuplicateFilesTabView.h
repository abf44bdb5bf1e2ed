#pragma once
// The duplicate files screen: the removable copies of files with the same
// content in the home folder (one copy of every set is kept and never
// listed), largest first with the copies of one set side by side, as one
// flat painted list (up to 500 sets of 50 copies). Tick, confirm, move to
// the Trash in batches, report to the main view, rescan. Each row reveals,
// copies the path or previews (button or double click).

#include "app/ScreenHost.h"
#include "app/components/TCCBanner.h"
#include "model/FileRecords.h"
#include "screens/kit/CheckListModel.h"
#include "screens/kit/EnginePorts.h"
#include "screens/kit/ListPanel.h"
#include "screens/kit/ScreenFrame.h"

#include <optional>

namespace Sweep {

// The look of one copy: name with the copy badge above the display path,
// the short digest, size, day, and the reveal / copy / preview buttons.
struct DuplicateItemRow {
    static ListLayout layout();
    static RowCells cells(const DuplicateItem& item);
};

class DuplicateFilesTabView : public ScreenFrame {
    Q_OBJECT
public:
    using Ports = FilePorts<DuplicateScanResult>;
    // The duplicate engine; copies go through the large-file move.
    static Ports enginePorts();

    DuplicateFilesTabView(const ScreenContext& context, Ports ports = enginePorts(), QWidget* parent = nullptr);

    // --- State (for tests) ----------------------------------------------------
    const std::optional<DuplicateScanResult>& result() const { return m_result; }
    bool isLoading() const { return m_loading; }
    CheckListModel& model() { return m_model; }
    QList<DuplicateItem> selectedItems() const;
    std::optional<QUrl> previewURL() const { return m_previewURL; }
    ListPanel* listPanel() const { return m_panel; }

    // --- Actions --------------------------------------------------------------
    void load();
    // Shows a result as if a scan had just returned it.
    void showResult(DuplicateScanResult result);
    void requestMove();
    void performMoveToTrash();
    void preview(int row);

protected:
    void appeared() override { load(); }

private:
    void render();
    void openMovePanel();
    void rowAction(int row, int action);

    ScreenContext m_context;
    Ports m_ports;
    std::optional<DuplicateScanResult> m_result;
    bool m_loading = false;
    CheckListModel m_model;
    std::optional<QUrl> m_previewURL;

    StatCard* m_groupCard;
    StatCard* m_countCard;
    StatCard* m_totalCard;
    StatCard* m_timeCard;
    QPushButton* m_moveButton;
    ListPanel* m_panel;
    TCCBanner* m_banner;
};

} // namespace Sweep
