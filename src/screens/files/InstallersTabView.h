#pragma once
// The installers screen: installer packages, disk images, archives and
// stray bundles anywhere in the home folder (the engine decides what and
// keeps at most 500), largest first, with their size, day and a badge for
// entries rated safe; tick, confirm, move to the Trash in batches, report
// to the main view, rescan. Each row reveals, copies the path or previews
// (button or double click).

#include "model/FileRecords.h"
#include "screens/kit/FileListScreen.h"

namespace Sweep {

// The look of one entry row: name with the safe badge above the display
// path, size, day, and the reveal / copy / preview buttons.
struct InstallerRow {
    static ListLayout layout();
    static RowCells cells(const InstallerFile& item);
};

class InstallersTabView : public FileListScreen<InstallerScanResult> {
    Q_OBJECT
public:
    // The installer engine with its limit (500) and the desktop.
    static Ports enginePorts();

    InstallersTabView(const ScreenContext& context, Ports ports = enginePorts(), QWidget* parent = nullptr);

    void load() override;

protected:
    void render() override;

private:
    StatCard* m_countCard;
    StatCard* m_totalCard;
    StatCard* m_timeCard;
};

} // namespace Sweep
