// A file name that is not text (a Latin-1 byte, GBK bytes from an archive
// unpacked under Windows) keeps its bytes wherever it leaves the program:
// the Trash record of every road, the confirmations, the preview's title,
// the copied path, the whitelist, the Downloads folder a setting names and
// the program an application removal quits. One table of names, followed
// out through each of those places.

#include "app/MarkdownReportWriter.h"
#include "app/ReportTexts.h"
#include "app/components/ConfirmPanel.h"
#include "app/components/PreviewPanel.h"
#include "app/components/WrapAnywhereLabel.h"
#include "engines/CacheScanner.h"
#include "engines/DownloadScanner.h"
#include "engines/DuplicateScanner.h"
#include "engines/InstalledAppScanner.h"
#include "engines/InstallerScanner.h"
#include "engines/LargeFileScanner.h"
#include "engines/LargeFolderScanner.h"
#include "engines/ResidualScanner.h"
#include "platform/DesktopServices.h"
#include "platform/PathBytes.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "platform/UserDefaults.h"
#include "safety/FileUtils.h"
#include "safety/WhiteListStore.h"
#include "update/UpdateManager.h"
#include "screens/apps/AppUsageTabView.h"
#include "screens/apps/InstalledAppsTabView.h"
#include "screens/files/DuplicateFilesTabView.h"
#include "screens/kit/MoveResultText.h"
#include "screens/files/FolderCard.h"
#include "screens/files/InstallersTabView.h"
#include "screens/files/LargeFilesTabView.h"
#include "screens/files/LargeFoldersTabView.h"
#include "screens/sweep/CachePane.h"
#include "screens/sweep/OneClickRows.h"
#include "screens/sweep/OneClickScanTabView.h"
#include "screens/sweep/PrivacyTabView.h"
#include "screens/sweep/ResidualPane.h"
#include "screens/sweep/WhiteListPane.h"
#include "file_screen_harness.h"
#include "snapshot_support.h"

#include "support/FixtureHome.h"
#include "support/RecordingDesktopServices.h"
#include "support/Settle.h"

#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextDocument>
#include <QtTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Sweep;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

struct Name {
    const char* tag;
    QByteArray raw;     // the name's bytes
    QString shown;      // as rows show it
};

// The names that are not text every road is tried with.
const QList<Name>& names()
{
    static const QList<Name> list{
        {"a Latin-1 byte", QByteArray("r\xe9sum\xe9"), QStringLiteral("r\\xE9sum\\xE9")},
        {"GBK bytes", QByteArray("\xc4\xe3\xba\xc3"), QStringLiteral("\\xC4\\xE3\\xBA\\xC3")},
        {"a Latin-1 byte beside a quote and a backslash", QByteArray("it's a\\b\xe9"), QStringLiteral("it's a\\\\b\\xE9")},
    };
    return list;
}

// The shown-name table: the names above, and names that are text but
// would show like another name or hide what they hold: the text "\xE9"
// (beside the byte E9 above), a newline, a tab, a right-to-left override,
// a zero-width space, a soft hyphen. Every place shows each on one line, distinct.
const QList<Name>& shownNames()
{
    static const QList<Name> list = names() + QList<Name>{
        {"the text \\xE9", QByteArray("r\\xE9sum\\xE9"), QStringLiteral("r\\\\xE9sum\\\\xE9")},
        {"a newline", QByteArray("a\nb"), QStringLiteral("a\\nb")},
        {"a tab", QByteArray("a\tb"), QStringLiteral("a\\tb")},
        {"a right-to-left override", QByteArray("invoice\xe2\x80\xae" "fdp"), QStringLiteral("invoice\\u202Efdp")},
        {"a zero-width space", QByteArray("zw\xe2\x80\x8bx"), QStringLiteral("zw\\u200Bx")},
        {"a soft hyphen", QByteArray("soft\xc2\xad" "x"), QStringLiteral("soft\\u00ADx")},
    };
    return list;
}

// Rows "<place>: <name>" for every name of the table, per place.
void addNameRows(const QStringList& places, const QList<Name>& table = names())
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("shown");
    for (const QString& place : places) {
        for (const Name& name : table)
            QTest::addRow("%s: %s", qPrintable(place), name.tag) << place << name.raw << name.shown;
    }
}

bool writeAt(const QByteArray& path, const QByteArray& content, mode_t mode = 0644)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == ssize_t(content.size());
    ::close(fd);
    return ok;
}

bool mkdirsAt(const QByteArray& path)
{
    for (qsizetype slash = path.indexOf('/', 1); ; slash = path.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? path : path.left(slash);
        if (::mkdir(part.constData(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            return true;
    }
}

bool lexistsAt(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

QByteArray readAt(const QByteArray& path)
{
    QFile f;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QByteArray();
    return f.readAll();
}

// The Path= line of the Trash record of the entry named `name`.
QByteArray trashRecordPath(const QByteArray& name)
{
    const QByteArray record = readAt(Platform::pathBytes(Platform::trashInfoPath()) + '/' + name + ".trashinfo");
    for (const QByteArray& line : record.split('\n')) {
        if (line.startsWith("Path="))
            return line.mid(5);
    }
    return QByteArray();
}

// The texts the confirmation lists, as drawn.
QStringList listedTexts(ConfirmPanel* panel)
{
    QStringList texts;
    if (!panel || !panel->listView())
        return texts;
    const QAbstractItemModel* model = panel->listView()->model();
    for (int i = 0; i < model->rowCount(); ++i)
        texts << model->index(i, 0).data(Qt::DisplayRole).toString();
    return texts;
}

// No text the user reads holds a byte that is not text, nor U+FFFD for
// one, nor a line break, a control character, a bidirectional control or
// a zero-width character.
bool readable(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (c == QChar::ReplacementCharacter || (u >= 0xDC80 && u <= 0xDCFF) || u < 0x20 || u == 0x7F
            || (u >= 0x80 && u <= 0x9F) || u == 0x061C || (u >= 0x200B && u <= 0x200F) || u == 0x2028 || u == 0x2029
            || (u >= 0x202A && u <= 0x202E) || (u >= 0x2060 && u <= 0x2069) || u == 0xFEFF)
            return false;
    }
    return true;
}

// Each line of a text the program lays out in lines is readable.
bool readableLines(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    return std::all_of(lines.cbegin(), lines.cend(), readable);
}

// Markdown's own escape of a shown text.
QString markdownOf(const QString& shown)
{
    QString out;
    for (const QChar c : shown) {
        if (QStringLiteral("\\`*_[]<>|").contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// The look-alikes of a path text that carries bytes: what QFile and
// QFileInfo open for it (each such byte as U+FFFD), and its plain UTF-8
// form (each as "?").
QList<QByteArray> lookAlikesOf(const QString& path)
{
    QString replaced = path;
    for (QChar& c : replaced) {
        if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF)
            c = QChar::ReplacementCharacter;
    }
    return {replaced.toUtf8(), path.toUtf8()};
}

template <typename Result, typename... Args>
std::function<Result(Args..., const Platform::ScanStop&)> answering(Result result)
{
    return [result](Args..., const Platform::ScanStop&) { return result; };
}

} // namespace

class TstNameBytes : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void trashRecordKeepsTheBytes_data();
    void trashRecordKeepsTheBytes();
    void confirmationShowsTheBytes_data();
    void confirmationShowsTheBytes();
    void cardsAndRowsShowTheBytes_data();
    void cardsAndRowsShowTheBytes();
    void resultBarShowsTheBytes_data();
    void resultBarShowsTheBytes();
    void previewTitleShowsTheBytes_data();
    void previewTitleShowsTheBytes();
    void copiedPathNamesThatFile_data();
    void copiedPathNamesThatFile();
    void whitelistEntryProtectsTheFolder_data();
    void whitelistEntryProtectsTheFolder();
    void whitelistKeepsANameWrittenWithBackslashX();
    void whitelistReadsEveryCopiedAndShownForm_data();
    void whitelistReadsEveryCopiedAndShownForm();
    void downloadsSettingLinkedToHomeListsNothing_data();
    void downloadsSettingLinkedToHomeListsNothing();
    void updateLeftoversFollowNoLinkOfThatName_data();
    void updateLeftoversFollowNoLinkOfThatName();
    void removingAnAppImageQuitsNoLookAlike_data();
    void removingAnAppImageQuitsNoLookAlike();
    void homeWhoseNameIsNotText_data();
    void homeWhoseNameIsNotText();
    void picturesOfConfirmationAndPreviewTitle();

private:
    std::unique_ptr<FixtureHome> m_home;
    QByteArray m_h; // the fixture home's bytes
};

void TstNameBytes::init()
{
    m_home = std::make_unique<FixtureHome>();
    QVERIFY(m_home->isValid());
    m_h = Platform::pathBytes(m_home->path());
    Platform::setSystemRootForTesting(m_home->makeDir(QStringLiteral("sysroot")));
}

void TstNameBytes::cleanup()
{
    Platform::setSystemRootForTesting(std::nullopt);
    m_home.reset();
}

void TstNameBytes::trashRecordKeepsTheBytes_data()
{
    addNameRows({QStringLiteral("large files"), QStringLiteral("installers"), QStringLiteral("duplicates"),
                 QStringLiteral("Downloads"), QStringLiteral("large folders"), QStringLiteral("caches"),
                 QStringLiteral("leftovers"), QStringLiteral("installed apps")});
}

// Each road moves the entry by its bytes, and its Trash record names it by
// them: a desktop's restore puts it back under its own name.
void TstNameBytes::trashRecordKeepsTheBytes()
{
    QFETCH(QString, place);
    QFETCH(QByteArray, raw);
    const QByteArray content(4096, 'n');
    QByteArray name = raw + ".bin";
    QByteArray original;
    BatchMoveResult moved;
    const auto pathOf = [](const QByteArray& bytes) { return QStringList{Platform::pathFromBytes(bytes)}; };
    if (place == QLatin1String("large files")) {
        original = m_h + "/Documents/" + name;
        QVERIFY(mkdirsAt(m_h + "/Documents") && writeAt(original, content));
        moved = LargeFileScanner::moveToTrash(pathOf(original));
    } else if (place == QLatin1String("installers")) {
        name = raw + ".zip";
        original = m_h + "/Downloads/" + name;
        QVERIFY(mkdirsAt(m_h + "/Downloads") && writeAt(original, content));
        moved = InstallerScanner::moveToTrash(pathOf(original));
    } else if (place == QLatin1String("duplicates")) {
        const QByteArray big(int(DuplicateScanner::minHashSize + 10), 'd');
        // The same name and bytes in two folders: the first by path is kept.
        const QByteArray kept = m_h + "/a/" + name;
        original = m_h + "/b/" + name;
        QVERIFY(mkdirsAt(m_h + "/a") && mkdirsAt(m_h + "/b") && writeAt(kept, big) && writeAt(original, big));
        const DuplicateScanResult r = DuplicateScanner::scan();
        QCOMPARE(r.items.size(), 1);
        QCOMPARE(Platform::pathBytes(r.items.first().path), original);
        moved = DuplicateScanner::moveToTrash(pathOf(original), AsListed::of(r.roots, r.items));
    } else if (place == QLatin1String("Downloads")) {
        original = m_h + "/Downloads/" + name;
        QVERIFY(mkdirsAt(m_h + "/Downloads") && writeAt(original, content));
        moved = DownloadScanner::moveToTrash(pathOf(original));
    } else if (place == QLatin1String("large folders")) {
        name = raw;
        original = m_h + "/" + name;
        QVERIFY(mkdirsAt(original) && writeAt(original + "/inside.bin", content));
        moved = LargeFolderScanner::moveToTrash(pathOf(original));
    } else if (place == QLatin1String("caches")) {
        name = raw;
        original = Platform::pathBytes(CacheScanner::cachesRoot()) + "/" + name;
        QVERIFY(mkdirsAt(original) && writeAt(original + "/blob", content));
        moved = CacheScanner::moveToTrash(pathOf(original));
    } else if (place == QLatin1String("leftovers")) {
        name = raw;
        original = m_h + "/.var/app/" + name;
        QVERIFY(mkdirsAt(original) && writeAt(original + "/state", content));
        moved = ResidualScanner::moveToTrash(pathOf(original));
    } else {
        name = raw + ".AppImage";
        original = m_h + "/Applications/" + name;
        QVERIFY(mkdirsAt(m_h + "/Applications") && writeAt(original, content, 0755));
        moved = InstalledAppScanner::moveToTrash(pathOf(original));
    }
    QCOMPARE(moved.results.size(), 1);
    QVERIFY2(moved.results.first().ok, qPrintable(moved.results.first().error.value_or(QString())));
    QVERIFY(!lexistsAt(original));
    QVERIFY(lexistsAt(Platform::pathBytes(Platform::trashFilesPath()) + '/' + name));
    const QByteArray recorded = trashRecordPath(name);
    QCOMPARE(recorded, original.toPercentEncoding("/"));
    QCOMPARE(QByteArray::fromPercentEncoding(recorded), original);
}

void TstNameBytes::confirmationShowsTheBytes_data()
{
    addNameRows({QStringLiteral("large files"), QStringLiteral("installers"), QStringLiteral("duplicates"),
                 QStringLiteral("large folders"), QStringLiteral("caches"), QStringLiteral("leftovers"),
                 QStringLiteral("one-click"), QStringLiteral("privacy"), QStringLiteral("running apps")},
                shownNames());
}

// The confirmation lists the entry as its row does, "\xNN" for a byte that
// is not text: never U+FFFD, the name of a look-alike beside it.
void TstNameBytes::confirmationShowsTheBytes()
{
    QFETCH(QString, place);
    QFETCH(QByteArray, raw);
    QFETCH(QString, shown);
    const QString home = m_home->path();
    const QString name = Platform::pathFromBytes(raw + ".bin");
    const QString path = home + QStringLiteral("/Documents/") + name;
    const QString display = QStringLiteral("~/Documents/") + name;
    const QString date = QStringLiteral("2024-05-01");
    QStringList listed;
    if (place == QLatin1String("large files")) {
        ScreenTest::FileHarness<LargeFilesTabView> h;
        auto ports = h.quiet(LargeFilesTabView::enginePorts());
        ports.scan = answering<LargeScanResult, int>(LargeScanResult{
            .minMB = 100, .count = 1, .totalBytes = 200 * kMiB, .elapsedSec = 1,
            .items = {LargeFile(path, name, 200 * kMiB, date, display, false)}});
        QVERIFY(h.open(ports) && h.settle());
        h.view->model().toggleAll();
        QTest::mouseClick(h.button("moveButton"), Qt::LeftButton);
        listed = listedTexts(h.view->confirmPanel());
    } else if (place == QLatin1String("installers")) {
        ScreenTest::FileHarness<InstallersTabView> h;
        auto ports = h.quiet(InstallersTabView::enginePorts());
        ports.scan = answering<InstallerScanResult>(InstallerScanResult{
            .count = 1, .totalBytes = kMiB, .elapsedSec = 1, .items = {InstallerFile(path, name, kMiB, date, display, true)}});
        QVERIFY(h.open(ports) && h.settle());
        h.view->model().toggleAll();
        QTest::mouseClick(h.button("moveButton"), Qt::LeftButton);
        listed = listedTexts(h.view->confirmPanel());
    } else if (place == QLatin1String("duplicates")) {
        ScreenTest::FileHarness<DuplicateFilesTabView> h;
        auto ports = h.quiet(DuplicateFilesTabView::enginePorts());
        ports.scan = answering<DuplicateScanResult>(DuplicateScanResult{
            .groupCount = 1, .count = 1, .totalBytes = kMiB, .elapsedSec = 1,
            .items = {DuplicateItem(path, name, kMiB, date, display, QStringLiteral("abcd1234"))}});
        QVERIFY(h.open(ports) && h.settle());
        h.view->model().toggleAll();
        QTest::mouseClick(h.button("moveButton"), Qt::LeftButton);
        listed = listedTexts(h.view->confirmPanel());
    } else if (place == QLatin1String("large folders")) {
        ScreenTest::FileHarness<LargeFoldersTabView> h;
        auto ports = h.quiet(LargeFoldersTabView::enginePorts());
        LargeFolder folder;
        folder.path = path;
        folder.display = display;
        folder.name = name;
        folder.size = 600 * kMiB;
        folder.safe = true;
        ports.isProtected = [](const QString&) { return false; };
        ports.scan = answering<LargeFolderScanResult, int>(LargeFolderScanResult{
            .minMB = 500, .count = 1, .totalBytes = folder.size, .elapsedSec = 1, .scannedCount = 1, .items = {folder}});
        QVERIFY(h.open(ports) && h.settle());
        h.view->model().toggleAll();
        h.view->requestMove();
        listed = listedTexts(h.view->confirmPanel());
    } else if (place == QLatin1String("caches") || place == QLatin1String("one-click")) {
        const QList<CacheItem> items{CacheItem(home + QStringLiteral("/.cache/") + name, name, kMiB, date,
                                               QStringLiteral("缓存目录"), false)};
        const CacheScanResult caches{.count = 1, .totalBytes = kMiB, .elapsedSec = 1, .items = items};
        if (place == QLatin1String("caches")) {
            CachePane::Ports ports;
            ports.scan = answering<CacheScanResult>(caches);
            ports.move = [](const QStringList&) { return BatchMoveResult{}; };
            CachePane pane({}, ports);
            pane.resize(1000, 720);
            pane.show();
            QVERIFY(QTest::qWaitForWindowExposed(&pane));
            QVERIFY(SweepTest::waitFor([&] { return !pane.isLoading() && pane.model().rowCount() == 1; }));
            pane.model().toggle(0);
            pane.requestMove();
            listed = listedTexts(pane.confirmPanel());
        } else {
            OneClickScanTabView::Ports ports;
            ports.scan = [caches](const OneClickPorts::Progress&, const Platform::ScanStop&) {
                return OneClickScanResult{caches, {}, AutostartScanResult({}, false), 1, 0, 0, 1, QDateTime::currentDateTime()};
            };
            ports.cleanCaches = [](const QStringList&) { return BatchMoveResult{}; };
            OneClickScanTabView view({}, ports);
            view.resize(1032, 760);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QVERIFY(SweepTest::waitFor([&] { return view.result().has_value() && !view.isScanning(); }));
            view.toggleCache(view.result()->cache.items.first());
            view.request(OneClickScanTabView::PendingAction::cleanCache);
            listed = listedTexts(view.confirmPanel());
        }
    } else if (place == QLatin1String("running apps")) {
        // An application named after its bundle folder: its message names
        // it as well as its row, both as the list shows it.
        const RunningAppItem app(4242, name, std::nullopt, std::nullopt, std::nullopt, ActivationPolicy::regular, false);
        const AppUsageScanResult result{.items = {app}, .protectedCount = 0, .systemCount = 0};
        AppUsageTabView view(AppUsagePorts{.scan = [result] { return result; }, .terminate = {}, .settle = [] {}});
        view.resize(1032, 760);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(SweepTest::waitFor([&] { return view.model().rowCount() == 1; }));
        view.model().toggleAll();
        view.killSelected();
        QVERIFY(view.confirmPanel());
        listed = listedTexts(view.confirmPanel());
        QTextDocument message;
        message.setHtml(view.confirmPanel()->messageLabel()->text());
        const QString said = message.toPlainText();
        QVERIFY2(said.contains(shown + QStringLiteral(".bin（PID 4242）")), qPrintable(said));
        QVERIFY2(readableLines(said), qPrintable(said));
    } else if (place == QLatin1String("privacy")) {
        const PrivacyRiskItem item(QStringLiteral("ai_residual"), RiskLevel::medium, path, QStringLiteral("本地模型数据"),
                                   QStringLiteral("不再使用可移入回收站"), true);
        PrivacyConfirmPanel panel({item}, [] {}, [] {});
        listed = panel.lines();
    } else {
        ResidualPane::Ports ports;
        ports.scan = answering<ResidualScanResult>(ResidualScanResult{
            .count = 1, .totalBytes = kMiB, .elapsedSec = 1,
            .items = {ResidualItem(home + QStringLiteral("/.var/app/") + name, name, kMiB, date, false, true)},
            .suspectCount = 1});
        ports.move = [](const QStringList&) { return BatchMoveResult{}; };
        ResidualPane pane({}, ports);
        pane.resize(1000, 720);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QVERIFY(SweepTest::waitFor([&] { return !pane.isLoading() && pane.model().rowCount() == 1; }));
        pane.model().toggle(0);
        pane.requestMove();
        listed = listedTexts(pane.confirmPanel());
    }
    QCOMPARE(listed.size(), 1);
    QVERIFY2(listed.first().contains(shown + QStringLiteral(".bin")), qPrintable(listed.first()));
    QVERIFY2(readable(listed.first()), qPrintable(listed.first()));
}

void TstNameBytes::cardsAndRowsShowTheBytes_data()
{
    addNameRows({QStringLiteral("large folder card"), QStringLiteral("one-click cache row"),
                 QStringLiteral("installed application row"), QStringLiteral("running application row")},
                shownNames());
}

// A large folder's card and a cache row of the one-click scan show the
// name and its place as the other rows do, "\xNN" for a byte that is not
// text.
void TstNameBytes::cardsAndRowsShowTheBytes()
{
    QFETCH(QString, place);
    QFETCH(QByteArray, raw);
    QFETCH(QString, shown);
    const QString name = Platform::pathFromBytes(raw);
    const QString path = m_home->path() + QStringLiteral("/.cache/") + name;
    QStringList texts;
    if (place == QLatin1String("large folder card")) {
        LargeFolder folder;
        folder.path = path;
        folder.display = QStringLiteral("~/.cache/") + name;
        folder.name = name;
        folder.size = 600 * kMiB;
        folder.safe = true;
        FolderCard card(folder, false, {}, {}, {});
        texts << card.findChild<QWidget*>(QStringLiteral("folderName"))->accessibleName();
        for (const QWidget* w : card.findChildren<QWidget*>()) {
            if (!w->accessibleName().isEmpty())
                texts << w->accessibleName();
        }
    } else if (place == QLatin1String("installed application row") || place == QLatin1String("running application row")) {
        const QString appPath = m_home->path() + QStringLiteral("/.cache/") + name + QStringLiteral("/app.AppImage");
        const RowCells cells = place == QLatin1String("installed application row")
            ? InstalledAppRow::cells(InstalledApp(appPath, name, std::nullopt, std::nullopt, kMiB, false, false))
            : RunningAppRow::cells(RunningAppItem(4242, name, std::nullopt, std::nullopt, std::nullopt,
                                                  ActivationPolicy::regular, false));
        texts << cells.cells.at(1).text;
        for (const RowCell& cell : cells.cells) {
            for (const QString& text : {cell.text, cell.sub, cell.tooltip}) {
                if (!text.isEmpty())
                    texts << text;
            }
        }
        if (place == QLatin1String("running application row"))
            texts << QStringLiteral("/.cache/") + shown; // no place on this row
    } else {
        const CacheItem item(path, name, kMiB, QStringLiteral("2024-05-01"), QStringLiteral("缓存目录"), false);
        const OneClickRowLook look = OneClickCacheRow::look(item, false);
        texts << look.title;
        for (const OneClickLine& line : look.lines)
            texts << line.text;
    }
    QCOMPARE(texts.first(), shown);
    QVERIFY2(texts.join(QLatin1Char('\n')).contains(QStringLiteral("/.cache/") + shown), qPrintable(texts.join(QLatin1Char('\n'))));
    for (const QString& text : std::as_const(texts))
        QVERIFY2(readable(text), qPrintable(text));
}

void TstNameBytes::resultBarShowsTheBytes_data()
{
    addNameRows({QStringLiteral("paths"), QStringLiteral("reasons"), QStringLiteral("report"), QStringLiteral("Markdown")},
                shownNames());
}

// A failed move's line in the result bar and in the report names the path
// as its row does, its reason too.
void TstNameBytes::resultBarShowsTheBytes()
{
    QFETCH(QString, place);
    QFETCH(QByteArray, raw);
    QFETCH(QString, shown);
    const QString path = Platform::pathFromBytes(m_h + "/" + raw + ".bin");
    const QList<ReportItem> results{ReportItem(path, 0, false, QStringLiteral("文件不存在：") + path)};
    QString text;
    const CleanupReport report(ReportActionType::moveToTrash, 0, results, {}, DiskInfo(500, 250, 250),
                               DiskInfo(500, 250, 250));
    if (place == QLatin1String("report")) {
        text = ReportTexts::detailLines(report).value(0).text;
    } else if (place == QLatin1String("Markdown")) {
        // The one line of the failed path, in Markdown's own escapes.
        for (const QString& line : MarkdownReportWriter::markdown(report).split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("- [失败]")))
                text = line;
        }
        const QString expected = markdownOf(QStringLiteral("文件不存在：") + m_home->path() + QStringLiteral("/") + shown + QStringLiteral(".bin"));
        QVERIFY2(text.contains(expected), qPrintable(text + QStringLiteral(" / ") + expected));
        QVERIFY2(readable(text), qPrintable(text));
        return;
    } else {
        text = MoveResultText::reasons(results, place == QLatin1String("paths") ? MoveResultText::Reasons::pathLines
                                                                                : MoveResultText::Reasons::distinct);
    }
    QVERIFY2(text.contains(QStringLiteral("文件不存在：") + m_home->path() + QStringLiteral("/") + shown + QStringLiteral(".bin")),
             qPrintable(text));
    // The path lines start on a line of their own: one line per failure.
    QCOMPARE(text.count(QLatin1Char('\n')), place == QLatin1String("paths") ? 1 : 0);
    QVERIFY2(readableLines(text), qPrintable(text));
}

void TstNameBytes::previewTitleShowsTheBytes_data()
{
    addNameRows({QStringLiteral("preview")}, shownNames());
}

void TstNameBytes::previewTitleShowsTheBytes()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, shown);
    const QByteArray file = m_h + "/" + raw + ".txt";
    QVERIFY(writeAt(file, "notes\n"));
    const QString path = Platform::pathFromBytes(file);
    PreviewPanel panel;
    panel.resize(640, 520);
    panel.showFile(Platform::fileUrlOf(path));
    QCOMPARE(panel.shownPath(), path);
    QCOMPARE(panel.titleLabel()->text(), shown + QStringLiteral(".txt"));
    QTextDocument tip;
    tip.setHtml(panel.titleLabel()->toolTip());
    QCOMPARE(tip.toPlainText(), m_home->path() + QStringLiteral("/") + shown + QStringLiteral(".txt"));
    QTRY_VERIFY_WITH_TIMEOUT(!panel.isLoading(), SweepTest::patience);
}

void TstNameBytes::copiedPathNamesThatFile_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("plain"); // copied as it stands
    for (const Name& name : shownNames())
        QTest::addRow("%s", name.tag) << name.raw << false;
    QTest::newRow("a blank") << QByteArray("my report") << false;
    QTest::newRow("a dollar") << QByteArray("price$HOME") << false;
    QTest::newRow("a quote") << QByteArray("it's") << false;
    QTest::newRow("a command after ;") << QByteArray("a;touch PWNED") << false;
    QTest::newRow("a substitution") << QByteArray("$(touch PWNED2)") << false;
    QTest::newRow("backquotes") << QByteArray("`touch PWNED3`") << false;
    QTest::newRow("a glob") << QByteArray("*") << false;
    QTest::newRow("a brace list") << QByteArray("x{a,b}") << false;
    QTest::newRow("a leading dash") << QByteArray("-x") << true;
    QTest::newRow("text beyond ASCII") << QStringLiteral("résumé报告.pdf").toUtf8() << true;
}

// 复制路径 gives one shell word: a plain name as it stands, any other
// quoted ('...', $'...' where a byte or a character that is not seen
// needs it), as GNU ls quotes for a shell. Written into a script that a
// real bash runs, it names exactly that entry and makes nothing else,
// while look-alikes lie beside it; it reads back into the same path.
void TstNameBytes::copiedPathNamesThatFile()
{
    QFETCH(QByteArray, raw);
    QFETCH(bool, plain);
    const QByteArray folder = m_h + "/pasted";
    QVERIFY(mkdirsAt(folder));
    const QByteArray file = folder + "/" + raw;
    QVERIFY(writeAt(file, "mine"));
    const QString path = Platform::pathFromBytes(file);
    for (const QByteArray& lookAlike : lookAlikesOf(path)) {
        if (lookAlike != file)
            QVERIFY(writeAt(lookAlike, "look-alike"));
    }
    const auto entries = [&folder] {
        QByteArrayList names;
        if (DIR* dir = ::opendir(folder.constData())) {
            while (const dirent* entry = ::readdir(dir))
                names << QByteArray(entry->d_name);
            ::closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const QByteArrayList before = entries();

    Platform::RecordingDesktopServices recording;
    Platform::DesktopServices::setInstance(&recording);
    auto restore = qScopeGuard([] { Platform::DesktopServices::setInstance(nullptr); });
    FileUtils::copyPath(path);
    QCOMPARE(recording.calls.size(), 1);
    const QString copied = recording.calls.first().value;
    QCOMPARE(copied == path, plain);
    QVERIFY2(readable(copied), qPrintable(copied));
    if (!plain)
        QVERIFY2(copied.startsWith(QLatin1Char('\'')) || copied.startsWith(QLatin1String("$'")), qPrintable(copied));
    QCOMPARE(Platform::pathOfShellText(copied).value_or(path), path);

    // Pasted into a shell (a script file the shell reads, run in the
    // folder), it is one word naming that file and no other.
    const QByteArray script = m_h + "/paste.sh";
    ::unlink(script.constData());
    QVERIFY(writeAt(script, "printf '%s\\0' " + Platform::pathBytes(copied) + "\ncat -- " + Platform::pathBytes(copied) + "\n"));
    QProcess shell;
    shell.setWorkingDirectory(QString::fromUtf8(folder));
    shell.start(QStringLiteral("/bin/bash"), {Platform::pathFromBytes(script)});
    QVERIFY(shell.waitForFinished(30000));
    QCOMPARE(shell.exitCode(), 0);
    QCOMPARE(shell.readAllStandardOutput(), file + '\0' + "mine");
    QCOMPARE(entries(), before);
    QVERIFY(!lexistsAt(m_h + "/PWNED") && !lexistsAt(m_h + "/PWNED2") && !lexistsAt(m_h + "/PWNED3"));
}

void TstNameBytes::whitelistEntryProtectsTheFolder_data()
{
    addNameRows({QStringLiteral("typed as its row shows it"), QStringLiteral("pasted as 复制路径 copies it"),
                 QStringLiteral("a path the program read")});
}

// An entry names the folder by its bytes however it was given: the cache
// scan shows it protected and the move refuses it.
void TstNameBytes::whitelistEntryProtectsTheFolder()
{
    QFETCH(QString, place);
    QFETCH(QByteArray, raw);
    QFETCH(QString, shown);
    const QString root = CacheScanner::cachesRoot();
    QCOMPARE(root, m_home->path() + QStringLiteral("/.cache"));
    const QByteArray folder = Platform::pathBytes(root) + "/" + raw;
    QVERIFY(mkdirsAt(folder) && writeAt(folder + "/blob", QByteArray(2048, 'c')));
    // A look-alike folder beside it stays cleanable.
    const QString path = Platform::pathFromBytes(folder);
    const QByteArray lookAlike = lookAlikesOf(path).first();
    QVERIFY(mkdirsAt(lookAlike) && writeAt(lookAlike + "/blob", "x"));
    const auto protectedState = [&](const QString& p) -> std::optional<bool> {
        for (const CacheItem& item : CacheScanner::scan().items) {
            if (item.path == p)
                return item.isProtected;
        }
        return std::nullopt;
    };
    QCOMPARE(protectedState(path), std::optional<bool>(false));

    if (place == QLatin1String("a path the program read")) {
        WhiteListStore::add(path);
    } else {
        const QString entry = place.startsWith(QLatin1String("typed")) ? QStringLiteral("~/.cache/") + shown
                                                                       : Platform::shellPathText(path);
        WhiteListPane pane;
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QTRY_VERIFY(!pane.isLoading());
        auto* input = pane.findChild<QLineEdit*>(QStringLiteral("pathInput"));
        QVERIFY(input);
        input->setText(QStringLiteral("  ") + entry + QStringLiteral("  "));
        QTest::mouseClick(pane.findChild<QPushButton*>(QStringLiteral("addButton")), Qt::LeftButton);
        QCOMPARE(WhiteListStore::list(), QStringList{entry});
    }
    // One entry, stored as text the row shows as it was given.
    QCOMPARE(WhiteListStore::list().size(), 1);
    QVERIFY(readable(WhiteListStore::list().first()));
    QVERIFY(WhiteListStore::isProtected(path));
    QVERIFY(WhiteListStore::isProtected(Platform::pathFromBytes(folder + "/blob")));
    QCOMPARE(protectedState(path), std::optional<bool>(true));
    const CacheScanner::MoveResult moved = CacheScanner::moveToTrash({path, QString::fromUtf8(lookAlike)});
    QVERIFY(!moved.results.at(0).ok);
    QVERIFY(lexistsAt(folder + "/blob"));
    // The look-alike (no byte, or another) is not what the entry names.
    QVERIFY(moved.results.at(1).ok);
}

// A real folder whose name holds the characters "\xE9" stays protected by
// the entry that writes it so (written before rows showed a backslash
// escaped): the entry is read as written as well. Typed as its row shows
// it now, "caf\\xE9", an entry names that folder and not the byte's.
void TstNameBytes::whitelistKeepsANameWrittenWithBackslashX()
{
    {
        const QByteArray literal = Platform::pathBytes(CacheScanner::cachesRoot()) + "/new\\xE9";
        const QByteArray bytes = Platform::pathBytes(CacheScanner::cachesRoot()) + "/new\xe9";
        QVERIFY(mkdirsAt(literal) && mkdirsAt(bytes));
        QCOMPARE(Platform::shownPath(Platform::pathFromBytes(literal)).section(QLatin1Char('/'), -1), QStringLiteral("new\\\\xE9"));
        WhiteListStore::add(QStringLiteral("~/.cache/new\\\\xE9"));
        QVERIFY(WhiteListStore::isProtected(Platform::pathFromBytes(literal)));
        QVERIFY(!WhiteListStore::isProtected(Platform::pathFromBytes(bytes)));
    }
    const QByteArray literal = Platform::pathBytes(CacheScanner::cachesRoot()) + "/caf\\xE9";
    const QByteArray bytes = Platform::pathBytes(CacheScanner::cachesRoot()) + "/caf\xe9";
    QVERIFY(mkdirsAt(literal) && writeAt(literal + "/blob", "l"));
    QVERIFY(mkdirsAt(bytes) && writeAt(bytes + "/blob", "b"));
    WhiteListStore::add(QStringLiteral("~/.cache/caf\\xE9"));
    QVERIFY(WhiteListStore::isProtected(Platform::pathFromBytes(literal)));
    QVERIFY(WhiteListStore::isProtected(Platform::pathFromBytes(bytes)));
    QVERIFY(!WhiteListStore::isProtected(Platform::pathFromBytes(Platform::pathBytes(CacheScanner::cachesRoot()) + "/caf")));
    const CacheScanner::MoveResult moved
        = CacheScanner::moveToTrash({Platform::pathFromBytes(literal), Platform::pathFromBytes(bytes)});
    QVERIFY(!moved.results.at(0).ok);
    QVERIFY(!moved.results.at(1).ok);
    QVERIFY(lexistsAt(literal + "/blob") && lexistsAt(bytes + "/blob"));
}

void TstNameBytes::whitelistReadsEveryCopiedAndShownForm_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("pasted"); // the entry as 复制路径 gives it, else as the row shows it
    for (const bool pasted : {true, false}) {
        const char* how = pasted ? "pasted" : "typed as shown";
        for (const Name& name : shownNames())
            QTest::addRow("%s: %s", how, name.tag) << name.raw << pasted;
        QTest::addRow("%s: a blank and a quote", how) << QByteArray("my cache's") << pasted;
        QTest::addRow("%s: a command", how) << QByteArray("a;touch $(x)") << pasted;
    }
}

// An entry pasted as 复制路径 gives it, or typed as the row shows the
// folder, protects that folder, and not its neighbour.
void TstNameBytes::whitelistReadsEveryCopiedAndShownForm()
{
    QFETCH(QByteArray, raw);
    QFETCH(bool, pasted);
    const QByteArray root = Platform::pathBytes(CacheScanner::cachesRoot());
    const QByteArray folder = root + "/" + raw;
    QVERIFY(mkdirsAt(folder) && mkdirsAt(root + "/neighbour"));
    const QString path = Platform::pathFromBytes(folder);
    const QString entry = pasted ? Platform::shellPathText(path)
                                 : QStringLiteral("~/.cache/") + Platform::shownPath(Platform::pathFromBytes(raw));
    WhiteListStore::add(entry);
    QCOMPARE(WhiteListStore::list(), QStringList{entry});
    QVERIFY2(WhiteListStore::isProtected(path), qPrintable(entry));
    QVERIFY(WhiteListStore::isProtected(Platform::pathFromBytes(folder + "/inner")));
    QVERIFY(!WhiteListStore::isProtected(Platform::pathFromBytes(root + "/neighbour")));
}

void TstNameBytes::downloadsSettingLinkedToHomeListsNothing_data()
{
    addNameRows({QStringLiteral("Downloads root")});
    QTest::newRow("Downloads root: a UTF-8 name") << QStringLiteral("Downloads root") << QByteArray("Dl\xc3\xa9")
                                                  << QStringLiteral("Dl\u00e9");
}

// The Downloads folder the desktop's setting names is a link to home: the
// screen falls back to ~/Downloads and lists nothing of home, whatever the
// bytes of the link's name.
void TstNameBytes::downloadsSettingLinkedToHomeListsNothing()
{
    QFETCH(QByteArray, raw);
    const QByteArray link = m_h + "/Dl" + raw;
    QCOMPARE(::symlink(m_h.constData(), link.constData()), 0);
    QVERIFY(mkdirsAt(m_h + "/proj") && writeAt(m_h + "/proj/main.c", "int main;"));
    QVERIFY(writeAt(m_h + "/notes.txt", "notes"));
    // The setting is written as xdg-user-dirs writes it: "\\" for a backslash.
    const QByteArray written = QByteArray(raw).replace("\\", "\\\\");
    QVERIFY(mkdirsAt(m_h + "/.config")
            && writeAt(m_h + "/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Dl" + written + "\"\n"));
    QCOMPARE(Platform::pathBytes(Platform::downloadsPath()), link);

    QCOMPARE(Platform::downloadsScanRoot(), m_home->path() + QStringLiteral("/Downloads"));
    const DownloadScanResult r = DownloadScanner::scan();
    QStringList listed;
    for (const DownloadItem& item : r.items)
        listed << item.path;
    QCOMPARE(listed, QStringList{});
    const DownloadScanner::MoveResult moved = DownloadScanner::moveToTrash(
        {Platform::pathFromBytes(link + "/notes.txt"), Platform::pathFromBytes(link + "/proj")});
    QVERIFY(!moved.results.at(0).ok);
    QVERIFY(!moved.results.at(1).ok);
    QVERIFY(lexistsAt(m_h + "/notes.txt") && lexistsAt(m_h + "/proj/main.c"));
}

void TstNameBytes::updateLeftoversFollowNoLinkOfThatName_data()
{
    addNameRows({QStringLiteral("update leftovers")});
}

// The Downloads folder the setting names is a link, and a real folder of
// the look-alike name lies beside it: the update's leftover parts are
// cleared in no folder the link leads to.
void TstNameBytes::updateLeftoversFollowNoLinkOfThatName()
{
    QFETCH(QByteArray, raw);
    const QByteArray link = m_h + "/Dl" + raw;
    const QByteArray elsewhere = m_h + "/elsewhere";
    const QByteArray part = elsewhere + "/Sweepbarrow_update.abc123.part";
    QVERIFY(mkdirsAt(elsewhere) && writeAt(part, "partial"));
    QCOMPARE(::symlink(elsewhere.constData(), link.constData()), 0);
    QVERIFY(mkdirsAt(lookAlikesOf(Platform::pathFromBytes(link)).first()));
    const QByteArray written = QByteArray(raw).replace("\\", "\\\\");
    QVERIFY(mkdirsAt(m_h + "/.config")
            && writeAt(m_h + "/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Dl" + written + "\"\n"));
    QCOMPARE(Platform::pathBytes(Platform::downloadsPath()), link);
    UpdateManager::removeLeftoverDownloads();
    QVERIFY(lexistsAt(part));
}

void TstNameBytes::removingAnAppImageQuitsNoLookAlike_data()
{
    addNameRows({QStringLiteral("AppImage")});
}

// Removing the AppImage whose name holds the bytes quits nothing of a
// running look-alike (the name read as text, each such byte lost), lists it
// as not running, and moves it to the Trash under its own bytes.
void TstNameBytes::removingAnAppImageQuitsNoLookAlike()
{
    QFETCH(QByteArray, raw);
    const QByteArray sleep = readAt("/bin/sleep");
    QVERIFY(!sleep.isEmpty());
    const QByteArray apps = m_h + "/Applications";
    QVERIFY(mkdirsAt(apps));
    const QByteArray mine = apps + "/" + raw + ".AppImage";
    QVERIFY(writeAt(mine, sleep, 0755));
    const QString path = Platform::pathFromBytes(mine);
    // Look-alikes run: the path read as text names them.
    std::vector<std::unique_ptr<QProcess>> others;
    auto stop = qScopeGuard([&] {
        for (const auto& other : others) {
            other->kill();
            other->waitForFinished(5000);
        }
    });
    const QList<QByteArray> lookAlikes = lookAlikesOf(path);
    for (const QByteArray& lookAlike : lookAlikes) {
        QVERIFY(lookAlike != mine);
        QVERIFY(writeAt(lookAlike, sleep, 0755));
        auto& other = others.emplace_back(std::make_unique<QProcess>());
        other->setProgram(QString::fromUtf8(lookAlike));
        other->setArguments({QStringLiteral("300")});
        other->start();
        QVERIFY(other->waitForStarted(10000));
        const QByteArray exeLink = "/proc/" + QByteArray::number(other->processId()) + "/exe";
        QVERIFY(QTest::qWaitFor([&] {
            char target[4096];
            const ssize_t n = ::readlink(exeLink.constData(), target, sizeof target);
            return n > 0 && QByteArray(target, n) == lookAlike;
        }, 10000));
    }

    const InstalledAppScanResult r = InstalledAppScanner::scan();
    std::optional<InstalledApp> listed;
    for (const InstalledApp& app : r.items) {
        if (app.path == path)
            listed = app;
    }
    QVERIFY(listed);

    const InstalledAppScanner::MoveResult moved = InstalledAppScanner::moveToTrash({path}, AsListed::of(r.roots, QList<InstalledApp>{*listed}));
    QCOMPARE(moved.results.size(), 1);
    QVERIFY2(moved.results.first().ok, qPrintable(moved.results.first().error.value_or(QString())));
    QVERIFY(!lexistsAt(mine));
    QCOMPARE(QByteArray::fromPercentEncoding(trashRecordPath(raw + ".AppImage")), mine);
    QTest::qWait(300);
    for (qsizetype i = 0; i < lookAlikes.size(); ++i) {
        QCOMPARE(others.at(size_t(i))->state(), QProcess::Running);
        QVERIFY(lexistsAt(lookAlikes.at(i)));
    }
    QVERIFY(!listed->isRunning);
}

void TstNameBytes::homeWhoseNameIsNotText_data()
{
    addNameRows({QStringLiteral("home")});
}

// HOME (and so the base folders) names a folder whose name is not text,
// a look-alike beside it: the home, the cache, config and data folders,
// the Trash and the settings file are that folder's, and a cache moved to
// the Trash lands in its own Trash, never the look-alike's.
void TstNameBytes::homeWhoseNameIsNotText()
{
    QFETCH(QByteArray, raw);
    const QByteArray home = m_h + "/" + raw;
    QVERIFY(mkdirsAt(home + "/.cache/app") && writeAt(home + "/.cache/app/blob", QByteArray(4096, 'b')));
    for (const QByteArray& lookAlike : lookAlikesOf(Platform::pathFromBytes(home)))
        QVERIFY(mkdirsAt(lookAlike + "/.cache/app") && mkdirsAt(lookAlike + "/.config") && mkdirsAt(lookAlike + "/.local/share"));
    const QByteArray saved[] = {qgetenv("HOME"), qgetenv("XDG_CACHE_HOME"), qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_DATA_HOME")};
    auto restore = qScopeGuard([&saved] {
        qputenv("HOME", saved[0]);
        qputenv("XDG_CACHE_HOME", saved[1]);
        qputenv("XDG_CONFIG_HOME", saved[2]);
        qputenv("XDG_DATA_HOME", saved[3]);
    });
    qputenv("HOME", home);
    qunsetenv("XDG_CACHE_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");

    QCOMPARE(Platform::pathBytes(Platform::homePath()), home);
    QCOMPARE(Platform::pathBytes(CacheScanner::cachesRoot()), home + "/.cache");
    QCOMPARE(Platform::pathBytes(Platform::trashFilesPath()), home + "/.local/share/Trash/files");
    QCOMPARE(Platform::pathBytes(Platform::UserDefaults::storePath()), home + "/.config/sweepbarrow/defaults.json");

    // The settings are written into that home, and read back from it.
    WhiteListStore::add(QStringLiteral("~/kept"));
    Platform::UserDefaults::waitForQueuedWrites();
    QVERIFY(lexistsAt(home + "/.config/sweepbarrow/defaults.json"));
    QCOMPARE(WhiteListStore::list(), QStringList{QStringLiteral("~/kept")});
    QVERIFY(WhiteListStore::isProtected(Platform::pathFromBytes(home + "/kept/x")));

    // A cache is listed under that home and moved into its own Trash.
    const QString cache = Platform::pathFromBytes(home + "/.cache/app");
    const CacheScanResult scanned = CacheScanner::scan();
    QCOMPARE(scanned.items.size(), 1);
    QCOMPARE(scanned.items.first().path, cache);
    const CacheScanner::MoveResult moved = CacheScanner::moveToTrash({cache}, AsListed::of(scanned.roots, scanned.items));
    QVERIFY2(moved.results.first().ok, qPrintable(moved.results.first().error.value_or(QString())));
    QVERIFY(lexistsAt(home + "/.local/share/Trash/files/app/blob"));
    for (const QByteArray& lookAlike : lookAlikesOf(Platform::pathFromBytes(home))) {
        QVERIFY(lexistsAt(lookAlike + "/.cache/app"));
        QVERIFY(!lexistsAt(lookAlike + "/.local/share/Trash"));
        QVERIFY(!lexistsAt(lookAlike + "/.config/sweepbarrow"));
    }
}

// Pictures to look at (snapshots/screens/name-bytes-*.png): the large
// files confirmation and the preview of names that are not text, each
// beside a look-alike of the same size.
void TstNameBytes::picturesOfConfirmationAndPreviewTitle()
{
    QList<LargeFile> items;
    for (const Name& name : shownNames()) {
        const QString file = Platform::pathFromBytes(name.raw + ".bin");
        const QString lookAlike = QString::fromUtf8(lookAlikesOf(file).first());
        QStringList forms{file};
        if (lookAlike != file)
            forms << lookAlike;
        for (const QString& shown : std::as_const(forms))
            items << LargeFile(m_home->path() + QStringLiteral("/Documents/") + shown, shown, 300 * kMiB,
                               QStringLiteral("2024-05-01"), QStringLiteral("~/Documents/") + shown, false);
    }
    ScreenTest::FileHarness<LargeFilesTabView> h;
    auto ports = h.quiet(LargeFilesTabView::enginePorts());
    ports.scan = answering<LargeScanResult, int>(LargeScanResult{
        .minMB = 100, .count = items.size(), .totalBytes = 300 * kMiB * items.size(), .elapsedSec = 1, .items = items});
    QVERIFY(h.open(ports) && h.settle());
    h.view->model().toggleAll();
    QTest::mouseClick(h.button("moveButton"), Qt::LeftButton);
    QVERIFY(h.view->isConfirmVisible());
    QTest::qWait(50);
    const QImage confirm = h.view->window()->grab().toImage();
    QVERIFY(SnapshotSupport::colours(confirm) > 8);
    QVERIFY(confirm.save(SnapshotSupport::snapshotDir() + QStringLiteral("/name-bytes-confirmation.png")));

    const QByteArray file = m_h + "/f\xeate-big " + names().at(1).raw + ".txt";
    QVERIFY(writeAt(file, "notes\n"));
    PreviewPanel panel;
    SnapshotSupport::showWhite(&panel, 640, 360);
    panel.showFile(Platform::fileUrlOf(Platform::pathFromBytes(file)));
    QTRY_VERIFY_WITH_TIMEOUT(!panel.isLoading(), SweepTest::patience);
    QTest::qWait(50);
    const QImage preview = panel.grab().toImage();
    QVERIFY(SnapshotSupport::colours(preview) > 8);
    QVERIFY(preview.save(SnapshotSupport::snapshotDir() + QStringLiteral("/name-bytes-preview.png")));
}

QTEST_MAIN(TstNameBytes)
#include "tst_name_bytes.moc"
