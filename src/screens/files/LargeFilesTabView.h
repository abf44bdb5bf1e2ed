#pragma once
// The large files screen: the largest files of the home folder above a
// picked minimum size (100 MB, 200 MB, 500 MB, 1 GB), largest first, with
// their size, day and a badge for files rated safe; tick, confirm, move to
// the Trash in batches, report to the main view, rescan. Each row reveals,
// copies the path or previews (button or double click).

#include "model/FileRecords.h"
#include "screens/kit/FileListScreen.h"
#include "screens/kit/SegmentedPicker.h"

namespace Sweep {

// The look of one file row: name with the safe badge above the display
// path, size, day, and the reveal / copy / preview buttons.
struct LargeFileRow {
    static ListLayout layout();
    static RowCells cells(const LargeFile& item);
};

class LargeFilesTabView : public FileListScreen<LargeScanResult, int> {
    Q_OBJECT
public:
    // The large-file engine with the screen's limit (200) and the desktop.
    static Ports enginePorts();

    static inline const QList<int> sizeOptions = {100, 200, 500, 1000};
    // "100 MB" ... "1 GB".
    static QString sizeLabel(int minMB);

    LargeFilesTabView(const ScreenContext& context, Ports ports = enginePorts(), QWidget* parent = nullptr);

    // --- State (for tests) ----------------------------------------------------
    int minMB() const { return m_minMB; }
    void setMinMB(int minMB);

    void load() override;

protected:
    void render() override;

private:
    int m_minMB = 100;

    SegmentedPicker* m_picker;
    StatCard* m_countCard;
    StatCard* m_totalCard;
    StatCard* m_timeCard;
};

} // namespace Sweep
