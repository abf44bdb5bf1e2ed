#pragma once
// The one-click scan screen: one press reads the user's caches, the running
// processes and the autostart items, stage after stage, with the stage, a
// progress bar and the elapsed time on show; then four statistics and
// three sections in which the user ticks entries. Ticked caches go to the
// Trash, ticked processes are ended, ticked autostart items are disabled or
// removed, each after a confirmation. The acts run on a pool thread while
// the screen shows itself busy; afterwards the acted-on ticks are emptied,
// the outcome goes to the result bar and a rescan starts 0.5 s later
// (unless a scan is already running). No cleanup report is made. An open
// confirmation lists exactly what its confirm acts on: when ticks it lists
// go (the rescan empties them all), it is drawn again with what is left.
// The screen scrolls as a whole (its frame's scroll); each section keeps one
// height for one result (room for at least three rows), whatever is ticked
// or open.
//
// The parts live in their own files: OneClickProgress (progress area and
// statistics), OneClickSections (the three result sections), OneClickRows
// (their rows), OneClickScan.cpp (scanning) and OneClickActions.cpp (requests,
// confirmations, acts).

#include "app/ScreenHost.h"
#include "app/components/StatCard.h"
#include "model/SweepRecords.h"
#include "screens/kit/ScreenFrame.h"
#include "screens/sweep/SweepPorts.h"
#include "screens/sweep/WhiteListNote.h"

#include <QDateTime>
#include <QSet>
#include <QTimer>
#include <optional>

class QLabel;

namespace Sweep {

class OneClickList;
class OneClickProgress;
class OneClickResults;
class OneClickStats;

class OneClickScanTabView : public ScreenFrame {
    Q_OBJECT
public:
    using Ports = OneClickPorts;
    enum class PendingAction { cleanCache, killProcesses, disableAutostart, removeAutostart };

    static Ports enginePorts() { return Ports{}; }

    explicit OneClickScanTabView(const ScreenContext& context = {}, Ports ports = enginePorts(), QWidget* parent = nullptr);

    // --- State (for tests) ----------------------------------------------------
    const std::optional<OneClickScanResult>& result() const { return m_result; }
    bool isScanning() const { return m_scanning; }
    double progress() const { return m_progress; }
    OneClickStage stage() const { return m_stage; }
    // The value the progress bar shows (0 to 1).
    double progressValue() const;
    // The act of the mode that runs (also one started by an earlier screen).
    std::optional<PendingAction> acting() const
    {
        const std::optional<int> kind = actionKind();
        return kind ? std::optional<PendingAction>(static_cast<PendingAction>(*kind)) : std::nullopt;
    }
    std::optional<PendingAction> pending() const { return m_pending; }
    const QSet<QString>& selectedCache() const { return m_selectedCache; }
    const QSet<qint64>& selectedProcess() const { return m_selectedProcess; }
    const QSet<QUuid>& selectedAutostart() const { return m_selectedAutostart; }
    QList<CacheItem> selectedCacheItems() const;
    QList<ProcessPortItem> selectedProcessItems() const;
    QList<AutostartItem> selectedAutostartItems() const;
    QString stageText() const;
    QString timeText() const;
    OneClickList* cacheList() const;
    OneClickList* processList() const;
    OneClickList* autostartList() const;
    OneClickResults* results() const { return m_results; }
    WhiteListNote* whiteListNote() const { return m_whiteListNote; }

    // --- Actions ----------------------------------------------------------------
    void startScan();
    void toggleCache(const CacheItem& item);
    void toggleProcess(const ProcessPortItem& item);
    void toggleAutostart(const AutostartItem& item);
    void selectAllCache();
    void selectAllProcesses();
    void selectAllAutostart();
    // An action button: a warning when nothing eligible is ticked, else the
    // confirmation of `kind`.
    void request(PendingAction kind);
    // Runs the act (the confirmation's confirm).
    void execute(PendingAction kind);

protected:
    void appeared() override;
    void actionChanged() override { render(); }
    // Clears the ticks of the section that acted, rescans after 0.5 s.
    void actionEnded(int kind) override;

private:
    struct Outcome {
        PendingAction kind = PendingAction::cleanCache;
        int ok = 0;
        qint64 freed = 0;
        QStringList failures;
    };

    // The ticks an open panel was opened with.
    struct Listed {
        QSet<QString> cache{};
        QSet<qint64> process{};
        QSet<QUuid> autostart{};
    };
    // What a confirmation panel shows.
    struct Panel {
        QString title{};
        QString message{};
        QList<ConfirmItem> items{};
        QString confirm{};
        QStringList keys{};   // identifies the listed entries
    };

    Panel panelFor(PendingAction kind) const;
    void openPanel(PendingAction kind);
    void refreshPanel();
    void applyProgress(double value, OneClickStage stage);
    void storeResult(OneClickScanResult result);
    // The result bar of a finished act.
    static BarMessage actMessage(const Outcome& outcome);
    void refreshAfterAction();
    void render();
    void renderSections();
    // The working caption of the section an act is busy in.
    static QString busyText(PendingAction kind);

    ScreenContext m_context;
    Ports m_ports;
    std::optional<OneClickScanResult> m_result;
    // How many of its processes may be ended (counted once per result).
    qsizetype m_terminableProcesses = 0;
    bool m_scanning = false;
    double m_progress = 0;
    OneClickStage m_stage = OneClickStage::idle;
    std::optional<QDateTime> m_scanStartedAt;
    QSet<QString> m_selectedCache;
    QSet<qint64> m_selectedProcess;
    QSet<QUuid> m_selectedAutostart;
    std::optional<PendingAction> m_pending;
    std::optional<Listed> m_listed;
    QStringList m_panelKeys;
    QTimer m_clock;

    QLabel* m_finishedLabel;
    QPushButton* m_scanButton;
    OneClickProgress* m_progressArea;
    OneClickStats* m_stats;
    QWidget* m_emptyPage;
    QWidget* m_resultPage;
    OneClickResults* m_results;
    WhiteListNote* m_whiteListNote;
    QPushButton* m_cleanButton;
    QPushButton* m_killButton;
    QPushButton* m_disableButton;
    QPushButton* m_removeButton;
};

} // namespace Sweep
