#pragma once
// The one-click scan screen: one press reads the user's caches, the running
// processes and the autostart items, stage after stage, with the stage, a
// progress bar and the elapsed time on show; then four statistics and
// three sections in which the user ticks entries. Ticked caches go to the
// Trash, ticked processes are ended, ticked autostart items are disabled or
// removed, each after a confirmation. The acts run on a pool thread while
// the screen shows itself busy; afterwards the acted-on ticks are emptied,
// the outcome goes to the result bar and a rescan starts 0.5 s later
// (unless a scan is already running). No cleanup report is made.

#include "app/ScreenHost.h"
#include "app/components/StatCard.h"
#include "model/SweepRecords.h"
#include "screens/kit/ScreenFrame.h"
#include "screens/sweep/SweepPorts.h"

#include <QDateTime>
#include <QSet>
#include <QTimer>
#include <optional>

class QLabel;
class QProgressBar;
class QStackedWidget;

namespace Sweep {

class HintBanner;
class OneClickList;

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
    std::optional<PendingAction> acting() const { return m_acting; }
    std::optional<PendingAction> pending() const { return m_pending; }
    const QSet<QString>& selectedCache() const { return m_selectedCache; }
    const QSet<qint64>& selectedProcess() const { return m_selectedProcess; }
    const QSet<QUuid>& selectedAutostart() const { return m_selectedAutostart; }
    QList<CacheItem> selectedCacheItems() const;
    QList<ProcessPortItem> selectedProcessItems() const;
    QList<AutostartItem> selectedAutostartItems() const;
    QString stageText() const;
    QString timeText() const;
    OneClickList* cacheList() const { return m_cacheList; }
    OneClickList* processList() const { return m_processList; }
    OneClickList* autostartList() const { return m_autostartList; }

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

private:
    struct Outcome {
        PendingAction kind = PendingAction::cleanCache;
        int ok = 0;
        qint64 freed = 0;
        QStringList failures;
    };

    void applyProgress(double value, OneClickStage stage);
    void storeResult(OneClickScanResult result);
    void finishAct(const Outcome& outcome);
    void refreshAfterAction();
    void render();
    void renderSections();
    QWidget* buildSection(const QString& heading, QLabel** summary, QPushButton** selectAll, const QList<QPushButton*>& actions,
                          HintBanner** banner, QStackedWidget** stack, OneClickList* list, const QString& emptyText);

    ScreenContext m_context;
    Ports m_ports;
    std::optional<OneClickScanResult> m_result;
    bool m_scanning = false;
    double m_progress = 0;
    OneClickStage m_stage = OneClickStage::idle;
    std::optional<QDateTime> m_scanStartedAt;
    QSet<QString> m_selectedCache;
    QSet<qint64> m_selectedProcess;
    QSet<QUuid> m_selectedAutostart;
    std::optional<PendingAction> m_pending;
    std::optional<PendingAction> m_acting;
    QTimer m_clock;

    QLabel* m_finishedLabel;
    QPushButton* m_scanButton;
    QLabel* m_stageLabel;
    QLabel* m_timeLabel;
    QProgressBar* m_bar;
    StatCard* m_cacheCard;
    StatCard* m_processCard;
    StatCard* m_autostartCard;
    StatCard* m_totalCard;
    QWidget* m_emptyPage;
    QWidget* m_resultPage;

    QLabel* m_cacheSummary = nullptr;
    QLabel* m_processSummary = nullptr;
    QLabel* m_autostartSummary = nullptr;
    QPushButton* m_cacheAll = nullptr;
    QPushButton* m_processAll = nullptr;
    QPushButton* m_autostartAll = nullptr;
    QPushButton* m_cleanButton;
    QPushButton* m_killButton;
    QPushButton* m_disableButton;
    QPushButton* m_removeButton;
    HintBanner* m_cacheBanner = nullptr;
    HintBanner* m_processBanner = nullptr;
    HintBanner* m_autostartBanner = nullptr;
    QStackedWidget* m_cacheStack = nullptr;
    QStackedWidget* m_processStack = nullptr;
    QStackedWidget* m_autostartStack = nullptr;
    OneClickList* m_cacheList;
    OneClickList* m_processList;
    OneClickList* m_autostartList;
};

} // namespace Sweep
