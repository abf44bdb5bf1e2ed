#pragma once
// The main view: the header, the disk status card, the mode strip, the
// screen of the current mode and the status bar, with the cleanup report
// laid over everything while one is on show. It owns the window-wide state:
// the current mode, the last disk reading and the report on show.
//
// Later parts of the window hook in here: the header's trailing slot (the
// voice bar), start-up actions run after the disk reading when the view is
// shown, and overlay layers kept in rank order (the update offer lies above
// the report).

#include "app/OverlayLayer.h"
#include "app/ScanMode.h"
#include "app/ScreenHost.h"
#include "model/CleanupReport.h"
#include "model/DiskInfo.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;

namespace Sweep {

class DiskStatusCard;
class ModeStrip;
class ReportView;

class ContentView : public QWidget {
    Q_OBJECT
public:
    explicit ContentView(QWidget* parent = nullptr);
    ~ContentView() override;

    static constexpr double reportBackdropOpacity = 0.40;
    static constexpr int reportLayerRank = 10;
    static constexpr int updateLayerRank = 20;

    // The size that shows the whole mode strip and, on the home screen, the
    // whole home list.
    QSize fullSize() const;

    // --- State -----------------------------------------------------------
    ScanMode mode() const { return m_mode; }
    std::optional<DiskInfo> diskInfo() const { return m_diskInfo; }
    // What a screen's disk snapshot answers: the last reading, or
    // DiskInfo::empty while none has arrived.
    DiskInfo diskSnapshot() const;
    std::optional<CleanupReport> report() const { return m_report; }

    // --- Actions ---------------------------------------------------------
    // Switches the screen (home cards, voice tour): no disk reading.
    void setMode(ScanMode mode);
    // A tap on the strip: the mode (also the one on show), then a reading.
    void tapMode(ScanMode mode);
    // Starts one background reading of the disk capacity; the result is
    // stored on the main thread. Readings are not merged: the last to
    // finish stands.
    void reloadDisk();
    // Shows the report in a fresh report view and rereads the disk. A report
    // never replaces another one unseen nor opens over a confirmation:
    // while a report or a confirmation is on show it waits in line, and the
    // next one in line opens when the report on show is closed and no
    // confirmation is open (in the order they arrived, each once).
    void showReport(const CleanupReport& report);
    // The report view's close action.
    void closeReport();
    // The reports waiting in line.
    const QList<CleanupReport>& queuedReports() const { return m_queuedReports; }
    // Whether a confirmation is open over the window.
    bool isConfirmationOpen() const;

    // The start-up actions: the disk reading, then every action added with
    // addAppearAction(), in the order added. Run each time the view is shown.
    void onAppearActions();
    void addAppearAction(std::function<void()> action);

    // --- Hook points -------------------------------------------------------
    // The trailing end of the header row (empty until the voice bar comes).
    QHBoxLayout* headerTrailing() const { return m_headerTrailing; }
    // Adds a layer over the view; layers stay ordered by rank.
    void addOverlay(OverlayLayer* layer, int rank);

    // --- Parts, for tests --------------------------------------------------
    ScreenHost* screenHost() const { return m_host; }
    ModeStrip* modeStrip() const { return m_strip; }
    DiskStatusCard* diskCard() const { return m_diskCard; }
    ReportView* reportView() const;
    OverlayLayer* reportLayer() const { return m_reportLayer; }
    // Readings started so far.
    int diskReadsStarted() const { return m_diskReadsStarted; }

signals:
    void modeChanged(ScanMode mode);
    void reportChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Relay;
    void storeDiskInfo(const DiskInfo& info);
    void presentReport(const CleanupReport& report);
    // Opens the next report in line when nothing stands in its way.
    void showNextReport();
    // Watches the window for confirmations that go (see eventFilter).
    void watchWindow();
    void restackOverlays();
    ScreenContext makeScreenContext();
    QWidget* makeHeader();
    QWidget* makeStatusBar();

    std::shared_ptr<Relay> m_relay;
    ScanMode m_mode = ScanMode::home;
    std::optional<DiskInfo> m_diskInfo;
    std::optional<CleanupReport> m_report;
    QList<CleanupReport> m_queuedReports;
    QPointer<QWidget> m_watchedWindow;
    bool m_nextReportPosted = false;
    QList<std::function<void()>> m_appearActions;
    QList<QPointer<OverlayLayer>> m_overlays;
    QPointer<OverlayLayer> m_reportLayer;

    QHBoxLayout* m_headerTrailing = nullptr;
    DiskStatusCard* m_diskCard = nullptr;
    ModeStrip* m_strip = nullptr;
    ScreenHost* m_host = nullptr;
    int m_diskReadsStarted = 0;
};

} // namespace Sweep
