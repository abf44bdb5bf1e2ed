// The large folders screen on a Linux home, through the real engine: a
// desktop folder such as ~/.config is listed but shown protected (its box
// disabled, a "受保护" badge), cannot be ticked, and the engine refuses to
// move it; the folder beside it moves as before.

#include "screens/files/LargeFoldersTabView.h"
#include "file_screen_harness.h"

#include "app/components/ConfirmPanel.h"
#include "engines/LargeFolderScanner.h"
#include "screens/files/FolderCard.h"
#include "support/FixtureHome.h"
#include "support/Settle.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QTest>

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

} // namespace

class TstLargeFoldersProtected : public QObject {
    Q_OBJECT

private slots:
    void configShownProtectedAndRefused();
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

QTEST_MAIN(TstLargeFoldersProtected)
#include "tst_large_folders_protected.moc"
