// Pictures of the one-click, deep clean and privacy screens with fixture
// results, rendered offscreen with the CJK font into
// ${SWEEP_BUILD_DIR}/snapshots/screens/, failing when one comes out blank.
// Look at them after a change.

#include "app/components/Theme.h"
#include "screens/sweep/DeepCleanTabView.h"
#include "screens/sweep/OneClickRows.h"
#include "screens/sweep/OneClickScanTabView.h"
#include "screens/sweep/PrivacyTabView.h"
#include "snapshot_support.h"
#include "support/FixtureHome.h"
#include "sweep_fixtures.h"
#include "support/Settle.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

using namespace Sweep;

namespace {

OneClickPorts oneClickPorts(std::function<OneClickScanResult()> make)
{
    OneClickPorts ports;
    // The maker is captured by value, so the scan port still holds it after oneClickPorts returns.
    // The stop token is ignored, so a scan always runs to make()'s result.
    ports.scan = [make](const OneClickPorts::Progress& progress, const Platform::ScanStop&) {
        // Exactly one progress step (fraction 0.05, cache stage) is reported before the result is
        // returned. This happens on every scan.
        progress(0.05, OneClickStage::cache);
        return make();
    };
    // Every path is reported as cleaned at 1000 bytes. Nothing on disk is touched.
    ports.cleanCaches = [](const QStringList& paths) {
        BatchMoveResult r;
        for (const QString& p : paths)
            r.results << ReportItem(p, 1000, true, std::nullopt);
        // freed agrees with the per-line sizes. For example, three paths give 3 × 1000 = 3000.
        r.freed = 1000 * paths.size();
        return r;
    };
    // Every process end answers false. The outcome pictured after killProcesses is therefore built
    // from refusals only.
    ports.endProcess = [](const ProcessPortItem&) { return false; };
    ports.disableAutostart = [](const AutostartItem& item) { return AutostartActionResult(true, item.name); };
    // Both autostart actions share one lambda. Each returns a result carrying true and the item's
    // name.
    ports.removeAutostart = ports.disableAutostart;
    return ports;
}

// Desktop actions that do nothing. readDisk answers DiskInfo::empty, so no real disk figures reach
// a picture.
DesktopPorts quietDesktop()
{
    DesktopPorts d;
    d.readDisk = [] { return DiskInfo::empty; };
    d.reveal = [](const QString&) {};
    d.copy = [](const QString&) {};
    d.openSettings = [] {};
    d.preview = [](const std::optional<QUrl>&) {};
    return d;
}

// The cache and residual scans call the given makers on each scan. Both move ports return an empty
// BatchMoveResult. The three white-list ports all work on the one shared list.
DeepCleanTabView::Ports deepPorts(std::function<CacheScanResult()> cache, std::function<ResidualScanResult()> residual,
                                  std::shared_ptr<QStringList> whiteList)
{
    DeepCleanTabView::Ports ports;
    ports.cache.scan = [cache](const Platform::ScanStop&) { return cache(); };
    ports.cache.move = [](const QStringList&) { return BatchMoveResult{}; };
    ports.cache.desktop = quietDesktop();
    ports.residual.scan = [residual](const Platform::ScanStop&) { return residual(); };
    ports.residual.move = [](const QStringList&) { return BatchMoveResult{}; };
    ports.residual.desktop = quietDesktop();
    // Each white-list lambda holds the shared_ptr. The list therefore outlives deepPorts, and an
    // add is seen by the next list call.
    ports.whiteList.list = [whiteList] { return *whiteList; };
    // add stores the trimmed text, while remove drops every entry equal to the text as given. A
    // path added with surrounding spaces is removed by its trimmed form.
    ports.whiteList.add = [whiteList](const QString& p) { whiteList->append(p.trimmed()); };
    ports.whiteList.remove = [whiteList](const QString& p) { whiteList->removeAll(p); };
    return ports;
}

// move reports every given path as succeeded, with no failures. For example, three paths give ok =
// 3 and fail = 0.
PrivacyPorts privacyPorts(std::function<PrivacyScanResult()> make)
{
    PrivacyPorts ports;
    ports.scan = [make](const Platform::ScanStop&) { return make(); };
    ports.move = [](const QStringList& paths) { return PrivacyService::MoveResult{.ok = static_cast<int>(paths.size()), .fail = 0, .failures = {}}; };
    ports.desktop = quietDesktop();
    return ports;
}

} // namespace

class TstSweepScreensSnapshot : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void snapshots_data();
    void snapshots();

private:
    using Maker = std::function<QWidget*(TstSweepScreensSnapshot&)>;
    // cases() is called afresh by both snapshots_data and snapshots. The row index picks the case,
    // so the list must come out in the same order on every call.
    static QList<QPair<QString, Maker>> cases();
    QWidget* place(QWidget* view);

    // Created in initTestCase and dropped in cleanupTestCase, only after the windows in m_widgets
    // are gone.
    std::unique_ptr<FixtureHome> m_home;
    // Owns every window that place() creates. The views inside them are destroyed with their
    // windows.
    std::vector<std::unique_ptr<QWidget>> m_widgets;
};

// Puts the view in a new margin-less window, shows it white at 1032×760 and returns the view
// itself, so makers can keep using it. The window's ownership stays in m_widgets.
QWidget* TstSweepScreensSnapshot::place(QWidget* view)
{
    // In a window of its own, as the main view holds a screen.
    auto* window = new QWidget;
    m_widgets.emplace_back(window);
    // Adding the view to a layout on the window reparents it to the window. Destroying the window
    // in cleanupTestCase then takes the view with it.
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    SnapshotSupport::showWhite(window, 1032, 760);
    return view;
}

QList<QPair<QString, TstSweepScreensSnapshot::Maker>> TstSweepScreensSnapshot::cases()
{
    using namespace SweepFixtures;
    QList<QPair<QString, Maker>> list;
    // Shared start for several one-click cases: the fixture scan result is shown before any
    // ticking. The wait's outcome is discarded, so the case still returns the view if the wait
    // times out.
    const auto oneClickDone = [](TstSweepScreensSnapshot& t) {
        auto* view = new OneClickScanTabView({}, oneClickPorts([] { return oneClick(); }));
        t.place(view);
        (void)SweepTest::waitFor([view] { return view->result().has_value(); });
        return view;
    };
    list.append({QStringLiteral("one-click-result"), [oneClickDone](TstSweepScreensSnapshot& t) -> QWidget* {
                     auto* view = oneClickDone(t);
                     // The first cache item and the first autostart item are toggled, so the
                     // oneClick fixture needs at least one of each. All processes are selected
                     // between them.
                     view->toggleCache(view->result()->cache.items.at(0));
                     view->selectAllProcesses();
                     view->toggleAutostart(view->result()->autostart.items.at(0));
                     return view;
                 }});
    list.append({QStringLiteral("one-click-first-scan"), [](TstSweepScreensSnapshot& t) -> QWidget* {
                     // The scan is held until the picture is taken.
                     SnapshotSupport::holdScans() = true;
                     // The scan blocks inside the port on heldUntilPictured. The view stays in its
                     // scanning state until the picture has been taken.
                     auto* view = new OneClickScanTabView({}, oneClickPorts([] {
                                                              SnapshotSupport::heldUntilPictured();
                                                              return oneClick();
                                                          }));
                     t.place(view);
                     // A case returns null when the view never reports scanning or its window's
                     // layout does not settle.
                     if (!SweepTest::waitFor([view] { return view->isScanning(); }) || !SweepTest::settleLayout(view->window()))
                         return nullptr;
                     return view;
                 }});
    list.append({QStringLiteral("one-click-confirm"), [oneClickDone](TstSweepScreensSnapshot& t) -> QWidget* {
                     auto* view = oneClickDone(t);
                     view->selectAllCache();
                     // request is used here, where one-click-outcome calls execute instead. The
                     // case named for the confirmation is pictured after a cleanCache request over
                     // all cache items.
                     view->request(OneClickScanTabView::PendingAction::cleanCache);
                     return view;
                 }});
    list.append({QStringLiteral("one-click-outcome"), [oneClickDone](TstSweepScreensSnapshot& t) -> QWidget* {
                     auto* view = oneClickDone(t);
                     view->selectAllProcesses();
                     // execute runs the kill against the ports' endProcess, which answers false
                     // for each process. The bar waited on below shows that outcome.
                     view->execute(OneClickScanTabView::PendingAction::killProcesses);
                     (void)SweepTest::waitFor([view] { return view->bar().has_value(); });
                     return view;
                 }});
    list.append({QStringLiteral("one-click-empty"), [](TstSweepScreensSnapshot& t) -> QWidget* {
                     auto* view = new OneClickScanTabView({}, oneClickPorts([] {
                                                              // The cache part has no items, the process list is
                                                              // empty and the autostart part is built from an
                                                              // empty list. This is the all-empty result this case
                                                              // pictures.
                                                              CacheScanResult denied{0, 0, 0, true, 1, {}};
                                                              return OneClickScanResult{denied, {}, AutostartScanResult({}, true), 0.1, 0.2, 0.1, 0.4,
                                                                                        QDateTime::currentDateTime()};
                                                          }));
                     t.place(view);
                     (void)SweepTest::waitFor([view] { return view->result().has_value(); });
                     return view;
                 }});
    // Builds a deep-clean view with its own copy of the given white list and places it. It does
    // not wait for any scan.
    const auto deep = [](TstSweepScreensSnapshot& t, std::function<CacheScanResult()> cache, std::function<ResidualScanResult()> residual,
                         QStringList white) {
        auto* view = new DeepCleanTabView({}, deepPorts(std::move(cache), std::move(residual), std::make_shared<QStringList>(white)));
        t.place(view);
        return view;
    };
    // Waits until the pane, which must be a ScreenFrame, has left its loading content. Waits that
    // time out are ignored like the others.
    const auto settled = [](QWidget* pane) {
        auto* frame = qobject_cast<ScreenFrame*>(pane);
        (void)SweepTest::waitFor([frame] { return frame->content() != ScreenFrame::Content::loading; });
    };
    list.append({QStringLiteral("deep-clean-cache"), [deep, settled](TstSweepScreensSnapshot& t) -> QWidget* {
                     auto* view = deep(t, [] { return caches(); }, [] { return residuals(); }, {});
                     settled(view->pane());
                     auto* pane = qobject_cast<CachePane*>(view->pane());
                     // Ticks rows 0 and 2, so the caches fixture must list at least three items.
                     pane->model().toggle(0);
                     pane->model().toggle(2);
                     return view;
                 }});
    list.append({QStringLiteral("deep-clean-cache-kept"), [deep, settled](TstSweepScreensSnapshot& t) -> QWidget* {
                     auto* view = deep(t, [] { return cachesKeptForEachReason(); }, [] { return residuals(); }, {});
                     settled(view->pane());
                     auto* pane = qobject_cast<CachePane*>(view->pane());
                     const QList<CacheItem>& items = pane->result()->items;
                     // The row index passed to toggle is the item's position in the result, which
                     // relies on the model's rows following the result's order.
                     const auto music = std::find_if(items.cbegin(), items.cend(), [](const CacheItem& item) {
                         return item.name == QStringLiteral("音乐");
                     });
                     pane->model().toggle(int(music - items.cbegin())); // refused, the bar says why
                     // The last rows: the kept ones and the folder that cannot be read.
                     pane->listPanel()->view()->scrollToBottom();
                     return view;
                 }});
    list.append({QStringLiteral("deep-clean-leftovers-kept"), [deep, settled](TstSweepScreensSnapshot& t) -> QWidget* {
                     auto* view = deep(t, [] { return caches(); }, [] { return residualsWithUnreadable(); }, {});
                     // The sub-tab is switched before settled, so the wait applies to the residual
                     // pane rather than the cache pane.
                     view->setSubTab(DeepCleanTabView::SubTab::residual);
                     settled(view->pane());
                     qobject_cast<ResidualPane*>(view->pane())->tickSuspects();
                     return view;
                 }});
    list.append({QStringLiteral("deep-clean-cache-confirm"), [deep, settled](TstSweepScreensSnapshot& t) -> QWidget* {
                     auto* view = deep(t, [] { return caches(); }, [] { return residuals(); }, {});
                     settled(view->pane());
                     auto* pane = qobject_cast<CachePane*>(view->pane());
                     // Everything is ticked before requestMove. The picture is of the step
                     // requested over the whole list.
                     pane->model().toggleAll();
                     pane->requestMove();
                     return view;
                 }});
    list.append({QStringLiteral("deep-clean-cache-permission"), [deep, settled](TstSweepScreensSnapshot& t) -> QWidget* {
                     // The cache scan returns a result with no items and the same fields as the
                     // one-click empty case.
                     auto* view = deep(t, [] { return CacheScanResult{0, 0, 0, true, 1, {}}; }, [] { return residuals(); }, {});
                     settled(view->pane());
                     return view;
                 }});
    list.append({QStringLiteral("deep-clean-leftovers"), [deep, settled](TstSweepScreensSnapshot& t) -> QWidget* {
                     auto* view = deep(t, [] { return caches(); }, [] { return residuals(12); }, {});
                     view->setSubTab(DeepCleanTabView::SubTab::residual);
                     settled(view->pane());
                     qobject_cast<ResidualPane*>(view->pane())->tickSuspects();
                     return view;
                 }});
    list.append({QStringLiteral("deep-clean-leftovers-empty"), [deep, settled](TstSweepScreensSnapshot& t) -> QWidget* {
                     auto* view = deep(t, [] { return caches(); }, [] { return ResidualScanResult(); }, {});
                     view->setSubTab(DeepCleanTabView::SubTab::residual);
                     settled(view->pane());
                     return view;
                 }});
    list.append({QStringLiteral("deep-clean-whitelist"), [deep](TstSweepScreensSnapshot& t) -> QWidget* {
                     // The second entry is far longer than the pane is wide, so the picture shows
                     // how an overlong path is laid out.
                     auto* view = deep(t, [] { return caches(); }, [] { return residuals(); },
                                       {QStringLiteral("~/Library/Application Support/MyApp"),
                                        QStringLiteral("/home/demo/.cache/a/really/long/path/that/keeps/going/and/going/until/it/no/longer/fits/"
                                                       "on/one/line/of/the/pane/even/on/a/wide/window/really/final-folder")});
                     view->setSubTab(DeepCleanTabView::SubTab::whiteList);
                     // Text typed into the input is not passed to add, so the white list still
                     // holds only the two entries.
                     qobject_cast<WhiteListPane*>(view->pane())->input()->setText(QStringLiteral("~/Projects/keep"));
                     return view;
                 }});
    list.append({QStringLiteral("deep-clean-whitelist-reading"), [](TstSweepScreensSnapshot& t) -> QWidget* {
                     // The settings are not read yet.
                     DeepCleanTabView::Ports ports = deepPorts([] { return caches(); }, [] { return residuals(); },
                                                               std::make_shared<QStringList>());
                     // Both ports are replaced after deepPorts, so the shared list handed to it is
                     // never read. list answers an empty optional.
                     ports.whiteList.list = [] { return std::optional<QStringList>(); };
                     ports.whiteList.trouble = [] { return std::optional<QString>(); };
                     auto* view = new DeepCleanTabView({}, ports);
                     t.place(view);
                     view->setSubTab(DeepCleanTabView::SubTab::whiteList);
                     return view;
                 }});
    list.append({QStringLiteral("deep-clean-whitelist-empty"), [deep](TstSweepScreensSnapshot& t) -> QWidget* {
                     auto* view = deep(t, [] { return caches(); }, [] { return residuals(); }, {});
                     view->setSubTab(DeepCleanTabView::SubTab::whiteList);
                     return view;
                 }});
    list.append({QStringLiteral("privacy-list"), [settled](TstSweepScreensSnapshot& t) -> QWidget* {
                     auto* view = new PrivacyTabView({}, privacyPorts([] { return privacy(); }));
                     t.place(view);
                     // PrivacyTabView is passed to settled directly, so it must be a ScreenFrame
                     // itself.
                     settled(view);
                     view->model().toggle(0);
                     return view;
                 }});
    list.append({QStringLiteral("privacy-confirm"), [settled](TstSweepScreensSnapshot& t) -> QWidget* {
                     auto* view = new PrivacyTabView({}, privacyPorts([] { return privacy(); }));
                     t.place(view);
                     settled(view);
                     view->model().toggle(0);
                     // Rows 0 and 2 are ticked before requestClean, so the privacy fixture needs
                     // at least three rows.
                     view->model().toggle(2);
                     view->requestClean();
                     // The overlay lays itself out over the window on the next turn.
                     QApplication::processEvents();
                     return view;
                 }});
    list.append({QStringLiteral("privacy-empty"), [settled](TstSweepScreensSnapshot& t) -> QWidget* {
                     auto* view = new PrivacyTabView({}, privacyPorts([] { return PrivacyScanResult(); }));
                     t.place(view);
                     settled(view);
                     return view;
                 }});
    return list;
}

// Fails the whole test case when the fixture home cannot be made or the CJK font is not installed.
// The font is set as the application font before any widget exists.
void TstSweepScreensSnapshot::initTestCase()
{
    m_home = std::make_unique<FixtureHome>();
    QVERIFY(m_home->isValid());
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")));
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    Theme::initResources();
}

void TstSweepScreensSnapshot::cleanupTestCase()
{
    // Windows go first, and then queued events run, so deferred deletions finish before the
    // fixture home is removed.
    m_widgets.clear();
    QApplication::processEvents();
    m_home.reset();
}

void TstSweepScreensSnapshot::snapshots_data()
{
    // Each row carries an int index into cases(), which snapshots fetches below.
    SnapshotSupport::addCaseRows(cases());
}

void TstSweepScreensSnapshot::snapshots()
{
    QFETCH(int, index);
    // Stays null unless renderCase sets it. In that case no window is hidden.
    QWidget* widget = nullptr;
    SnapshotSupport::renderCase(*this, cases(), index, &widget);
    // The next picture starts on a window of its own.
    if (widget)
        widget->window()->hide();
}

QTEST_MAIN(TstSweepScreensSnapshot)
#include "tst_sweep_screens_snapshot.moc"
