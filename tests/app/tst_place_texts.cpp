// Every screen of the window on a Linux fixture home, with the real
// engines: no text it shows (labels, buttons, tooltips, placeholders,
// banners, the tags and buttons of list rows) names a macOS place or
// mechanism.
// Each screen is saved as a picture under ${SWEEP_BUILD_DIR}/snapshots/places/.

#include "app/ContentView.h"
#include "app/SweepbarrowApp.h"
#include "app/components/HintBanner.h"
#include "app/components/LoadingView.h"
#include "app/components/ShrinkLabel.h"
#include "app/components/TCCBanner.h"
#include "platform/DesktopServices.h"
#include "platform/DiskCapacity.h"
#include "platform/PlaceTexts.h"
#include "platform/Platform.h"
#include "screens/apps/AppUsageTabView.h"
#include "screens/apps/InstalledAppsTabView.h"
#include "screens/kit/CheckListModel.h"
#include "screens/kit/ScreenFrame.h"
#include "screens/sweep/DeepCleanTabView.h"
#include "screens/sweep/OneClickRows.h"
#include "screens/sweep/OneClickScanTabView.h"
#include "support/FixtureHome.h"
#include "support/RecordingDesktopServices.h"
#include "snapshot_util.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>

using namespace Sweep;

namespace {

// Bytes in one binary gigabyte, 1024³ = 1,073,741,824. The type is qint64 because the fixture
// volume below, 994 of them, is far past the 32-bit range.
const qint64 kGiB = 1024LL * 1024 * 1024;

// Words that name a place or mechanism of macOS only.
const QStringList& macWords()
{
    // Built once, on the first call. macWordsIn matches these as substrings with case ignored. So
    // "Library" also flags "library" anywhere in a longer text, and "plist" flags any word that
    // contains it.
    static const QStringList words = {
        QStringLiteral("Library"),      QStringLiteral("LaunchAgent"),   QStringLiteral("LaunchDaemon"),
        QStringLiteral("launchd"),      QStringLiteral("launchctl"),     QStringLiteral("plist"),
        QStringLiteral("登录项"),       QStringLiteral("Spotlight"),     QStringLiteral("Finder"),
        QStringLiteral("访达"),         QStringLiteral("完全磁盘访问"),  QStringLiteral("Application Support"),
        QStringLiteral("应用支持"),     QStringLiteral("/System/Applications"), QStringLiteral("QuickLook"),
        QStringLiteral("/.Trash"),      QStringLiteral("/Volumes"),      QStringLiteral("未装载"),
        QStringLiteral("com.apple"),    QStringLiteral("Bundle ID"),
    };
    return words;
}

// The texts of a list row that the program writes: tags, badges and
// buttons. Names, paths and command lines are the listed things' own (the
// machine's processes among them) and are left out.
void addCells(const RowCells& cells, QStringList& out)
{
    // The row's tick tooltip comes first, then each cell's tag and badge tooltip, then the text
    // and tooltip of each of the cell's actions. Unset ones add empty strings, which textsOf drops
    // at its end.
    out << cells.tickTooltip;
    for (const RowCell& cell : cells.cells) {
        out << cell.tag << cell.badgeTooltip;
        for (const RowAction& action : cell.actions)
            out << action.text << action.tooltip;
    }
}

// Collects the texts of every tag and every right-hand line of one row of a one-click list.
void addLook(const OneClickRowLook& look, QStringList& out)
{
    for (const OneClickTag& tag : look.tags)
        out << tag.text;
    for (const OneClickLine& line : look.right)
        out << line.text;
}

// Every text the widget and its descendants show or hold ready to show
// (hidden pages, such as a permission banner, included).
QStringList textsOf(QWidget* root)
{
    QStringList out;
    // findChildren searches recursively by default. Hidden descendants are included, so pages not
    // on show are checked too. The root is put in front so its own tooltip and name are read.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        // Tooltip and accessible name are read from every widget, whatever its type. The casts
        // that follow are separate ifs, so a widget of several matching types adds each of its
        // texts.
        out << w->toolTip() << w->accessibleName();
        if (auto* label = qobject_cast<QLabel*>(w))
            out << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            out << button->text();
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            out << edit->placeholderText() << edit->text();
        if (auto* banner = qobject_cast<HintBanner*>(w))
            out << banner->text();
        if (auto* banner = qobject_cast<TCCBanner*>(w))
            out << banner->statusText();
        if (auto* shrink = qobject_cast<ShrinkLabel*>(w))
            out << shrink->text();
        if (auto* list = qobject_cast<OneClickList*>(w)) {
            for (const OneClickRowLook& look : list->rows())
                addLook(look, out);
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            // Only a view whose model is itself a CheckListModel contributes row texts. A view
            // with any other model, a proxy included, adds none here.
            if (auto* checks = qobject_cast<CheckListModel*>(view->model())) {
                for (int r = 0; r < checks->rowCount(); ++r)
                    addCells(checks->cellsAt(r), out);
            }
        }
    }
    // An empty QString compares equal to the null one, so both null and empty entries are removed.
    out.removeAll(QString());
    return out;
}

// The macOS words found in the texts, each with the text it is in.
QStringList macWordsIn(const QStringList& texts)
{
    // Each pair of word and text that matches gives one entry. For example, "Finder" found in
    // "Open in Finder" gives "Finder in: Open in Finder".
    QStringList found;
    for (const QString& text : texts) {
        for (const QString& word : macWords()) {
            if (text.contains(word, Qt::CaseInsensitive))
                found << word + QStringLiteral(" in: ") + text;
        }
    }
    // A text is often gathered more than once, because the screen test adds the whole window's
    // texts after each step. Without this step, each repeat would list the same finding again.
    found.removeDuplicates();
    return found;
}

} // namespace

// QTest runs the slots in order of declaration: initTestCase, one run of the screen test per data
// row, then the table test, then cleanupTestCase. State made in initTestCase, the fixture and the
// app, is shared by all of them.
class TstPlaceTexts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void screensNameLinuxPlaces_data();
    void screensNameLinuxPlaces();
    void tableLeavesNoMacWord();

private:
    // Shows the mode, waits until its scan has settled, and returns the screen.
    QWidget* show(ScanMode mode);
    // Blocks until the screen's scans have finished and its layout is stable. Failures are
    // recorded through QVERIFY.
    void settle(QWidget* screen);
    // Writes a picture of the whole window, not only the screen, under the places snapshot folder.
    void save(const QString& name);

    // The fixture home must outlive m_app, whose engines read from it; cleanupTestCase resets it
    // last.
    std::unique_ptr<FixtureHome> m_home;
    std::unique_ptr<SweepbarrowApp> m_app;
    // The old value and the flag are kept apart because qgetenv gives an empty array both when the
    // variable is unset and when it is set but empty.
    QByteArray m_oldDataDirs;
    bool m_hadDataDirs = false;
};

void TstPlaceTexts::initTestCase()
{
    m_home = std::make_unique<FixtureHome>();
    QVERIFY(m_home->isValid());
    // The machine's own applications and system folders play no part.
    m_hadDataDirs = qEnvironmentVariableIsSet("XDG_DATA_DIRS");
    m_oldDataDirs = qgetenv("XDG_DATA_DIRS");
    // Only the fixture's share folder is searched for application data.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_home->filePath(QStringLiteral("share"))));
    // System-wide paths are read under the fixture's sysroot, so the autostart entry written below
    // under sysroot/etc/xdg counts as a system entry.
    Platform::setSystemRootForTesting(m_home->filePath(QStringLiteral("sysroot")));

    // Something for every screen to list.
    m_home->makeFileWithContent(QStringLiteral(".config/autostart/sync.desktop"),
                                "[Desktop Entry]\nType=Application\nName=Sync\nExec=/usr/bin/sync-agent\n");
    // An autostart entry with Hidden=true. The one-click screen test expects the "未启用" tag among
    // the autostart tags, and this entry is the fixture's only hidden one.
    m_home->makeFileWithContent(QStringLiteral(".config/autostart/off.desktop"),
                                "[Desktop Entry]\nType=Application\nName=Off\nExec=off\nHidden=true\n");
    // Read through the system-root override set above; this is the source of the "系统级自启项" tag
    // checked later.
    m_home->makeFileWithContent(QStringLiteral("sysroot/etc/xdg/autostart/tracker.desktop"),
                                "[Desktop Entry]\nType=Application\nName=Tracker\nExec=/usr/libexec/tracker\n");
    m_home->makeFile(QStringLiteral(".cache/thumbnails/normal/a.png"), 4096);
    // Data under ~/.var/app, one of the folders the deep-clean hint is required to name.
    m_home->makeFile(QStringLiteral(".var/app/org.example.Gone/data/state"), 2048);
    m_home->makeFile(QStringLiteral(".ssh/id_rsa"), 64);
    // A sparse file of 600 × 1024 × 1024 = 629,145,600 bytes. It has that length without taking
    // that much disk space.
    m_home->makeSparseFile(QStringLiteral("Videos/film.mkv"), 600LL * 1024 * 1024);
    // The same name and the same size, 307,200 bytes, in two folders.
    m_home->makeFile(QStringLiteral("Downloads/setup.deb"), 300 * 1024);
    m_home->makeFile(QStringLiteral("Downloads/copy/setup.deb"), 300 * 1024);
    m_home->makeDir(QStringLiteral("Applications"));

    // For any path, the capacity source gives one fixed volume of 994 GiB and 182 GiB. The second
    // source is left empty.
    Platform::setCapacitySourcesForTesting(
        [](const QString&) { return Platform::VolumeCapacity{994 * kGiB, 182 * kGiB}; }, {});
    // The recorder is static so that it stays alive for as long as it is the installed instance;
    // cleanupTestCase sets the instance back to null.
    static Platform::RecordingDesktopServices recorder;
    Platform::DesktopServices::setInstance(&recorder);
    // The app is created last, so that its engines see the environment, the system root, the
    // capacity source and the recorder set above.
    m_app = std::make_unique<SweepbarrowApp>(*qApp);
    // A CJK font is used only if one is installed, so that the Chinese texts in the snapshots
    // render.
    if (QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")))
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
}

void TstPlaceTexts::cleanupTestCase()
{
    // The app is destroyed first, while the overrides it may still use are in place. The next line
    // delivers the events left over from its teardown. Then the overrides are undone, and the
    // fixture is removed last.
    m_app.reset();
    QApplication::processEvents();
    Platform::setCapacitySourcesForTesting({}, {});
    Platform::DesktopServices::setInstance(nullptr);
    Platform::setSystemRootForTesting(std::nullopt);
    if (m_hadDataDirs)
        qputenv("XDG_DATA_DIRS", m_oldDataDirs);
    else
        qunsetenv("XDG_DATA_DIRS");
    m_home.reset();
}

void TstPlaceTexts::settle(QWidget* screen)
{
    // Until every frame on show holds its scan's outcome and no spinner
    // shows (a scan still running), then laid out.
    const auto busy = [screen] {
        // Pending events are delivered on each poll so that scan results waiting in the queue
        // reach the widgets before they are inspected.
        QApplication::processEvents();
        for (QWidget* w : screen->findChildren<QWidget*>()) {
            // A visible spinner or loading view anywhere in the screen means a scan is still
            // running.
            if ((qobject_cast<Spinner*>(w) || qobject_cast<LoadingView*>(w)) && w->isVisible())
                return true;
        }
        // The screen itself may be a ScreenFrame, and findChildren does not return the object it
        // is called on.
        QList<ScreenFrame*> frames = screen->findChildren<ScreenFrame*>();
        if (auto* own = qobject_cast<ScreenFrame*>(screen))
            frames << own;
        for (ScreenFrame* frame : frames) {
            // A visible frame in the nothing state also counts as busy. So a screen whose scan
            // finds nothing would never count as settled, which is why initTestCase gives every
            // screen something to list.
            if (frame->isVisible()
                && (frame->content() == ScreenFrame::Content::loading || frame->content() == ScreenFrame::Content::nothing))
                return true;
        }
        return false;
    };
    // The layout is settled before the wait so that the frames' visibility is correct. It is
    // settled again afterwards because the results that came in change sizes.
    QVERIFY(SweepTest::settleLayout(screen->window()));
    QVERIFY(SweepTest::waitFor([&] { return !busy(); }));
    QVERIFY(SweepTest::settleLayout(screen->window()));
}

QWidget* TstPlaceTexts::show(ScanMode mode)
{
    MainWindow* window = m_app->window();
    // The window is resized on every call, so every picture has the same size, the opening size
    // for a 1920×1080 screen.
    window->resize(window->openingSize(QSize(1920, 1080)));
    if (!window->isVisible()) {
        // The window is shown and waited for only once. Later calls reuse the exposed window.
        window->show();
        (void)QTest::qWaitForWindowExposed(window);
    }
    window->contentView()->setMode(mode);
    // Lets the content view swap in the new screen before the current one is looked up.
    QApplication::processEvents();
    QWidget* screen = window->contentView()->screenHost()->currentScreen();
    // A null screen skips the wait. The caller then fails on its QVERIFY.
    if (screen)
        settle(screen);
    return screen;
}

void TstPlaceTexts::save(const QString& name)
{
    // The whole window is grabbed, not only the current screen.
    const QImage image = m_app->window()->grab().toImage();
    // A failed QVERIFY here returns from save only. The calling test records the failure and goes
    // on.
    QVERIFY(image.save(Snapshot::dir(QStringLiteral("places")) + QLatin1Char('/') + name + QStringLiteral(".png")));
}

void TstPlaceTexts::screensNameLinuxPlaces_data()
{
    QTest::addColumn<int>("mode");
    // One row for each ScanMode value, named by the value's integer, for example "mode 3".
    for (ScanMode mode : allCases<ScanMode>())
        QTest::newRow(qPrintable(QStringLiteral("mode %1").arg(int(mode)))) << int(mode);
}

void TstPlaceTexts::screensNameLinuxPlaces()
{
    QFETCH(int, mode);
    const ScanMode scanMode = static_cast<ScanMode>(mode);
    QWidget* screen = show(scanMode);
    QVERIFY(screen);
    // The number is padded to two digits with zeros, so mode 3 gives "mode-03" and the pictures
    // sort in mode order.
    const QString name = QStringLiteral("mode-%1").arg(mode, 2, 10, QLatin1Char('0'));
    // Texts of the whole window before any action. The steps below add more texts to this list,
    // and all of them are checked at the end.
    QStringList texts = textsOf(m_app->window());

    if (auto* oneClick = qobject_cast<OneClickScanTabView*>(screen)) {
        // The scan is started by hand. The button's text changing to "重新扫描" is taken as the sign
        // that it has finished.
        oneClick->startScan();
        auto* scanButton = oneClick->findChild<QPushButton*>(QStringLiteral("scanButton"));
        QVERIFY(scanButton);
        QVERIFY(SweepTest::waitFor([scanButton] { return scanButton->text() == QStringLiteral("重新扫描"); }));
        settle(screen);
        texts += textsOf(m_app->window());
        // The autostart list is scrolled into view for its own picture. The scroll is then put
        // back to the top, so the screen's main picture at the end shows the top.
        if (auto* scroll = oneClick->findChild<QScrollArea*>(QStringLiteral("resultScroll"))) {
            scroll->ensureWidgetVisible(oneClick->autostartList());
            QApplication::processEvents();
            save(name + QStringLiteral("-autostart"));
            scroll->verticalScrollBar()->setValue(0);
        }
        // The user's entries and the system's are listed with their tags.
        QStringList tags;
        // The tags from every autostart row are gathered. The user entry in ~/.config/autostart,
        // the sysroot entry and the hidden entry are what the three tags checked below must come
        // from.
        for (const OneClickRowLook& look : oneClick->autostartList()->rows()) {
            for (const OneClickTag& tag : look.tags)
                tags << tag.text;
        }
        QVERIFY2(tags.contains(QStringLiteral("用户级自启项")), qPrintable(tags.join(QLatin1Char(','))));
        QVERIFY2(tags.contains(QStringLiteral("系统级自启项")), qPrintable(tags.join(QLatin1Char(','))));
        QVERIFY2(tags.contains(QStringLiteral("未启用")), qPrintable(tags.join(QLatin1Char(','))));
    }
    // Each sub-tab shows different widgets, so the texts of the window are gathered again after
    // each switch. Each picture is named after the tab's caption.
    if (auto* deep = qobject_cast<DeepCleanTabView*>(screen)) {
        for (auto tab : {DeepCleanTabView::SubTab::cache, DeepCleanTabView::SubTab::residual,
                         DeepCleanTabView::SubTab::whiteList}) {
            deep->setSubTab(tab);
            settle(screen);
            texts += textsOf(m_app->window());
            save(name + QStringLiteral("-") + DeepCleanTabView::caption(tab));
        }
        // The hint names the folders this system really reads.
        const QStringList hint = textsOf(screen->findChild<HintBanner*>(QStringLiteral("hint")));
        QVERIFY(!hint.isEmpty());
        QVERIFY2(hint.first().contains(QStringLiteral("~/.cache")), qPrintable(hint.first()));
        // The folders must appear in this order, separated by "、".
        QVERIFY2(hint.first().contains(QStringLiteral("~/.var/app、~/.config、~/.local/share")), qPrintable(hint.first()));
    }
    // The hints of the application screens state the rules of this
    // system: what is never ended, what is never removed.
    const auto hintOf = [screen] {
        const QStringList hint = textsOf(screen->findChild<HintBanner*>(QStringLiteral("hint")));
        return hint.isEmpty() ? QString() : hint.first();
    };
    if (qobject_cast<AppUsageTabView*>(screen)) {
        QVERIFY2(hintOf().contains(QStringLiteral("系统进程、桌面会话程序（如桌面外壳、面板、密钥环、认证代理、输入法）与 Tolvra 自身")),
                 qPrintable(hintOf()));
    }
    if (qobject_cast<InstalledAppsTabView*>(screen))
        QVERIFY2(hintOf().contains(QStringLiteral("位于系统目录（如 `/usr`、`/opt`）中的程序与 Tolvra 自身")), qPrintable(hintOf()));
    // The screen's picture, taken after any scrolling has been put back to the top.
    save(name);

    const QStringList found = macWordsIn(texts);
    // The failure message names the mode by rawValue, then prints each finding on a line of its
    // own.
    QVERIFY2(found.isEmpty(), qPrintable(rawValue(scanMode) + QStringLiteral(": ") + found.join(QStringLiteral("\n"))));
}

// Every phrase the table rewrites comes out without a macOS word.
void TstPlaceTexts::tableLeavesNoMacWord()
{
    const QList<Platform::PlaceTexts::Substitution>& table = Platform::PlaceTexts::table();
    // Without this check, an empty table would pass with nothing tested.
    QVERIFY(!table.isEmpty());
    QStringList rewritten;
    for (const Platform::PlaceTexts::Substitution& s : table) {
        // Each macOS phrase of the table goes through placeText. The result must hold no macOS
        // word, even though the table's own source phrases do.
        rewritten << Platform::placeText(s.macos);
    }
    QCOMPARE(macWordsIn(rewritten), QStringList());
}

QTEST_MAIN(TstPlaceTexts)
#include "tst_place_texts.moc"
