// Pictures of the processes, running applications and installed
// applications screens and of the process detail sheet, with fixture
// results, rendered offscreen with the CJK font into
// ${SWEEP_BUILD_DIR}/snapshots/screens/, failing when one comes out
// blank. Look at them after a change.

#include "app/components/Theme.h"
#include "app_screen_fixtures.h"
#include "screens/apps/AppUsageTabView.h"

#include <QThread>
#include "screens/apps/InstalledAppsTabView.h"
#include "screens/apps/MonitorTabView.h"
#include "snapshot_support.h"
#include "support/FixtureHome.h"
#include "support/Settle.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <functional>

using namespace Sweep;
using namespace AppFixtures;

namespace {

// Sizes in the fixtures are multiples of this. Because kMiB is qint64, a product such as 12400 *
// kMiB (13,002,342,400 bytes for Xcode) is computed in 64 bits and does not overflow an int.
const qint64 kMiB = 1024 * 1024;

// Eight processes chosen to stress the list. They include a long command line, several ports on
// one row, a very long name, a name with HTML-like tags that must show as plain text, and rows
// with zero usage. The terminate port in cases() refuses pid 2877.
MonitorScanResult processes()
{
    return monitorResult({
        process(4211, QStringLiteral("ollama"), 187.4, 12.6, {11434}, true, false, QStringLiteral("/usr/local/bin/ollama serve")),
        process(3120, QStringLiteral("python3"), 42.0, 3.1, {7860, 8000, 8080}, true, false,
                QStringLiteral("/usr/bin/python3 -m gradio_app --server-name 127.0.0.1 --port 7860 --model /home/demo/models/"
                               "stable-diffusion-xl-base-1.0/sd_xl_base_1.0.safetensors --enable-xformers --no-half-vae")),
        process(1, QStringLiteral("systemd"), 0.4, 0.2, {}, false, true, QStringLiteral("/sbin/init splash")),
        process(2877, QStringLiteral("node"), 12.5, 2.4, {3000}, true, false, QStringLiteral("node /home/demo/web/server.js")),
        process(918, QStringLiteral("gnome-shell"), 6.2, 4.8, {}, false, true),
        process(30422, QStringLiteral("a-very-long-process-name-that-keeps-going-and-going-helper-renderer"), 1.0, 0.9),
        process(777, QStringLiteral("<b>not bold</b>"), 0.0, 0.1),
        process(5012, QStringLiteral("sleep"), 0.0, 0.0),
    });
}

// Start times are set relative to the moment of the scan, so the elapsed times come out the same
// on every run: 3 h 25 min, 75 s, one day and 9 s. One app has neither an identifier nor a start
// time, and only the first app gets the icon file.
AppUsageScanResult runningApps(const QString& iconPath)
{
    const QDateTime now = QDateTime::currentDateTime();
    return usageResult({
        runningApp(2201, QStringLiteral("Firefox"), QStringLiteral("firefox"), false, now.addSecs(-3 * 3600 - 25 * 60), iconPath),
        runningApp(2310, QStringLiteral("文本编辑器"), QStringLiteral("org.gnome.TextEditor"), false, now.addSecs(-75)),
        runningApp(1880, QStringLiteral("访达"), QStringLiteral("com.apple.finder"), true, now.addSecs(-86400)),
        runningApp(2999, QStringLiteral("ébauche"), std::nullopt, false, std::nullopt),
        runningApp(3001, QStringLiteral("Visual Studio Code - Insiders with a very long window title"),
                   QStringLiteral("com.visualstudio.code.oss.insiders.with.a.very.long.identifier"), false, now.addSecs(-9)),
    });
}

// Thirteen apps: five named ones, then Tool 1 to Tool 8 at 60 down to 53 MiB. The move port in
// cases() fails every path containing "Tool", so a move over all of them mixes successes and
// failures.
InstalledAppScanResult installedApps()
{
    QList<InstalledApp> items;
    items << installed(QStringLiteral("/Applications/Xcode.app"), QStringLiteral("Xcode"), 12400 * kMiB, false, false,
                       QStringLiteral("com.apple.dt.Xcode"));
    // isProtected is not a parameter of installed(), so it is set on the item that was just
    // appended.
    items.last().isProtected = true;
    items << installed(QDir::homePath() + QStringLiteral("/Applications/Krita-5.2.2-x86_64.AppImage"), QStringLiteral("Krita-5.2.2-x86_64"),
                       310 * kMiB, false, true);
    items << installed(QStringLiteral("/Applications/Slack.app"), QStringLiteral("Slack"), 480 * kMiB, false, false,
                       QStringLiteral("com.tinyspeck.slackmacgap"));
    items << installed(QStringLiteral("/Applications/微信.app"), QStringLiteral("微信"), 420 * kMiB, false, true,
                       QStringLiteral("com.tencent.xinWeChat"));
    items << installed(QStringLiteral("/System/Applications/Calculator.app"), QStringLiteral("Calculator"), 9 * kMiB, true, false,
                       QStringLiteral("com.apple.calculator"));
    for (int i = 0; i < 8; ++i)
        items << installed(QStringLiteral("/Applications/Tool %1.app").arg(i + 1), QStringLiteral("Tool %1").arg(i + 1), (60 - i) * kMiB,
                           false, false, QStringLiteral("com.example.tool%1").arg(i + 1));
    return installedResult(items);
}

} // namespace

// Each case is rebuilt from cases() both in snapshots_data() and for every row of snapshots(), and
// the row's index picks which maker to run.
class TstAppScreensSnapshot : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void snapshots_data();
    void snapshots();

private:
    using Maker = std::function<QWidget*(TstAppScreensSnapshot&)>;
    // Each maker builds a screen, drives it into one state and returns the widget to picture. It
    // returns nullptr when the state it waits for does not come.
    static QList<QPair<QString, Maker>> cases();
    template <typename View>
    View* show(View* view);
    // The result of the wait is ignored by most callers. A screen that never leaves loading is
    // then pictured as it stands.
    static bool settle(ScreenFrame* frame)
    {
        return SweepTest::waitFor([frame] { return frame->content() != ScreenFrame::Content::loading; });
    }

    std::unique_ptr<FixtureHome> m_home;
    QString m_icon;
    // The test owns every shown widget until cleanupTestCase, so a returned view stays alive after
    // its maker returns.
    std::vector<std::unique_ptr<QWidget>> m_widgets;
};

template <typename View>
View* TstAppScreensSnapshot::show(View* view)
{
    // Ownership passes to m_widgets before the view is shown, so the view is freed even when a
    // later step of the maker returns early.
    m_widgets.emplace_back(view);
    SnapshotSupport::showWhite(view, 1032, 700);
    return view;
}

QList<QPair<QString, TstAppScreensSnapshot::Maker>> TstAppScreensSnapshot::cases()
{
    QList<QPair<QString, Maker>> list;
    const auto monitorPorts = [] {
        MonitorTabView::Ports ports;
        ports.scan = [] { return processes(); };
        ports.terminate = [](const ProcessPortItem& item) {
        // pid 2877 (node) reports a failed kill, so a kill that includes it shows a partial
        // result.
        const qint32 pid = item.pid; return pid != 2877; };
        return ports;
    };
    list.append({QStringLiteral("processes-list"), [monitorPorts](TstAppScreensSnapshot& t) -> QWidget* {
                     auto* view = t.show(new MonitorTabView(monitorPorts()));
                     settle(view);
                     // Ticks rows 0 and 3 so the picture shows ticked and unticked rows side by
                     // side.
                     view->model().toggle(0);
                     view->model().toggle(3);
                     return view;
                 }});
    list.append({QStringLiteral("processes-by-name-after-kill"), [monitorPorts](TstAppScreensSnapshot& t) -> QWidget* {
                     auto* view = t.show(new MonitorTabView(monitorPorts()));
                     settle(view);
                     view->setSortKey(MonitorTabView::SortKey::name);
                     // After sorting by name, this ticks the row that now holds the model's first
                     // id. The loop below adds node (2877, whose kill fails) and sleep (5012).
                     view->model().toggle(view->model().rowOf(view->model().idAt(0)));
                     for (int row = 0; row < view->shownItems().size(); ++row) {
                         if (view->shownItems().at(row).pid == 2877 || view->shownItems().at(row).pid == 5012)
                             view->model().toggle(row);
                     }
                     // killSelected raises the confirmation and performKill carries it out without
                     // a click. The settle that follows waits out the rescan after the kill.
                     view->killSelected();
                     view->performKill();
                     settle(view);
                     return view;
                 }});
    list.append({QStringLiteral("processes-confirm"), [monitorPorts](TstAppScreensSnapshot& t) -> QWidget* {
                     auto* view = t.show(new MonitorTabView(monitorPorts()));
                     settle(view);
                     // Ticks the first four rows and stops at the confirmation, so the confirm
                     // panel is what gets pictured.
                     for (int row = 0; row < 4; ++row)
                         view->model().toggle(row);
                     view->killSelected();
                     return view;
                 }});
    list.append({QStringLiteral("processes-detail-sheet"), [monitorPorts](TstAppScreensSnapshot& t) -> QWidget* {
                     auto* view = t.show(new MonitorTabView(monitorPorts()));
                     settle(view);
                     // The second shown item is the python3 process with three ports and the long
                     // command line. The sheet is returned as its own window and pictured in place
                     // of the view.
                     view->showDetail(view->shownItems().at(1));
                     QWidget* sheet = view->detailSheet();
                     (void)QTest::qWaitForWindowExposed(sheet);
                     return sheet;
                 }});
    list.append({QStringLiteral("processes-loading"), [](TstAppScreensSnapshot& t) -> QWidget* {
                     MonitorTabView::Ports ports;
                     // The scan blocks in heldUntilPictured, so the screen is still loading when
                     // it is shown. That is why this case has no settle call.
                     SnapshotSupport::holdScans() = true;
                     ports.scan = [] {
                         SnapshotSupport::heldUntilPictured();
                         return MonitorScanResult();
                     };
                     return t.show(new MonitorTabView(ports));
                 }});
    list.append({QStringLiteral("processes-empty"), [](TstAppScreensSnapshot& t) -> QWidget* {
                     MonitorTabView::Ports ports;
                     ports.scan = [] { return MonitorScanResult(); };
                     auto* view = t.show(new MonitorTabView(ports));
                     settle(view);
                     return view;
                 }});
    list.append({QStringLiteral("running-apps-list"), [](TstAppScreensSnapshot& t) -> QWidget* {
                     AppUsageTabView::Ports ports;
                     // The path is copied out of t so that the scan lambda captures only a string.
                     const QString icon = t.m_icon;
                     ports.scan = [icon] { return runningApps(icon); };
                     auto* view = t.show(new AppUsageTabView(ports));
                     settle(view);
                     view->model().toggle(0);
                     view->model().toggle(1);
                     return view;
                 }});
    list.append({QStringLiteral("running-apps-confirm"), [](TstAppScreensSnapshot& t) -> QWidget* {
                     AppUsageTabView::Ports ports;
                     const QString icon = t.m_icon;
                     ports.scan = [icon] { return runningApps(icon); };
                     auto* view = t.show(new AppUsageTabView(ports));
                     settle(view);
                     view->model().toggleAll();
                     view->killSelected();
                     return view;
                 }});
    list.append({QStringLiteral("running-apps-ended"), [](TstAppScreensSnapshot& t) -> QWidget* {
                     AppUsageTabView::Ports ports;
                     const QString icon = t.m_icon;
                     ports.scan = [icon] { return runningApps(icon); };
                     // The app with pid 2310 refuses to end, and settle does nothing, so the
                     // result message comes straight after the kill.
                     ports.terminate = [](const RunningAppItem& item) { return item.pid != 2310; };
                     ports.settle = [] {};
                     auto* view = t.show(new AppUsageTabView(ports));
                     settle(view);
                     view->model().toggleAll();
                     view->killSelected();
                     view->performKill();
                     if (!SweepTest::waitFor([view] { return view->bar().has_value() && !view->isLoading(); }))
                         return nullptr;
                     return view;
                 }});
    // While the ending runs (its settle still waits): the screen says so,
    // its end button is off and shows no ticks.
    list.append({QStringLiteral("running-apps-ending"), [](TstAppScreensSnapshot& t) -> QWidget* {
                     AppUsageTabView::Ports ports;
                     const QString icon = t.m_icon;
                     ports.scan = [icon] { return runningApps(icon); };
                     ports.terminate = [](const RunningAppItem&) { return true; };
                     // Settle sleeps 1.5 s, which leaves the view ending when performKill returns.
                     // If it has already finished, nullptr marks the case as failed.
                     ports.settle = [] { QThread::msleep(1500); };
                     auto* view = t.show(new AppUsageTabView(ports));
                     settle(view);
                     view->model().toggleAll();
                     view->killSelected();
                     view->performKill();
                     return view->isEnding() ? view : nullptr;
                 }});
    list.append({QStringLiteral("running-apps-empty"), [](TstAppScreensSnapshot& t) -> QWidget* {
                     AppUsageTabView::Ports ports;
                     ports.scan = [] { return AppUsageScanResult(); };
                     auto* view = t.show(new AppUsageTabView(ports));
                     settle(view);
                     return view;
                 }});
    const auto installedPorts = [] {
        InstalledAppsTabView::Ports ports;
        ports.scan = [](const Platform::ScanStop&) { return installedApps(); };
        ports.move = [](const QStringList& paths) {
            BatchMoveResult r;
            for (const QString& p : paths) {
                // Any path containing "Tool" fails with 0 bytes and a message; every other path
                // frees 100 MiB. For all thirteen apps that gives 5 moved (500 MiB) and 8 failed.
                const bool ok = !p.contains(QStringLiteral("Tool"));
                r.results << ReportItem(p, ok ? 100 * kMiB : 0, ok, ok ? std::nullopt : std::optional<QString>(QStringLiteral("程序正在运行且无法退出：") + p));
                r.freed += ok ? 100 * kMiB : 0;
            }
            return r;
        };
        // The disk and settings ports are inert so that no real disk state reaches the picture.
        ports.desktop.readDisk = [] { return DiskInfo::empty; };
        ports.desktop.openSettings = [] {};
        return ports;
    };
    const auto context = [] {
        return ScreenContext{.onReport = {}, .diskSnapshot = [] { return DiskInfo::empty; }, .onNavigate = {}, .diskInfo = {}};
    };
    list.append({QStringLiteral("installed-apps-list"), [installedPorts, context](TstAppScreensSnapshot& t) -> QWidget* {
                     auto* view = t.show(new InstalledAppsTabView(context(), installedPorts()));
                     settle(view);
                     view->model().toggle(1);
                     view->model().toggle(2);
                     return view;
                 }});
    list.append({QStringLiteral("installed-apps-confirm"), [installedPorts, context](TstAppScreensSnapshot& t) -> QWidget* {
                     auto* view = t.show(new InstalledAppsTabView(context(), installedPorts()));
                     settle(view);
                     view->model().toggleAll();
                     view->requestMove();
                     return view;
                 }});
    list.append({QStringLiteral("installed-apps-moved"), [installedPorts, context](TstAppScreensSnapshot& t) -> QWidget* {
                     auto ports = installedPorts();
                     ports.scan = [](const Platform::ScanStop&) {
                         QList<InstalledApp> items = installedApps().items;
                         // Index 4 (Calculator) is removed before index 0 (Xcode), so the first
                         // removal does not shift the second. That leaves eleven apps: Krita,
                         // Slack, 微信 and eight Tools. Moving them all gives 3 successes, 300 MiB
                         // freed and 8 failures.
                         items.removeAt(4);
                         items.removeAt(0);
                         for (InstalledApp& a : items)
                             a.isRunning = false;
                         return installedResult(items);
                     };
                     auto* view = t.show(new InstalledAppsTabView(context(), ports));
                     settle(view);
                     view->model().toggleAll();
                     view->performMoveToTrash();
                     if (!SweepTest::waitFor([view] { return view->bar().has_value() && !view->isLoading(); }))
                         return nullptr;
                     return view;
                 }});
    list.append({QStringLiteral("installed-apps-permission"), [installedPorts, context](TstAppScreensSnapshot& t) -> QWidget* {
                     auto ports = installedPorts();
                     // An empty item list, built with 1 as installedResult's second argument.
                     ports.scan = [](const Platform::ScanStop&) { return installedResult({}, 1); };
                     auto* view = t.show(new InstalledAppsTabView(context(), ports));
                     settle(view);
                     return view;
                 }});
    return list;
}

void TstAppScreensSnapshot::initTestCase()
{
    m_home = std::make_unique<FixtureHome>();
    QVERIFY(m_home->isValid());
    // The pictures depend on the CJK font, so the whole test fails when the font is missing rather
    // than rendering fallback glyphs.
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")));
    QApplication::setFont(ThemeFont::body(13));
    Theme::initResources();
    // An application icon as an image file (what a desktop entry may name).
    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xff, 0x7a, 0x3d));
    p.setPen(Qt::NoPen);
    p.drawEllipse(4, 4, 56, 56);
    p.setBrush(QColor(0x20, 0x40, 0xa0));
    p.drawEllipse(20, 20, 24, 24);
    p.end();
    m_icon = m_home->filePath(QStringLiteral("firefox.png"));
    QVERIFY(icon.save(m_icon));
}

void TstAppScreensSnapshot::cleanupTestCase()
{
    // Widgets are destroyed first, pending events are delivered, and only then is the fixture home
    // removed, so no view outlives the files it may refer to.
    m_widgets.clear();
    QApplication::processEvents();
    m_home.reset();
}

void TstAppScreensSnapshot::snapshots_data()
{
    // One data row per case, carrying its index into cases().
    SnapshotSupport::addCaseRows(cases());
}

void TstAppScreensSnapshot::snapshots()
{
    QFETCH(int, index);
    SnapshotSupport::renderCase(*this, cases(), index);
}

QTEST_MAIN(TstAppScreensSnapshot)
#include "tst_app_screens_snapshot.moc"
