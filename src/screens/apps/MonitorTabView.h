#pragma once
// The processes screen: every process with its CPU and memory shares and
// listening ports, sorted by a chosen key; a detail sheet for one process;
// ticked processes are ended after a confirmation, all in one job off the
// GUI thread (the screen shows that it is ending them and starts nothing
// else meanwhile). Ticks are kept by pid across rescans (a ticked process
// that is gone still counts in the button until the next ending), and a
// rescan keeps the rows the user looks at where they were.

#include "model/AppRecords.h"
#include "screens/apps/AppPorts.h"
#include "screens/apps/DetailSheet.h"
#include "screens/kit/CheckListModel.h"
#include "screens/kit/ListPanel.h"
#include "screens/kit/ScreenFrame.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <optional>

class QLabel;

namespace Sweep {

class SegmentedPicker;

class MonitorTabView : public ScreenFrame {
    Q_OBJECT
public:
    using Ports = MonitorPorts;
    // MonitorService's scan and terminate (all confirmed rows in one call).
    static Ports enginePorts();

    // The order of the list; the raw value is the segment's label.
    enum class SortKey { cpu, mem, ports, name };
    static QList<SortKey> sortKeys();
    static QString rawValue(SortKey key);
    static std::optional<SortKey> sortKeyFromRawValue(const QString& raw);

    explicit MonitorTabView(Ports ports = enginePorts(), QWidget* parent = nullptr);
    ~MonitorTabView() override;

    // --- State (for tests) ----------------------------------------------------
    const std::optional<MonitorScanResult>& result() const { return m_result; }
    // A scan or an ending runs.
    bool isLoading() const { return m_loading || isEnding(); }
    // An ending of this mode runs (also one started by an earlier screen).
    bool isEnding() const { return actionText().has_value(); }
    SortKey sortKey() const { return m_sortKey; }
    void setSortKey(SortKey key);
    const QSet<qint64>& selected() const { return m_selected; }
    const QList<ProcessPortItem>& pendingKill() const { return m_pendingKill; }
    const std::optional<ProcessPortItem>& detailItem() const { return m_detailItem; }
    // The items of `result` in the chosen order (stable: ties keep the
    // engine's order).
    QList<ProcessPortItem> sortedItems(const MonitorScanResult& result) const;
    // The rows as shown.
    const QList<ProcessPortItem>& shownItems() const { return m_sorted; }
    CheckListModel& model() { return m_model; }
    ListPanel* listPanel() const { return m_panel; }
    QPushButton* killButton() const { return m_killButton; }
    QWidget* killPanel() const { return m_killPanel; }
    DetailSheet* detailSheet() const { return m_sheet; }
    bool isKillConfirmVisible() const { return !m_killOverlay.isNull(); }

    // --- Actions --------------------------------------------------------------
    void load();
    void toggle(const ProcessPortItem& item);
    void killSelected();
    void requestKill(const ProcessPortItem& item);
    void showDetail(const ProcessPortItem& item);
    void cancelKill();
    void performKill();

protected:
    void appeared() override { load(); }
    void actionChanged() override { render(); }

private:
    void render();
    void showSorted();
    void syncSelected();
    void rowAction(int row, int action);
    void openKillConfirm();
    void closeKillConfirm();
    QWidget* buildKillPanel();

    Ports m_ports;
    std::optional<MonitorScanResult> m_result;
    bool m_loading = false;
    SortKey m_sortKey = SortKey::cpu;
    QSet<qint64> m_selected;
    // Who each ticked pid was when it was ticked (name and command line): a
    // rescan that finds the pid running another program drops its tick, so
    // a reused pid is never ended in place of the process the user ticked.
    QHash<qint64, QString> m_tickedAs;
    QList<ProcessPortItem> m_pendingKill;
    std::optional<ProcessPortItem> m_detailItem;
    QList<ProcessPortItem> m_sorted;
    bool m_syncing = false;
    // The process at the top of the list when a rescan started, and how far
    // its row stood from the top (restored when it comes back).
    std::optional<qint64> m_anchorPid;
    int m_anchorOffset = 0;

    CheckListModel m_model;
    SegmentedPicker* m_picker;
    StatCard* m_countCard;
    StatCard* m_portCard;
    StatCard* m_aiCard;
    StatCard* m_protectedCard;
    QPushButton* m_killButton;
    ListPanel* m_panel;
    QPointer<QWidget> m_killOverlay;
    QPointer<QWidget> m_killPanel;
    QPointer<DetailSheet> m_sheet;
};

} // namespace Sweep
