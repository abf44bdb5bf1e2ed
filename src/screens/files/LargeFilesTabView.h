#pragma once
// The large files screen: the largest files of the home folder above a
// picked minimum size (100 MB, 200 MB, 500 MB, 1 GB), largest first, with
// their size, day and a badge for files rated safe; tick, confirm, move to
// the Trash in batches, report to the main view, rescan. Each row reveals,
// copies the path or previews (button or double click).

#include "app/ScreenHost.h"
#include "app/components/TCCBanner.h"
#include "model/FileRecords.h"
#include "screens/kit/CheckListModel.h"
#include "screens/kit/EnginePorts.h"
#include "screens/kit/ListPanel.h"
#include "screens/kit/ScreenFrame.h"
#include "screens/kit/SegmentedPicker.h"

#include <optional>

namespace Sweep {

// The look of one file row: name with the safe badge above the display
// path, size, day, and the reveal / copy / preview buttons.
struct LargeFileRow {
    static ListLayout layout();
    static RowCells cells(const LargeFile& item);
};

class LargeFilesTabView : public ScreenFrame {
    Q_OBJECT
public:
    using Ports = FilePorts<LargeScanResult, int>;
    // The large-file engine with the screen's limit (200) and the desktop.
    static Ports enginePorts();

    static inline const QList<int> sizeOptions = {100, 200, 500, 1000};
    // "100 MB" ... "1 GB".
    static QString sizeLabel(int minMB);

    LargeFilesTabView(const ScreenContext& context, Ports ports = enginePorts(), QWidget* parent = nullptr);

    // --- State (for tests) ----------------------------------------------------
    int minMB() const { return m_minMB; }
    void setMinMB(int minMB);
    const std::optional<LargeScanResult>& result() const { return m_result; }
    bool isLoading() const { return m_loading; }
    CheckListModel& model() { return m_model; }
    QList<LargeFile> selectedItems() const;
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
    int m_minMB = 100;
    std::optional<LargeScanResult> m_result;
    bool m_loading = false;
    CheckListModel m_model;
    std::optional<QUrl> m_previewURL;

    SegmentedPicker* m_picker;
    StatCard* m_countCard;
    StatCard* m_totalCard;
    StatCard* m_timeCard;
    QPushButton* m_moveButton;
    ListPanel* m_panel;
    TCCBanner* m_banner;
};

} // namespace Sweep
