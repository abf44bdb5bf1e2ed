#pragma once
// The duplicate files screen: the removable copies of files with the same
// content in the home folder (one copy of every set is kept and never
// listed), largest first with the copies of one set side by side, as one
// flat painted list (up to 500 sets of 50 copies). Tick, confirm, move to
// the Trash in batches, report to the main view, rescan. Each row reveals,
// copies the path or previews (button or double click).

#include "model/FileRecords.h"
#include "screens/kit/FileListScreen.h"

namespace Sweep {

// The look of one copy: name with the copy badge above the display path,
// the short digest, size, day, and the reveal / copy / preview buttons.
struct DuplicateItemRow {
    static ListLayout layout();
    static RowCells cells(const DuplicateItem& item);
};

class DuplicateFilesTabView : public FileListScreen<DuplicateScanResult> {
    Q_OBJECT
public:
    // The duplicate engine; copies go through its move, which keeps a copy
    // of every group.
    static Ports enginePorts();

    DuplicateFilesTabView(const ScreenContext& context, Ports ports = enginePorts(), QWidget* parent = nullptr);

    void load() override;
    // Shows a result as if a scan had just returned it.
    void showResult(DuplicateScanResult result);

protected:
    void render() override;
    void resultArrived(DuplicateScanResult result) override { showResult(std::move(result)); }

private:
    StatCard* m_groupCard;
    StatCard* m_countCard;
    StatCard* m_totalCard;
    StatCard* m_timeCard;
};

} // namespace Sweep
