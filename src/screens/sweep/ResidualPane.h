#pragma once
// The leftovers pane of the deep clean screen: the folders where
// applications keep their data, each protected, a suspected leftover of a
// removed application, or matched to an installed one; tick (one by one,
// all, or the suspects, at most one batch of them), confirm, move to the
// Trash in batches, report to the main view, rescan. Every scan starts the
// ticks afresh: its folders are new entries.

#include "app/ScreenHost.h"
#include "app/components/StatCard.h"
#include "app/components/TCCBanner.h"
#include "model/CacheRecords.h"
#include "screens/kit/CheckListModel.h"
#include "screens/kit/EnginePorts.h"
#include "screens/kit/ListPanel.h"
#include "screens/kit/ScreenFrame.h"
#include "screens/sweep/WhiteListNote.h"

#include <optional>

namespace Sweep {

// One folder: name above path, size, state, "打开".
struct ResidualRow {
    static ListLayout layout();
    static RowCells cells(const ResidualItem& item);
};

class ResidualPane : public ScreenFrame {
    Q_OBJECT
public:
    using Ports = FilePorts<ResidualScanResult>;
    static Ports enginePorts();

    ResidualPane(const ScreenContext& context, Ports ports = enginePorts(), QWidget* parent = nullptr);

    const std::optional<ResidualScanResult>& result() const { return m_result; }
    bool isLoading() const { return m_loading; }
    CheckListModel& model() { return m_model; }
    QList<ResidualItem> selectedItems() const;
    ListPanel* listPanel() const { return m_panel; }
    WhiteListNote* whiteListNote() const { return m_whiteListNote; }

    void load();
    void tickSuspects();
    void requestMove();
    void performMoveToTrash(const QSet<QUuid>& listed);

protected:
    void appeared() override { load(); }
    void actionChanged() override { render(); }

private:
    void scan(bool keepBar);
    void render();

    ScreenContext m_context;
    Ports m_ports;
    std::optional<ResidualScanResult> m_result;
    bool m_loading = false;
    CheckListModel m_model;

    StatCard* m_countCard;
    StatCard* m_sizeCard;
    StatCard* m_suspectCard;
    QPushButton* m_suspectButton;
    QPushButton* m_cleanButton;
    ListPanel* m_panel;
    TCCBanner* m_banner;
    WhiteListNote* m_whiteListNote;
};

} // namespace Sweep
