// Renders the window and the shared panels offscreen, with the CJK font,
// into PNG files under ${SWEEP_BUILD_DIR}/snapshots/, and fails when one
// comes out blank. Each screen of the window adds its own row to cases().

#include "app/ContentView.h"
#include "app/ReportView.h"
#include "app/SweepbarrowApp.h"
#include "app/VoiceBar.h"
#include "app/components/ConfirmPanel.h"
#include "app/components/PreviewPanel.h"
#include "support/PdfFixtures.h"
#include "app/components/Theme.h"
#include "fixture_app.h"
#include "layout_fixtures.h"
#include "screens/apps/DetailSheet.h"
#include "screens/sweep/OneClickScanTabView.h"
#include "screens/sweep/OneClickSections.h"
#include "support/FixtureHome.h"
#include "support/Settle.h"
#include "snapshot_util.h"

#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>

using namespace Sweep;

namespace {

// Binary gibibyte (1,073,741,824 bytes), used for the disk figures and the trash item sizes below.
const qint64 kGiB = 1024LL * 1024 * 1024;

// Builds a move-to-trash report for the report screens. It has a CJK file name, a very deep path,
// an entry whose path holds angle-bracket markup and a reason text, a zero-size entry with no
// reason, and eight similar image rows that make the list long.
CleanupReport sampleReport()
{
    const qint64 mib = 1024 * 1024;
    QList<ReportItem> results;
    results << ReportItem(QStringLiteral("/Users/demo/Movies/家庭录像 2019-08 海边.mov"), 3200 * mib, true, std::nullopt);
    results << ReportItem(QStringLiteral("/Users/demo/Downloads/Xcode_15.2.xip"), 7100 * mib, true, std::nullopt);
    results << ReportItem(QStringLiteral("/Users/demo/Library/Containers/com.example.editor/Data/Library/Application "
                                         "Support/Backups/very/deep/folder/structure/archive-2023-12-31.tar.gz"),
                          420 * mib, true, std::nullopt);
    results << ReportItem(QStringLiteral("/Users/demo/Documents/<b>not bold</b>.pdf"), 0, false,
                          QStringLiteral("路径受保护，已跳过"));
    results << ReportItem(QStringLiteral("/Users/demo/Desktop/locked.dmg"), 0, false, std::nullopt);
    // Eight items named IMG_4100 to IMG_4107, each 3 MiB plus i × 1000 bytes, so no two sizes are
    // equal.
    for (int i = 0; i < 8; ++i)
        results << ReportItem(QStringLiteral("/Users/demo/Pictures/导出/IMG_%1.HEIC").arg(4100 + i), 3 * mib + i * 1000,
                              true, std::nullopt);
    // The freed total is the sum of every item's size, including the two zero-size entries. That
    // comes to 3200 + 7100 + 420 MiB plus the eight images.
    qint64 freed = 0;
    for (const ReportItem& r : results)
        freed += r.size;
    // The before and after disk readings share the 994 GiB figure: 812 + 182 and 801 + 193 both
    // add up to 994.
    return CleanupReport(ReportActionType::moveToTrash, freed, results, {},
                         DiskInfo(994 * kGiB, 812 * kGiB, 182 * kGiB), DiskInfo(994 * kGiB, 801 * kGiB, 193 * kGiB));
}

// Share of pixels that differ from the most common colour, and how many
// colours there are.
struct Ink {
    // Fraction of pixels not in the most frequent colour: 0 for a flat image, near 1 for a busy
    // one.
    double share = 0;
    // Number of distinct ARGB values found in the image.
    int colours = 0;
};

// Counts every pixel's colour in a hash and takes the largest count as the background. For a 100 ×
// 100 image with 9,900 background pixels, share is 1 − 9900/10000 = 0.01.
Ink inkOf(const QImage& image)
{
    QHash<QRgb, int> counts;
    // The conversion lets each scan line be read as QRgb values, whatever format grab() produced.
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            ++counts[line[x]];
    }
    int top = 0;
    for (int c : counts)
        top = std::max(top, c);
    // Computed as a double so that top / total is a real division, not integer division.
    const double total = double(img.width()) * img.height();
    // A zero-sized image gives share 0 instead of dividing by zero, so it fails the blank check.
    return {total > 0 ? 1.0 - top / total : 0.0, int(counts.size())};
}

} // namespace

// Data-driven snapshot test. snapshots_data names one row per entry of cases(), and snapshots()
// rebuilds the same list, runs that row's maker and saves and checks the picture. One fixture home
// and one app serve every row, so each maker must put the shared window into the state it needs.
class TstSnapshot : public QObject {
    Q_OBJECT

public:
    // One picture: the widget to render (already shown and laid out), made
    // by the test for this row.
    using Maker = std::function<QWidget*(TstSnapshot&)>;

private slots:
    // Creates the fixture home and app and requires the CJK font to be installed and selected.
    void initTestCase();
    // Tears down in reverse order of creation.
    void cleanupTestCase();
    // Adds one row per case, carrying only its index into cases().
    void snapshots_data();
    // Runs one case, grabs it, writes the PNG and fails when the image looks blank.
    void snapshots();

private:
    // The main window on a mode, after the first disk reading arrived.
    QWidget* mainWindowOn(ScanMode mode);
    // Takes ownership of a top-level widget made by a maker and returns it. The widget lives until
    // cleanupTestCase, so it still exists when snapshots() grabs it.
    QWidget* keep(QWidget* widget);
    // Static and rebuilt on every call, so its order must stay the same each time; the indices
    // given out in snapshots_data rely on that.
    static QList<QPair<QString, Maker>> cases();

    // Temporary home directory that the fixture files are written into.
    std::unique_ptr<FixtureHome> m_home;
    // The running application whose main window most cases picture.
    std::unique_ptr<SweepbarrowApp> m_app;
    // Standalone widgets kept alive between a maker and the grab. They are cleared before the app
    // stops.
    std::vector<std::unique_ptr<QWidget>> m_widgets;
};

// Lambdas capture only plain values such as mode, width or flags, because the list is rebuilt for
// every row.
QList<QPair<QString, TstSnapshot::Maker>> TstSnapshot::cases()
{
    QList<QPair<QString, Maker>> list;
    list.append({QStringLiteral("main-home"), [](TstSnapshot& t) { return t.mainWindowOn(ScanMode::home); }});
    // Same window at 860 × 640. processEvents lets the resize reach the layouts before the picture
    // is taken.
    list.append({QStringLiteral("main-home-narrow"), [](TstSnapshot& t) {
                     QWidget* w = t.mainWindowOn(ScanMode::home);
                     w->resize(860, 640);
                     QApplication::processEvents();
                     return w;
                 }});
    // The one-click screen with a finished scan of the fixture home, at the
    // opening size and at the smallest window (top, and scrolled to the end).
    for (const int shape : {0, 1, 2}) {
        // Shape 0 is the opening size, shape 1 is 860 × 640, and shape 2 is 860 × 640 scrolled to
        // the bottom.
        const bool narrow = shape > 0;
        const QString name = shape == 0 ? QStringLiteral("main-one-click")
                             : shape == 1 ? QStringLiteral("main-one-click-narrow")
                                          : QStringLiteral("main-one-click-narrow-end");
        list.append({name, [narrow, shape](TstSnapshot& t) -> QWidget* {
                         // Four 40,000-byte cache files and an autostart entry are written before
                         // the mode is opened, so the scan that follows finds them.
                         for (const char* name : {"pip/wheels/a.whl", "thumbnails/large/1.png", "fontconfig/x.cache-8", "mesa_shader_cache/index"})
                             t.m_home->makeFileWithContent(QStringLiteral(".cache/") + QString::fromLatin1(name), QByteArray(40000, 'x'));
                         t.m_home->makeFileWithContent(QStringLiteral(".config/autostart/notes.desktop"),
                                                       "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes --tray\n");
                         QWidget* w = t.mainWindowOn(ScanMode::oneClick);
                         if (narrow)
                             w->resize(860, 640);
                         // qobject_cast yields null when the current screen is not the one-click
                         // view, and the row then returns nullptr so snapshots() fails.
                         auto* screen = qobject_cast<OneClickScanTabView*>(t.m_app->window()->contentView()->screenHost()->currentScreen());
                         // A picture of a scan still running is no picture of it.
                         if (!screen || !SweepTest::waitFor([screen] { return screen->result().has_value() && !screen->isScanning(); }))
                             return nullptr;
                         // Selection is made only after the scan has finished, once the result
                         // exists.
                         screen->selectAllCache();
                         if (!SweepTest::settleLayout(w))
                             return nullptr;
                         // Only the scroll area whose content contains the results widget is
                         // moved, set to its scroll bar maximum.
                         if (shape == 2) {
                             for (QScrollArea* scroll : screen->findChildren<QScrollArea*>()) {
                                 if (scroll->widget() && scroll->widget()->isAncestorOf(screen->results()))
                                     scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                             }
                             QApplication::processEvents();
                         }
                         return w;
                     }});
    }
    // The report is shown over the home mode. mainWindowOn closes any open report first, so later
    // rows do not inherit it.
    list.append({QStringLiteral("main-report"), [](TstSnapshot& t) {
                     QWidget* w = t.mainWindowOn(ScanMode::home);
                     t.m_app->window()->contentView()->showReport(sampleReport());
                     QApplication::processEvents();
                     return w;
                 }});
    // A 128-pixel icon centred in a 160 × 160 label, which leaves a margin around it.
    list.append({QStringLiteral("app-icon"), [](TstSnapshot& t) {
                     auto* label = new QLabel();
                     label->setPixmap(Theme::appIcon().pixmap(128, 128));
                     label->setFixedSize(160, 160);
                     label->setAlignment(Qt::AlignCenter);
                     t.keep(label)->show();
                     return label;
                 }});
    list.append({QStringLiteral("report-view"), [](TstSnapshot& t) {
                     // The empty lambda is passed as the report view's callback.
                     auto* view = new ReportView(sampleReport(), [] {});
                     t.keep(view)->show();
                     return view;
                 }});
    // Downloads is created first in the fixture home, so this row pictures the state after a save
    // attempt with that folder present.
    list.append({QStringLiteral("report-view-saved"), [](TstSnapshot& t) {
                     QDir(t.m_home->path()).mkpath(QStringLiteral("Downloads"));
                     auto* view = new ReportView(sampleReport(), [] {});
                     t.keep(view)->show();
                     // The wait is capped at 10 s and its result ignored; the picture is taken in
                     // whatever state the view reached.
                     view->downloadMarkdown();
                     (void)QTest::qWaitFor([view] { return !view->saving(); }, 10000);
                     return view;
                 }});
    list.append({QStringLiteral("report-view-trash-failed-save"), [](TstSnapshot& t) {
                     // Downloads is removed so this save runs without that folder, unlike the row
                     // above.
                     QDir(t.m_home->filePath(QStringLiteral("Downloads"))).removeRecursively();
                     QList<TrashItem> items;
                     // Three trash items of 1, 2 and 3 GiB. Together they make the 6 GiB given as
                     // the report's freed total.
                     for (int i = 0; i < 3; ++i)
                         items << TrashItem(QStringLiteral("旧项目%1").arg(i), QStringLiteral("文件夹"), (i + 1) * kGiB,
                                            QStringLiteral("2024-03-0%1").arg(i + 1),
                                            QStringLiteral("/Users/demo/.Trash/旧项目%1").arg(i), true);
                     // Empty-trash report with no result items and empty disk readings.
                     const CleanupReport report(ReportActionType::emptyTrash, 6 * kGiB, {}, items, DiskInfo::empty,
                                                DiskInfo::empty);
                     auto* view = new ReportView(report, [] {});
                     t.keep(view)->show();
                     view->downloadMarkdown();
                     (void)QTest::qWaitFor([view] { return !view->saving(); }, 10000);
                     return view;
                 }});
    list.append({QStringLiteral("confirm-panel"), [](TstSnapshot& t) {
                     QList<ConfirmItem> items;
                     items << ConfirmItem{3200LL * 1024 * 1024, QStringLiteral("~/Movies/家庭录像 2019-08 海边.mov")};
                     items << ConfirmItem{7100LL * 1024 * 1024, QStringLiteral("~/Downloads/Xcode_15.2.xip")};
                     // The third item has size 0 and a long path.
                     items << ConfirmItem{0, QStringLiteral("~/Library/Containers/com.example.editor/Data/Library/"
                                                            "Application Support/Backups/archive-2023-12-31.tar.gz")};
                     auto* panel = new ConfirmPanel(
                         QStringLiteral("⚠ 最终确认"),
                         QStringLiteral("即将把 **3** 个文件移入回收站。\n可在回收站中恢复。"), items,
                         QStringLiteral("✔ 确认移入回收站（可恢复）"), true, [] {}, [] {});
                     // A grey host with a 40-pixel margin round the panel's size hint. For a 400 ×
                     // 300 hint, the host is 480 × 380 and the panel sits at (40, 40).
                     auto* host = new QWidget();
                     host->setAutoFillBackground(true);
                     QPalette p = host->palette();
                     p.setColor(QPalette::Window, QColor(0x8C, 0x8C, 0x8C));
                     host->setPalette(p);
                     // Parented before its geometry is set, so the coordinates are relative to the
                     // host. The panel is destroyed with the host that keep() owns.
                     panel->setParent(host);
                     const QSize size = panel->sizeHint();
                     host->resize(size.width() + 80, size.height() + 80);
                     panel->setGeometry(40, 40, size.width(), size.height());
                     t.keep(host)->show();
                     return host;
                 }});
    list.append({QStringLiteral("preview-text"), [](TstSnapshot& t) {
                     // A UTF-8 text file mixing CJK, Latin and a check mark.
                     const QString path = t.m_home->makeFileWithContent(
                         QStringLiteral("notes/清理记录.txt"),
                         QStringLiteral("第一行：缓存已清理\nsecond line: 1.2 GB freed\n第三行 ✓\n").toUtf8());
                     auto* panel = new PreviewPanel();
                     panel->showFile(QUrl::fromLocalFile(path));
                     // A preview still loading is no picture of it.
                     t.keep(panel);
                     if (!SweepTest::waitFor([panel] { return !panel->isLoading(); }))
                         return static_cast<QWidget*>(nullptr);
                     panel->show();
                     return static_cast<QWidget*>(panel);
                 }});
    list.append({QStringLiteral("preview-image"), [](TstSnapshot& t) {
                     // A 480 × 300 blue picture with a 200 × 120 orange rectangle, giving the
                     // preview two clear colours.
                     QImage image(480, 300, QImage::Format_RGB32);
                     image.fill(QColor(0x2E, 0x86, 0xDE));
                     QPainter painter(&image);
                     painter.fillRect(QRect(60, 60, 200, 120), QColor(0xFF, 0xB3, 0x5C));
                     // The painter is ended before the image is saved.
                     painter.end();
                     const QString path = t.m_home->filePath(QStringLiteral("photo.png"));
                     image.save(path);
                     auto* panel = new PreviewPanel();
                     panel->showFile(QUrl::fromLocalFile(path));
                     // A preview still loading is no picture of it.
                     t.keep(panel);
                     if (!SweepTest::waitFor([panel] { return !panel->isLoading(); }))
                         return static_cast<QWidget*>(nullptr);
                     panel->show();
                     return static_cast<QWidget*>(panel);
                 }});
    // A PDF whose page never finishes: its helper killed at the deadline,
    // the generic page with the reason.
    list.append({QStringLiteral("preview-pdf-refused"), [](TstSnapshot& t) {
                     // Built by PdfFixtures::deepPageTreePdf(1100).
                     const QString path = t.m_home->makeFileWithContent(QStringLiteral("合同扫描件.pdf"),
                                                                        PdfFixtures::deepPageTreePdf(1100));
                     auto* panel = new PreviewPanel();
                     panel->showFile(QUrl::fromLocalFile(path));
                     t.keep(panel);
                     if (!SweepTest::waitFor([panel] { return !panel->isLoading(); }))
                         return static_cast<QWidget*>(nullptr);
                     panel->show();
                     return static_cast<QWidget*>(panel);
                 }});
    // A PDF that needs a password: the generic page says so.
    list.append({QStringLiteral("preview-pdf-encrypted"), [](TstSnapshot& t) {
                     // Built by PdfFixtures::encryptedPdf().
                     const QString path = t.m_home->makeFileWithContent(QStringLiteral("工资单.pdf"),
                                                                        PdfFixtures::encryptedPdf());
                     auto* panel = new PreviewPanel();
                     panel->showFile(QUrl::fromLocalFile(path));
                     t.keep(panel);
                     if (!SweepTest::waitFor([panel] { return !panel->isLoading(); }))
                         return static_cast<QWidget*>(nullptr);
                     panel->show();
                     return static_cast<QWidget*>(panel);
                 }});
    // A white, a red and a brand-coloured button, the first one focused:
    // one ring, no second focus mark of the style inside it.
    list.append({QStringLiteral("focused-white-button"), [](TstSnapshot& t) -> QWidget* {
                     auto* row = new QWidget();
                     auto* layout = new QHBoxLayout(row);
                     auto* white = new QPushButton(QStringLiteral("关闭"));
                     Theme::styleButton(white, Theme::ButtonStyle::Bordered);
                     auto* red = new QPushButton(QStringLiteral("移入回收站（选中 2）"));
                     Theme::styleButton(red, Theme::ButtonStyle::Prominent, ThemeColors::danger());
                     auto* brand = new QPushButton(QStringLiteral("打开系统设置"));
                     Theme::styleButton(brand, Theme::ButtonStyle::Prominent);
                     // Added in the order white, red, brand, so the white button comes first in
                     // the layout.
                     for (QPushButton* b : {white, red, brand})
                         layout->addWidget(b);
                     // The row is wrapped by Snapshot::host with 420 as its second argument, and
                     // that wrapper is what is kept and pictured.
                     QWidget* w = Snapshot::host(row, 420);
                     t.keep(w);
                     // Turned off so that closing the window does not delete a widget that
                     // m_widgets still owns.
                     w->setAttribute(Qt::WA_DeleteOnClose, false);
                     // The window must be active for setFocus and the key click to move keyboard
                     // focus.
                     QApplication::setActiveWindow(w);
                     // Reached with Tab, as the keyboard reaches it.
                     brand->setFocus(Qt::TabFocusReason);
                     // Focus starts on the last button with a Tab reason. The Tab click then moves
                     // focus on, and the wait requires it to land on the white button.
                     QTest::keyClick(brand, Qt::Key_Tab);
                     if (!SweepTest::waitFor([white] { return white->hasFocus(); })
                         || !SweepTest::settleLayout(w))
                         return nullptr;
                     return w;
                 }});
    // The longest voice status (no recognition service here), wrapped.
    for (const int width : {860, 944}) {
        // The same voice check at 860 and 944 pixels wide.
        list.append({QStringLiteral("main-voice-unavailable-%1").arg(width), [width](TstSnapshot& t) -> QWidget* {
                         QWidget* w = t.mainWindowOn(ScanMode::home);
                         w->resize(width, 640);
                         auto* bar = w->findChild<VoiceBar*>();
                         if (!bar)
                             return nullptr;
                         // The toggle is clicked only when no warning is showing yet. The window
                         // is shared across rows, so an earlier row may already have left one.
                         if (!bar->statusLineText().startsWith(QStringLiteral("⚠")))
                             QTest::mouseClick(bar->toggleButton(), Qt::LeftButton);
                         // Waits for the status line to begin with this exact warning prefix.
                         if (!SweepTest::waitFor([bar] { return bar->statusLineText().startsWith(QStringLiteral("⚠ 语音识别不可用")); }))
                             return nullptr;
                         return w;
                     }});
    }
    // Every screen of a scan mode at the window's least size, with fixture
    // results and a result bar.
    const QList<QPair<ScanMode, QString>> screens = {
        {ScanMode::oneClick, QStringLiteral("one-click")},       {ScanMode::trash, QStringLiteral("trash")},
        {ScanMode::largeFiles, QStringLiteral("large-files")},   {ScanMode::largeFolders, QStringLiteral("large-folders")},
        {ScanMode::duplicates, QStringLiteral("duplicates")},    {ScanMode::installers, QStringLiteral("installers")},
        {ScanMode::downloads, QStringLiteral("downloads")},      {ScanMode::runningApps, QStringLiteral("running-apps")},
        {ScanMode::installedApps, QStringLiteral("installed-apps")}, {ScanMode::deepClean, QStringLiteral("deep-clean")},
        {ScanMode::monitor, QStringLiteral("monitor")},          {ScanMode::privacy, QStringLiteral("privacy")},
    };
    // Twelve modes times two pictures gives 24 rows.
    for (const auto& screenCase : screens) {
        const ScanMode mode = screenCase.first;
        const QString name = screenCase.second;
        for (const bool end : {false, true}) {
            // For example, "screen-trash-860x640-end".
            list.append({QStringLiteral("screen-%1-860x640%2").arg(name, end ? QStringLiteral("-end") : QString()),
                         [mode, end](TstSnapshot& t) -> QWidget* {
                             QWidget* w = t.mainWindowOn(mode);
                             w->resize(860, 640);
                             QWidget* screen = t.m_app->window()->contentView()->screenHost()->currentScreen();
                             // The row fails unless a current screen exists and
                             // LayoutFixtures::settled reports it ready.
                             if (!screen || !SweepTest::waitFor([screen] { return LayoutFixtures::settled(screen); }))
                                 return nullptr;
                             LayoutFixtures::showBars(screen);
                             // Two ticked rows a list, to show the tick box.
                             for (CheckListView* rows : screen->findChildren<CheckListView*>()) {
                                 // Lists with no ticked row get their first two rows toggled, or
                                 // one if there is only one row. Lists that already have ticks are
                                 // left as they are.
                                 const int tick = rows->checkModel()->tickedCount() == 0 ? 2 : 0;
                                 // Bounded by rowCount, so an empty list toggles nothing.
                                 for (int r = 0; r < std::min(tick, rows->checkModel()->rowCount()); ++r)
                                     rows->checkModel()->toggle(r);
                             }
                             if (!SweepTest::settleLayout(w))
                                 return nullptr;
                             // The second picture: scrolled to the end of the screen.
                             if (end) {
                                 // Only scroll areas with the object name screenScroll are moved
                                 // to the bottom.
                                 for (QScrollArea* area : screen->findChildren<QScrollArea*>(QStringLiteral("screenScroll")))
                                     area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                                 QApplication::processEvents();
                             }
                             return w;
                         }});
        }
    }
    // Every screen at the opening size too: the list takes the room left;
    // the duplicates screen's stat cards hold a scan time with unreadable
    // folders.
    for (const auto& screenCase : screens) {
        const ScanMode mode = screenCase.first;
        // One row per mode, named like "screen-privacy-opening".
        list.append({QStringLiteral("screen-%1-opening").arg(screenCase.second), [mode](TstSnapshot& t) -> QWidget* {
                         // Sized while the home screen is on show, as the window opens.
                         const QSize opening = t.mainWindowOn(ScanMode::home)->size();
                         QWidget* w = t.mainWindowOn(mode);
                         w->resize(opening);
                         QWidget* screen = t.m_app->window()->contentView()->screenHost()->currentScreen();
                         // The row fails unless the screen is ready and the window's layout
                         // settles.
                         if (!screen || !SweepTest::waitFor([screen] { return LayoutFixtures::settled(screen); })
                             || !SweepTest::settleLayout(w))
                             return nullptr;
                         return w;
                     }});
    }
    // The process sheet with a 208-character name.
    list.append({QStringLiteral("detail-sheet-long-name"), [](TstSnapshot& t) -> QWidget* {
                     // 8 + 197 + 3 = 208 characters.
                     const QString name = QStringLiteral("renderer") + QString(197, QLatin1Char('x')) + QStringLiteral("end");
                     // The same long name also appears in the process's command line under
                     // /opt/app/.
                     auto* sheet = new DetailSheet(AppFixtures::process(50, name, 3, 1, {8080}, true, false,
                                                                        QStringLiteral("/opt/app/") + name + QStringLiteral(" --type=renderer")));
                     t.keep(sheet)->show();
                     // The sheet must be exposed on screen before its layout can settle.
                     if (!QTest::qWaitForWindowExposed(sheet) || !SweepTest::settleLayout(sheet))
                         return nullptr;
                     return sheet;
                 }});
    // The preview of a 194-character name, as a picture and as a file it
    // cannot show.
    for (const bool image : {true, false}) {
        list.append({image ? QStringLiteral("preview-long-name-image") : QStringLiteral("preview-long-name-generic"),
                     [image](TstSnapshot& t) -> QWidget* {
                         // Only the suffix decides which kind of preview is expected.
                         const QString suffix = image ? QStringLiteral(".png") : QStringLiteral(".bin");
                         // 194 − 9 for "exported_" − 4 for the suffix leaves 181 filler
                         // characters, so the name is exactly 194 characters long.
                         const QString name = QStringLiteral("exported_") + QString(194 - 9 - suffix.size(), QLatin1Char('w')) + suffix;
                         const QString path = t.m_home->filePath(name);
                         if (image) {
                             QImage picture(480, 300, QImage::Format_RGB32);
                             picture.fill(QColor(0x2E, 0x86, 0xDE));
                             picture.save(path);
                         } else {
                             // 4096 zero bytes with a .bin name, given for the generic preview.
                             t.m_home->makeFileWithContent(name, QByteArray(4096, '\0'));
                         }
                         auto* panel = new PreviewPanel();
                         // Kept before showFile, so the panel is owned if a later wait fails.
                         t.keep(panel);
                         panel->showFile(QUrl::fromLocalFile(path));
                         panel->show();
                         // The row fails if loading never ends or the layout does not settle.
                         if (!SweepTest::waitFor([panel] { return !panel->isLoading(); }) || !SweepTest::settleLayout(panel))
                             return nullptr;
                         return panel;
                     }});
    }
    return list;
}

// The home is made before the app starts, then the font is checked and applied to the whole
// application.
void TstSnapshot::initTestCase()
{
    m_home = std::make_unique<FixtureHome>();
    QVERIFY(m_home->isValid());
    // Saving reveals the file: nothing may open on the test machine.
    m_app = LayoutFixtures::startFixtureApp();
    // Fails early when the font is missing, before any picture could fall back to another font.
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")));
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    // QFontInfo gives the family actually resolved, so a silent substitute also fails here.
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Noto Sans CJK SC"));
}

void TstSnapshot::cleanupTestCase()
{
    // Widgets go first, then the app stops, and the home directory is removed last.
    m_widgets.clear();
    LayoutFixtures::stopFixtureApp(m_app);
    m_home.reset();
}

// Ownership passes to the unique_ptr in m_widgets.
QWidget* TstSnapshot::keep(QWidget* widget)
{
    m_widgets.emplace_back(widget);
    return widget;
}

// Brings the shared window to the opening size and the wanted mode, waiting for the first disk
// reading. Each exit returns the window, so a failed wait is seen later by the caller's checks or
// the blank check.
QWidget* TstSnapshot::mainWindowOn(ScanMode mode)
{
    MainWindow* window = m_app->window();
    // The size it opens at on a 1920 × 1080 screen.
    window->resize(window->openingSize(QSize(1920, 1080)));
    // The window is shown once; later calls only resize it and switch its mode.
    if (!window->isVisible()) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return window;
    }
    ContentView* view = window->contentView();
    // A report left open by an earlier row is closed before the mode changes.
    if (view->report())
        view->closeReport();
    view->setMode(mode);
    QApplication::processEvents();
    // Waits until ContentView has a disk reading; without one, the row is pictured as it stands.
    if (!SweepTest::waitFor([view] { return view->diskInfo().has_value(); }))
        return window;
    QApplication::processEvents();
    return window;
}

void TstSnapshot::snapshots_data()
{
    // Rows carry only an index, because std::function makers cannot be stored as test data.
    QTest::addColumn<int>("index");
    const auto list = cases();
    for (int i = 0; i < list.size(); ++i)
        QTest::newRow(qPrintable(list.at(i).first)) << i;
}

void TstSnapshot::snapshots()
{
    QFETCH(int, index);
    // cases() is rebuilt here; the index matches the row it was given to because the list's order
    // is fixed.
    const auto entry = cases().at(index);
    // A maker returns nullptr when its wait fails, and QVERIFY then ends the row.
    QWidget* widget = entry.second(*this);
    QVERIFY(widget);
    QVERIFY(SweepTest::settleLayout(widget));
    // grab() renders the widget and its children into a pixmap, including the offscreen case.
    const QImage image = widget->grab().toImage();
    QVERIFY(!image.isNull());
    // The file is named after the row, for example app/main-home.png under the snapshot directory.
    const QString path = Snapshot::dir(QStringLiteral("app")) + QLatin1Char('/') + entry.first + QStringLiteral(".png");
    QVERIFY(image.save(path));
    const Ink ink = inkOf(image);
    // A picture passes with at least 8 colours and over 1% of pixels off the main colour. For a
    // 400 × 300 grab, more than 1,200 pixels must differ from the background.
    QVERIFY2(ink.colours >= 8 && ink.share > 0.01,
             qPrintable(QStringLiteral("%1 looks blank (%2 colours, %3 ink)").arg(entry.first).arg(ink.colours).arg(ink.share)));
}

QTEST_MAIN(TstSnapshot)
#include "tst_snapshot.moc"
