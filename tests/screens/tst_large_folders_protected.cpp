// The large folders screen on a Linux home, through the real engine: a
// desktop folder such as ~/.config is listed but shown protected (its box
// disabled, a "受保护" badge), cannot be ticked, and the engine refuses to
// move it; the folder beside it moves as before. So are home itself (the
// first card) and the user folders user-dirs.dirs names in Chinese, which
// are classified as their English twins; a protected folder shows no
// green seal. That screen is saved as a picture under
// ${SWEEP_BUILD_DIR}/snapshots/screens/.

#include "screens/files/LargeFoldersTabView.h"
#include "file_screen_harness.h"

#include "app/components/ConfirmPanel.h"
#include "app/components/HintBanner.h"
#include "engines/LargeFolderScanner.h"
#include "screens/files/FolderCard.h"
#include "snapshot_support.h"
#include "support/FixtureHome.h"
#include "support/Settle.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace Sweep;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

FolderCard* cardOf(LargeFoldersTabView* view, const QString& path)
{
    for (FolderCard* card : view->cards()) {
        if (card->folder().path == path)
            return card;
    }
    return nullptr;
}

// A file whose blocks are allocated (not written): it counts in what du
// measures, as a real file of that size does.
bool makeAllocatedFile(const FixtureHome& home, const QString& relative, qint64 size)
{
    const QString path = home.makeFile(relative, 0);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::posix_fallocate(fd, 0, off_t(size)) == 0;
    ::close(fd);
    return ok;
}

} // namespace

class TstLargeFoldersProtected : public QObject {
    Q_OBJECT

private slots:
    void configShownProtectedAndRefused();
    void homeAndUserFoldersShownProtected();
    void aKeyFolderLeadingHomeIsSaid();
};

void TstLargeFoldersProtected::configShownProtectedAndRefused()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    home.makeSparseFile(QStringLiteral(".config/app/state.db"), 300 * kMiB);
    home.makeFile(QStringLiteral(".config/monitors.xml"), 10);
    home.makeSparseFile(QStringLiteral("Projects/app/build.bin"), 250 * kMiB);
    const QString config = home.filePath(QStringLiteral(".config"));
    const QString projects = home.filePath(QStringLiteral("Projects"));

    ScreenTest::FileHarness<LargeFoldersTabView> h;
    LargeFoldersTabView* view = h.open(h.quiet(LargeFoldersTabView::enginePorts()));
    QVERIFY(view);
    QVERIFY(SweepTest::waitFor([&] { return view->result().has_value() && !view->isLoading(); }));

    FolderCard* configCard = cardOf(view, config);
    FolderCard* projectsCard = cardOf(view, projects);
    QVERIFY(configCard && projectsCard);
    QVERIFY(configCard->isProtected() && view->isProtected(configCard->folder()));
    QVERIFY(!configCard->checkBox()->isEnabled());
    QVERIFY(configCard->protectedBadge()->isVisibleTo(configCard));
    QCOMPARE(configCard->checkBox()->toolTip(), QStringLiteral("受保护目录，不可移入回收站"));
    QVERIFY(!projectsCard->isProtected() && projectsCard->checkBox()->isEnabled());
    QVERIFY(!projectsCard->protectedBadge()->isVisibleTo(projectsCard));
    QVERIFY(!view->safeItems().contains(configCard->folder()));

    // Neither a click, nor a toggle, nor select-all ticks it.
    QTest::mouseClick(configCard->checkBox(), Qt::LeftButton);
    view->model().toggle(view->model().rowOf(configCard->folder().id));
    QVERIFY(!view->model().isTicked(configCard->folder().id));
    QCOMPARE(*view->bar(), (BarMessage{QStringLiteral("受保护目录，不可移入回收站"), BarKind::warn}));
    view->model().toggleAll();
    QCOMPARE(view->selectedFolders().size(), view->result()->items.size() - 1);
    QVERIFY(view->model().isTicked(projectsCard->folder().id));

    // Only the folder beside it goes.
    view->model().clearTicks();
    view->toggle(projectsCard->folder());
    QTest::mouseClick(h.button("moveButton"), Qt::LeftButton);
    QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    QVERIFY(SweepTest::waitFor([&] { return h.reports.size() == 1; }));
    QCOMPARE(h.reports.first().successCount, 1);
    QVERIFY(!QFileInfo::exists(projects));
    QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral(".config/monitors.xml"))));

    // The engine refuses the folder itself whoever asks.
    const auto moved = LargeFolderScanner::moveToTrash({config});
    QCOMPARE(moved.results.first().error, std::optional<QString>(QStringLiteral("路径位于受保护目录：") + config));
    QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral(".config/app/state.db"))));
}

void TstLargeFoldersProtected::homeAndUserFoldersShownProtected()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    home.makeFileWithContent(QStringLiteral(".config/user-dirs.dirs"),
                             "XDG_DESKTOP_DIR=\"$HOME/桌面\"\nXDG_DOWNLOAD_DIR=\"$HOME/下载\"\n"
                             "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\nXDG_MUSIC_DIR=\"$HOME/音乐\"\n"
                             "XDG_PICTURES_DIR=\"$HOME/图片\"\nXDG_VIDEOS_DIR=\"$HOME/视频\"\n");
    QVERIFY(makeAllocatedFile(home, QStringLiteral("下载/系统镜像.iso"), 300 * kMiB));
    QVERIFY(makeAllocatedFile(home, QStringLiteral("视频/旅行/day1.mkv"), 260 * kMiB));
    QVERIFY(makeAllocatedFile(home, QStringLiteral(".cache/thumbnails/large.bin"), 240 * kMiB));
    QVERIFY(makeAllocatedFile(home, QStringLiteral("node_modules/pkg/blob.bin"), 220 * kMiB));
    QVERIFY(makeAllocatedFile(home, QStringLiteral("Projects/app/build.bin"), 210 * kMiB));
    home.makeFile(QStringLiteral("文档/论文.txt"), 10);

    ScreenTest::FileHarness<LargeFoldersTabView> h;
    LargeFoldersTabView* view = h.open(h.quiet(LargeFoldersTabView::enginePorts()));
    QVERIFY(view);
    QVERIFY(SweepTest::waitFor([&] { return view->result().has_value() && !view->isLoading(); }));
    QVERIFY(SweepTest::waitFor([&] { return view->cards().size() == view->result()->items.size(); }));

    // Home, measured as the fallback folder, comes first: protected.
    QVERIFY(!view->cards().isEmpty());
    FolderCard* homeCard = view->cards().first();
    QCOMPARE(homeCard->folder().path, home.path());
    QVERIFY(homeCard->isProtected() && !homeCard->checkBox()->isEnabled());
    QVERIFY(homeCard->protectedBadge()->isVisibleTo(homeCard));
    QCOMPARE(homeCard->checkBox()->toolTip(), QStringLiteral("受保护目录，不可移入回收站"));

    // The Chinese user folders: protected, known for what they hold.
    FolderCard* downloads = cardOf(view, home.filePath(QStringLiteral("下载")));
    FolderCard* videos = cardOf(view, home.filePath(QStringLiteral("视频")));
    QVERIFY(downloads && videos);
    QVERIFY(downloads->isProtected() && !downloads->checkBox()->isEnabled());
    QVERIFY(videos->isProtected() && !videos->checkBox()->isEnabled());
    QCOMPARE(downloads->folder().category, QStringLiteral("personal"));
    QCOMPARE(downloads->folder().purpose, QStringLiteral("下载文件，可选择性清理"));
    QCOMPARE(videos->folder().purpose, QStringLiteral("影片资料，重要个人数据"));

    // ~/.cache is safe by its kind but protected: no seal, not offered.
    FolderCard* cache = cardOf(view, home.filePath(QStringLiteral(".cache")));
    FolderCard* modules = cardOf(view, home.filePath(QStringLiteral("node_modules")));
    FolderCard* projects = cardOf(view, home.filePath(QStringLiteral("Projects")));
    QVERIFY(cache && modules && projects);
    QVERIFY(cache->folder().safe && cache->isProtected() && !cache->showsSafeSeal());
    // Its card says where it is cleaned, not that it may be cleaned whole.
    QCOMPARE(cache->folder().purpose, QStringLiteral("通用缓存目录，请在「深度清理」的「缓存」页中按项清理"));
    QVERIFY(modules->folder().safe && !modules->isProtected() && modules->showsSafeSeal());
    QCOMPARE(view->safeItems(), QList<LargeFolder>{modules->folder()});
    QVERIFY(h.button("safeButton")->text().startsWith(QStringLiteral(" 一键处理安全文件夹（1 个 · ")));

    // Select-all ticks only what may move.
    view->model().toggleAll();
    QList<QString> ticked;
    for (const LargeFolder& f : view->selectedFolders())
        ticked << f.path;
    std::sort(ticked.begin(), ticked.end());
    QCOMPARE(ticked, (QList<QString>{home.filePath(QStringLiteral("Projects")), home.filePath(QStringLiteral("node_modules"))}));
    QVERIFY(SweepTest::settleLayout(view->window()));
    const QImage image = view->window()->grab().toImage();
    QVERIFY(image.save(SnapshotSupport::snapshotDir() + QStringLiteral("/large-folders-linux-home.png")));
    QVERIFY(SnapshotSupport::colours(image) >= 8);
    // At the window's smallest size, scrolled to the caches folder's card.
    view->window()->resize(860, 640);
    QVERIFY(SweepTest::settleLayout(view->window()));
    for (QWidget* w = cache->parentWidget(); w; w = w->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            scroll->ensureWidgetVisible(cache);
            break;
        }
    }
    QVERIFY(SweepTest::settleLayout(view->window()));
    QVERIFY(view->window()->grab().toImage().save(SnapshotSupport::snapshotDir()
                                                  + QStringLiteral("/large-folders-linux-home-860x640.png")));

    // The engine refuses home and the user folders whoever asks.
    const auto moved = LargeFolderScanner::moveToTrash({home.path(), downloads->folder().path, videos->folder().path});
    QCOMPARE(moved.results.size(), 3);
    QCOMPARE(moved.results.at(0).error, std::optional<QString>(QStringLiteral("路径不在主目录内：") + home.path()));
    for (int i = 1; i < 3; ++i)
        QCOMPARE(moved.results.at(i).error, std::optional<QString>(QStringLiteral("路径位于受保护目录：") + moved.results.at(i).path));
    QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("下载/系统镜像.iso"))));
}


// ~/.ssh leading to home keeps every folder: the screen lists none and its
// banner says first which protected folder leads where; a later scan with
// the link gone gives the banner back its own text.
void TstLargeFoldersProtected::aKeyFolderLeadingHomeIsSaid()
{
    FixtureHome home;
    QVERIFY(home.isValid());
    QVERIFY(makeAllocatedFile(home, QStringLiteral("Projects/app/build.bin"), 210 * kMiB));
    QVERIFY(QFile::link(home.path(), home.filePath(QStringLiteral(".ssh"))));

    ScreenTest::FileHarness<LargeFoldersTabView> h;
    LargeFoldersTabView* view = h.open(h.quiet(LargeFoldersTabView::enginePorts()));
    QVERIFY(view);
    QVERIFY(SweepTest::waitFor([&] { return view->result().has_value() && !view->isLoading(); }));
    const QString notice = QStringLiteral("受保护目录 ~/.ssh 指向 ~，其下的内容均不会列出或移动");
    QCOMPARE(view->result()->keysNotice, notice);
    QVERIFY(view->result()->items.isEmpty());
    QVERIFY(view->cards().isEmpty());
    auto* hint = view->findChild<HintBanner*>(QStringLiteral("hint"));
    QVERIFY(hint);
    const QString said = QStringLiteral("**") + notice + QStringLiteral("**\n");
    QVERIFY2(hint->text().startsWith(said), qPrintable(hint->text()));
    const QString own = hint->text().mid(said.size());
    QVERIFY(SweepTest::settleLayout(view->window()));
    QVERIFY(view->window()->grab().toImage().save(SnapshotSupport::snapshotDir()
                                                  + QStringLiteral("/large-folders-key-folder-home.png")));
    view->window()->resize(860, 640);
    QVERIFY(SweepTest::settleLayout(view->window()));
    QVERIFY(view->window()->grab().toImage().save(SnapshotSupport::snapshotDir()
                                                  + QStringLiteral("/large-folders-key-folder-home-860x640.png")));

    QVERIFY(QFile::remove(home.filePath(QStringLiteral(".ssh"))));
    view->load();
    QVERIFY(SweepTest::waitFor([&] { return view->result().has_value() && !view->isLoading(); }));
    QVERIFY(view->result()->keysNotice.isEmpty());
    QCOMPARE(hint->text(), own);
    QVERIFY(!view->result()->items.isEmpty());
}

QTEST_MAIN(TstLargeFoldersProtected)
#include "tst_large_folders_protected.moc"
