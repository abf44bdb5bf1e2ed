// One real road per screen on a fixture home: the one-click scan, the deep
// clean panes and the privacy check with the real engines (real ps, lsof
// and du; systemctl is a fake script), checking what reached the Trash and
// that nothing else in the home changed. No process is ended.

#include "app/components/ConfirmPanel.h"
#include "app/components/HintBanner.h"
#include "app/components/Theme.h"
#include "platform/Platform.h"
#include "platform/Trash.h"
#include "screens/sweep/DeepCleanTabView.h"
#include "screens/sweep/OneClickScanTabView.h"
#include "screens/sweep/OneClickSections.h"
#include "screens/sweep/PrivacyTabView.h"
#include "platform/UserDefaults.h"
#include "safety/WhiteListStore.h"
#include "screens/sweep/WhiteListNote.h"
#include "support/FixtureHome.h"
#include "support/InodeReuse.h"
#include "support/Settle.h"
#include "snapshot_support.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace Sweep;

namespace {

// Every file and folder of the home with its size, except the Trash and
// the fake tools.
QMap<QString, qint64> tree(const QString& root)
{
    QMap<QString, qint64> out;
    const QString trash = QFileInfo(Platform::trashFilesPath()).absolutePath();
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(trash) || path.startsWith(root + QStringLiteral("/tools")))
            continue;
        out.insert(path.mid(root.size() + 1), it.fileInfo().isDir() ? -1 : it.fileInfo().size());
    }
    return out;
}

// `before` without the entries at or below `gone`.
QMap<QString, qint64> without(QMap<QString, qint64> before, const QStringList& gone)
{
    for (auto it = before.begin(); it != before.end();) {
        bool drop = false;
        for (const QString& g : gone)
            drop = drop || it.key() == g || it.key().startsWith(g + QLatin1Char('/'));
        it = drop ? before.erase(it) : std::next(it);
    }
    return before;
}

bool inTrash(const QString& name)
{
    return QFileInfo::exists(Platform::trashFilesPath() + QLatin1Char('/') + name);
}

QWidget* showScreen(QWidget* view)
{
    view->resize(1032, 760);
    view->show();
    (void)QTest::qWaitForWindowExposed(view);
    return view;
}

} // namespace

class TstSweepScreensReal : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void oneClickCleansTickedCache();
    void oneClickMovesOnlyTheListedCache();
    void deepCleanMovesCacheAndLeftover();
    void privacyMovesTheKey();
    void aKeyFolderLeadingToTheRootIsSaid();
    void unreadableWhitelistIsSaid_data();
    void unreadableWhitelistIsSaid();

private:
    std::unique_ptr<FixtureHome> m_home;
};

void TstSweepScreensReal::init()
{
    m_home = std::make_unique<FixtureHome>();
    QVERIFY(m_home->isValid());
    Theme::initResources();
    // Caches, a leftover of a removed application, a loose ~/.ssh with a key.
    m_home->makeFile(QStringLiteral(".cache/appcache/blob.bin"), 64 * 1024);
    m_home->makeFile(QStringLiteral(".cache/keepme/data.bin"), 8 * 1024);
    m_home->makeFile(QStringLiteral(".var/app/org.gone.App/data/blob"), 700);
    m_home->makeFile(QStringLiteral("Documents/report.txt"), 100);
    m_home->makeFileWithContent(QStringLiteral(".ssh/id_rsa"), "-----BEGIN OPENSSH PRIVATE KEY-----\nnot a real key\n");
    m_home->makeFileWithContent(QStringLiteral(".ssh/known_hosts"), "host ssh-ed25519 AAAA\n");
    QVERIFY(::chmod(QFile::encodeName(m_home->filePath(QStringLiteral(".ssh"))).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(m_home->filePath(QStringLiteral(".ssh/id_rsa"))).constData(), 0644) == 0);
    // The user's systemd is never asked: a script that answers nothing.
    const QString tool = m_home->makeFileWithContent(QStringLiteral("tools/systemctl"), "#!/bin/sh\nexit 0\n");
    QFile(tool).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Platform::setToolPathForTesting(Platform::Tool::Systemctl, tool);
    QVERIFY(Platform::ensureTrashFolders());
}

void TstSweepScreensReal::cleanup()
{
    Platform::setToolPathForTesting(Platform::Tool::Systemctl, std::nullopt);
    QApplication::processEvents();
    m_home.reset();
}

void TstSweepScreensReal::oneClickCleansTickedCache()
{
    const auto before = tree(m_home->path());
    OneClickScanTabView view;
    showScreen(&view);
    QVERIFY(SweepTest::waitFor([&] { return view.result().has_value() && !view.isScanning(); }));
    const OneClickScanResult r = *view.result();
    QCOMPARE(r.cache.count, 2);
    QVERIFY(!r.processes.isEmpty());
    const auto entry = std::find_if(r.cache.items.cbegin(), r.cache.items.cend(), [](const CacheItem& i) { return i.name == QStringLiteral("appcache"); });
    QVERIFY(entry != r.cache.items.cend());

    view.toggleCache(*entry);
    view.request(OneClickScanTabView::PendingAction::cleanCache);
    QTest::mouseClick(view.confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(SweepTest::waitFor([&] { return view.bar().has_value() && !view.acting(); }));
    QCOMPARE(view.bar()->kind, BarKind::ok);
    QVERIFY(view.bar()->text.startsWith(QStringLiteral("已清理 1 个缓存条目")));
    QVERIFY(inTrash(QStringLiteral("appcache")));
    QCOMPARE(tree(m_home->path()), without(before, {QStringLiteral(".cache/appcache")}));
    // The rescan after the act sees one cache entry left.
    QVERIFY(SweepTest::waitFor([&] { return view.isScanning(); }));
    QVERIFY(SweepTest::waitFor([&] { return !view.isScanning(); }));
    QCOMPARE(view.result()->cache.count, 1);
}

// The ticked cache entry is deleted and made again at its size (on its
// old inode where the file system hands it back), with its times put back,
// between the scan and the confirm: the one-click clean holds the move to
// what its scan listed, so the new entry stays.
void TstSweepScreensReal::oneClickMovesOnlyTheListedCache()
{
    const QString path = m_home->filePath(QStringLiteral(".cache/thumbs.db"));
    m_home->makeFile(QStringLiteral(".cache/thumbs.db"), 32 * 1024);
    OneClickScanTabView view;
    showScreen(&view);
    QVERIFY(SweepTest::waitFor([&] { return view.result().has_value() && !view.isScanning(); }));
    const QList<CacheItem>& items = view.result()->cache.items;
    const auto it = std::find_if(items.cbegin(), items.cend(), [](const CacheItem& i) { return i.name == QStringLiteral("thumbs.db"); });
    QVERIFY(it != items.cend());
    const CacheItem entry = *it;
    const InodeReuse::Remade remade = InodeReuse::remakeItem(path, [&] {
        return !m_home->makeFile(QStringLiteral(".cache/thumbs.db"), 32 * 1024, 'n').isEmpty();
    });
    QVERIFY2(remade != InodeReuse::Remade::failed, "the entry is made again");
    const auto before = tree(m_home->path());

    view.toggleCache(entry);
    view.request(OneClickScanTabView::PendingAction::cleanCache);
    QTest::mouseClick(view.confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(SweepTest::waitFor([&] { return view.bar().has_value() && !view.acting(); }));
    QVERIFY(view.bar()->kind != BarKind::ok);
    QVERIFY(!inTrash(QStringLiteral("thumbs.db")));
    QCOMPARE(tree(m_home->path()), before);
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll().startsWith("nnnn"));
    if (remade != InodeReuse::Remade::onSameInode)
        QSKIP(InodeReuse::notOnSameInode);
}

void TstSweepScreensReal::deepCleanMovesCacheAndLeftover()
{
    const auto before = tree(m_home->path());
    QList<CleanupReport> reports;
    ScreenContext context{.onReport = [&](const CleanupReport& r) { reports << r; }, .diskSnapshot = {}, .onNavigate = {}, .diskInfo = {}};
    DeepCleanTabView view(context);
    showScreen(&view);

    auto* cache = qobject_cast<CachePane*>(view.pane());
    QVERIFY(SweepTest::waitFor([&] { return cache->result().has_value() && !cache->isLoading(); }));
    const int row = cache->result()->items.at(0).name == QStringLiteral("appcache") ? 0 : 1;
    cache->model().toggle(row);
    cache->requestMove();
    QTest::mouseClick(cache->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(SweepTest::waitFor([&] { return reports.size() == 1; }));
    QCOMPARE(reports.at(0).results.size(), 1);
    QVERIFY(reports.at(0).results.at(0).ok);
    QVERIFY(inTrash(QStringLiteral("appcache")));

    view.setSubTab(DeepCleanTabView::SubTab::residual);
    auto* residual = qobject_cast<ResidualPane*>(view.pane());
    QVERIFY(SweepTest::waitFor([&] { return residual->result().has_value() && !residual->isLoading(); }));
    QCOMPARE(residual->result()->suspectCount, 1);
    QTest::mouseClick(residual->findChild<QPushButton*>(QStringLiteral("suspectButton")), Qt::LeftButton);
    QCOMPARE(residual->model().tickedCount(), 1);
    residual->requestMove();
    QTest::mouseClick(residual->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(SweepTest::waitFor([&] { return reports.size() == 2; }));
    QVERIFY(reports.at(1).results.at(0).ok);
    QVERIFY(inTrash(QStringLiteral("org.gone.App")));

    QCOMPARE(tree(m_home->path()), without(before, {QStringLiteral(".cache/appcache"), QStringLiteral(".var/app/org.gone.App")}));
}

void TstSweepScreensReal::privacyMovesTheKey()
{
    const auto before = tree(m_home->path());
    PrivacyTabView view;
    showScreen(&view);
    QVERIFY(SweepTest::waitFor([&] { return view.result().has_value() && !view.isLoading(); }));
    int keyRow = -1;
    for (int i = 0; i < view.result()->items.size(); ++i) {
        const PrivacyRiskItem& item = view.result()->items.at(i);
        // The findings name paths, never what the files hold.
        QVERIFY(!item.detail.contains(QStringLiteral("not a real key")) && !item.recommendation.contains(QStringLiteral("not a real key")));
        if (item.path == m_home->filePath(QStringLiteral(".ssh/id_rsa")))
            keyRow = i;
    }
    QVERIFY(keyRow >= 0);
    QVERIFY(view.result()->items.at(keyRow).cleanable);
    view.model().toggle(keyRow);
    view.requestClean();
    QTest::mouseClick(view.panel()->confirmButton(), Qt::LeftButton);
    QVERIFY(SweepTest::waitFor([&] { return view.bar().has_value() && view.bar()->text.startsWith(QStringLiteral("清理完成")); }));
    QCOMPARE(view.bar()->text, QStringLiteral("清理完成：移入回收站成功 1 个，失败 0 个"));
    QVERIFY(inTrash(QStringLiteral("id_rsa")));
    QCOMPARE(tree(m_home->path()), without(before, {QStringLiteral(".ssh/id_rsa")}));
    QVERIFY(SweepTest::waitFor([&] { return !view.isLoading(); }));
}

// A link in ~/.ssh that leads to / keeps everything: the caches and
// leftover panes list nothing, the privacy check offers nothing to clean,
// and each screen's banner says first which protected folder leads where.
void TstSweepScreensReal::aKeyFolderLeadingToTheRootIsSaid()
{
    QVERIFY(QFile::link(QStringLiteral("/"), m_home->filePath(QStringLiteral(".ssh/root"))));
    const QString said = QStringLiteral("**受保护目录 ~/.ssh 指向 /，其下的内容均不会列出或移动**\n");
    const auto before = tree(m_home->path());
    ScreenContext context{.onReport = {}, .diskSnapshot = {}, .onNavigate = {}, .diskInfo = {}};
    DeepCleanTabView view(context);
    showScreen(&view);
    auto* cache = qobject_cast<CachePane*>(view.pane());
    QVERIFY(SweepTest::waitFor([&] { return cache->result().has_value() && !cache->isLoading(); }));
    QVERIFY(cache->result()->items.isEmpty());
    auto* hint = view.findChild<HintBanner*>(QStringLiteral("hint"));
    QVERIFY(hint);
    QVERIFY2(hint->text().startsWith(said), qPrintable(hint->text()));
    QVERIFY(SweepTest::settleLayout(&view));
    QVERIFY(view.grab().toImage().save(SnapshotSupport::snapshotDir() + QStringLiteral("/deep-clean-key-folder-root.png")));
    view.setSubTab(DeepCleanTabView::SubTab::residual);
    auto* residual = qobject_cast<ResidualPane*>(view.pane());
    QVERIFY(SweepTest::waitFor([&] { return residual->result().has_value() && !residual->isLoading(); }));
    QVERIFY(residual->result()->items.isEmpty());
    QVERIFY(hint->text().startsWith(said));

    PrivacyTabView privacy;
    showScreen(&privacy);
    QVERIFY(SweepTest::waitFor([&] { return privacy.result().has_value() && !privacy.isLoading(); }));
    QVERIFY(!privacy.result()->items.isEmpty());
    for (const PrivacyRiskItem& item : privacy.result()->items)
        QVERIFY2(!item.cleanable, qPrintable(item.path));
    auto* privacyHint = privacy.findChild<HintBanner*>(QStringLiteral("hint"));
    QVERIFY(privacyHint && privacyHint->text().startsWith(said));
    QCOMPARE(tree(m_home->path()), before);
}

QTEST_MAIN(TstSweepScreensReal)
#include "tst_sweep_screens_real.moc"

void TstSweepScreensReal::unreadableWhitelistIsSaid_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("reason");
    QTest::newRow("damaged") << QStringLiteral("damaged") << QStringLiteral("文件已损坏");
    QTest::newRow("not an object") << QStringLiteral("array") << QStringLiteral("文件已损坏");
    QTest::newRow("oversized") << QStringLiteral("oversized") << QStringLiteral("文件过大");
    QTest::newRow("a FIFO") << QStringLiteral("fifo") << QStringLiteral("不是普通文件");
    QTest::newRow("a link to /dev/zero") << QStringLiteral("zero") << QStringLiteral("不是普通文件");
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("不是普通文件");
    QTest::newRow("not a list of texts") << QStringLiteral("number") << QStringLiteral("设置内容格式不符");
}

// The settings file cannot be read: the cache and leftover panes and the
// one-click cache stage say so above their rows (which file, why), tick
// nothing for the user (no select-all, no ticking of suspects) and still
// let a row be ticked by hand. The next write keeps the file aside, and
// the whitelist protects again.
void TstSweepScreensReal::unreadableWhitelistIsSaid()
{
    QFETCH(QString, form);
    QFETCH(QString, reason);
    const QString store = m_home->filePath(QStringLiteral(".config/sweepbarrow/defaults.json"));
    const QByteArray storeBytes = QFile::encodeName(store);
    QVERIFY(!m_home->makeDir(QStringLiteral(".config/sweepbarrow")).isEmpty());
    if (form == QLatin1String("damaged"))
        m_home->makeFileWithContent(QStringLiteral(".config/sweepbarrow/defaults.json"), "{\"deepCleanWhiteListPaths\": [\"~/.cache/keepme\"");
    else if (form == QLatin1String("array"))
        m_home->makeFileWithContent(QStringLiteral(".config/sweepbarrow/defaults.json"), "[\"~/.cache/keepme\"]");
    else if (form == QLatin1String("number"))
        m_home->makeFileWithContent(QStringLiteral(".config/sweepbarrow/defaults.json"), "{\"deepCleanWhiteListPaths\": 7}");
    else if (form == QLatin1String("oversized"))
        m_home->makeSparseFile(QStringLiteral(".config/sweepbarrow/defaults.json"), 5 * 1024 * 1024);
    else if (form == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(storeBytes.constData(), 0600), 0);
    else if (form == QLatin1String("zero"))
        QCOMPARE(::symlink("/dev/zero", storeBytes.constData()), 0);
    else
        QVERIFY(!m_home->makeDir(QStringLiteral(".config/sweepbarrow/defaults.json")).isEmpty());
    const QString note = QStringLiteral("无法读取白名单设置（~/.config/sweepbarrow/defaults.json：%1），为安全起见未自动勾选任何条目").arg(reason);

    DeepCleanTabView deep(ScreenContext{});
    showScreen(&deep);
    auto* cache = qobject_cast<CachePane*>(deep.pane());
    QVERIFY(SweepTest::waitFor([&] { return cache->result().has_value() && !cache->isLoading(); }));
    QCOMPARE(cache->result()->whitelistTrouble, note);
    QVERIFY(cache->whiteListNote()->isVisible());
    QCOMPARE(cache->whiteListNote()->text(), note);
    QVERIFY(!cache->listPanel()->header()->checkBox()->isEnabled());
    QCOMPARE(cache->model().tickedCount(), 0);
    cache->model().toggle(0); // by hand, one row
    QCOMPARE(cache->model().tickedCount(), 1);

    deep.setSubTab(DeepCleanTabView::SubTab::residual);
    auto* residual = qobject_cast<ResidualPane*>(deep.pane());
    QVERIFY(SweepTest::waitFor([&] { return residual->result().has_value() && !residual->isLoading(); }));
    QCOMPARE(residual->result()->suspectCount, 1);
    QVERIFY(residual->whiteListNote()->isVisible());
    QCOMPARE(residual->whiteListNote()->text(), note);
    auto* suspects = residual->findChild<QPushButton*>(QStringLiteral("suspectButton"));
    QVERIFY(!suspects->isEnabled());
    residual->tickSuspects();
    QCOMPARE(residual->model().tickedCount(), 0);

    OneClickScanTabView oneClick;
    showScreen(&oneClick);
    QVERIFY(SweepTest::waitFor([&] { return oneClick.result().has_value() && !oneClick.isScanning(); }));
    QVERIFY(oneClick.whiteListNote()->isVisible());
    QCOMPARE(oneClick.whiteListNote()->text(), note);
    QVERIFY(!oneClick.results()->cache()->selectAll()->isEnabled());
    oneClick.selectAllCache();
    QVERIFY(oneClick.selectedCacheItems().isEmpty());

    // The whitelist pane says its list is not the user's; adding to it
    // keeps what stood there aside, and the whitelist is read again and
    // spares its entry.
    deep.setSubTab(DeepCleanTabView::SubTab::whiteList);
    auto* list = qobject_cast<WhiteListPane*>(deep.pane());
    QVERIFY(list);
    QVERIFY(SweepTest::waitFor([&] { return !list->isLoading(); }));
    QVERIFY(list->note()->isVisible());
    QCOMPARE(list->note()->text(),
             QStringLiteral("无法读取白名单设置（~/.config/sweepbarrow/defaults.json：%1），白名单暂不保护任何路径；添加路径时原文件将另存为 .damaged 备份")
                 .arg(reason));
    list->input()->setText(QStringLiteral("~/.cache/keepme"));
    QTest::mouseClick(list->addButton(), Qt::LeftButton);
    QVERIFY(!list->note()->isVisible());
    Platform::UserDefaults::waitForQueuedWrites(); // written on the settings writer
    struct stat aside {};
    if (form != QLatin1String("number")) // a file that was read is written over
        QCOMPARE(::lstat((storeBytes + ".damaged").constData(), &aside), 0);
    QCOMPARE(WhiteListStore::list(), QStringList{QStringLiteral("~/.cache/keepme")});
    deep.setSubTab(DeepCleanTabView::SubTab::cache);
    cache = qobject_cast<CachePane*>(deep.pane());
    QVERIFY(SweepTest::waitFor([&] { return cache->result().has_value() && !cache->isLoading(); }));
    QVERIFY(cache->result()->whitelistTrouble.isEmpty());
    QVERIFY(!cache->whiteListNote()->isVisible());
    QVERIFY(cache->listPanel()->header()->checkBox()->isEnabled());
    const auto keepme = std::find_if(cache->result()->items.cbegin(), cache->result()->items.cend(),
                                     [](const CacheItem& i) { return i.name == QStringLiteral("keepme"); });
    QVERIFY(keepme != cache->result()->items.cend() && keepme->isProtected);
}
