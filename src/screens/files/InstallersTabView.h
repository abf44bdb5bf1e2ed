#pragma once
// The installers screen: installer packages, disk images, archives and
// stray bundles anywhere in the home folder (the engine decides what and
// keeps at most 500), largest first, with their size, day and a badge for
// entries rated safe; tick, confirm, move to the Trash in batches, report
// to the main view, rescan. Each row reveals, copies the path or previews
// (button or double click).

#include "app/ScreenHost.h"
#include "app/components/TCCBanner.h"
#include "model/FileRecords.h"
#include "screens/kit/CheckListModel.h"
#include "screens/kit/EnginePorts.h"
#include "screens/kit/ListPanel.h"
#include "screens/kit/ScreenFrame.h"

#include <optional>

namespace Sweep {

// The look of one entry row: name with the safe badge above the display
// path, size, day, and the reveal / copy / preview buttons.
struct InstallerRow {
    static ListLayout layout();
    static RowCells cells(const InstallerFile& item);
};

class InstallersTabView : public ScreenFrame {
    Q_OBJECT
public:
    using Ports = FilePorts<InstallerScanResult>;
    // The installer engine with its limit (500) and the desktop.
    static Ports enginePorts();

    InstallersTabView(const ScreenContext& context, Ports ports = enginePorts(), QWidget* parent = nullptr);

    // --- State (for tests) ----------------------------------------------------
    const std::optional<InstallerScanResult>& result() const { return m_result; }
    bool isLoading() const { return m_loading; }
    CheckListModel& model() { return m_model; }
    QList<InstallerFile> selectedItems() const;
    std::optional<QUrl> previewURL() const { return m_previewURL; }
    ListPanel* listPanel() const { return m_panel; }

    // --- Actions --------------------------------------------------------------
    void load();
    void requestMove();
    void performMoveToTrash();
    void preview(int row);

protected:
    void appeared() override { load(); }

private:
    void render();
    void rowAction(int row, int action);

    ScreenContext m_context;
    Ports m_ports;
    std::optional<InstallerScanResult> m_result;
    bool m_loading = false;
    CheckListModel m_model;
    std::optional<QUrl> m_previewURL;

    StatCard* m_countCard;
    StatCard* m_totalCard;
    StatCard* m_timeCard;
    QPushButton* m_moveButton;
    ListPanel* m_panel;
    TCCBanner* m_banner;
};

} // namespace Sweep
