#pragma once
// The Downloads screen: the top-level entries of the Downloads folder,
// files and folders alike, largest first, with kind, size and day; tick one
// by one, all at once, or all entries rated safe ("一键处理安全文件"),
// confirm, move to the Trash in batches, report to the main view, rescan.
// Rows reveal (also on a double click) or copy the path. This screen reads
// no disk capacity: its reports carry empty disk states. A move is the
// mode's action: while it runs the screen (also one built meanwhile) shows
// "正在移入回收站…" in place of the list with its buttons off; when it ends
// its outcome shows in the bar and the screen rescans.

#include "app/ScreenHost.h"
#include "app/components/TCCBanner.h"
#include "model/FileRecords.h"
#include "screens/kit/CheckListModel.h"
#include "screens/kit/EnginePorts.h"
#include "screens/kit/ListPanel.h"
#include "screens/kit/ScreenFrame.h"

#include <optional>

namespace Sweep {

// The look of one entry row: name above the display path, kind, size, day,
// and the "打开" / "复制路径" links.
struct DownloadRow {
    static ListLayout layout();
    static RowCells cells(const DownloadItem& item);
};

class DownloadsTabView : public ScreenFrame {
    Q_OBJECT
public:
    using Ports = FilePorts<DownloadScanResult>;
    // The Downloads engine and the desktop.
    static Ports enginePorts();

    DownloadsTabView(const ScreenContext& context, Ports ports = enginePorts(), QWidget* parent = nullptr);

    // --- State (for tests) ----------------------------------------------------
    const std::optional<DownloadScanResult>& result() const { return m_result; }
    bool isLoading() const { return m_loading; }
    CheckListModel& model() { return m_model; }
    QList<DownloadItem> selectedItems() const;
    QList<DownloadItem> safeItems() const;
    ListPanel* listPanel() const { return m_panel; }
    // What the list says when it lists nothing: empty, or left out as
    // protected (the folder in a protected place, or some of its entries).
    static QString emptyText(const std::optional<DownloadScanResult>& result);

    // --- Actions --------------------------------------------------------------
    void load();
    void requestMove();
    void selectSafe();
    void performMoveToTrash();

protected:
    void appeared() override { load(); }
    void actionChanged() override { render(); }

private:
    void render();
    void openConfirmation();
    void rowAction(int row, int action);

    ScreenContext m_context;
    Ports m_ports;
    std::optional<DownloadScanResult> m_result;
    bool m_loading = false;
    CheckListModel m_model;

    StatCard* m_countCard;
    StatCard* m_totalCard;
    StatCard* m_safeCard;
    QPushButton* m_safeButton;
    QPushButton* m_moveButton;
    ListPanel* m_panel;
    TCCBanner* m_banner;
};

} // namespace Sweep
