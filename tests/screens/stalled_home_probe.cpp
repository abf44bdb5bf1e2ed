// Child of tst_stalled_home: the real window, in a home (HOME from the
// parent) on the tests' stalling FUSE file system. The file named by the
// first argument is previewed as a row's preview button does it (with
// "--settings" instead, the deep clean screen's whitelist pane is opened
// as soon as the screen is there, and the probe says "home N" with the
// number of home cards it first showed and "whitelist loading" while the
// pane waits for the settings); for
// 1.5 s a 10 ms timer measures how late the event loop turns; then the
// probe says on its standard output how late it was at worst ("late N",
// in milliseconds) and that it closes the window ("closing"), and closes
// it as the user would. The program then quits as the real one does
// (SweepbarrowApp::quit); the parent measures how long that takes.

#include "app/SweepbarrowApp.h"
#include "app/components/PreviewController.h"
#include "app/ContentView.h"
#include "app/HomeTabView.h"
#include "app/ScreenHost.h"
#include "screens/sweep/DeepCleanTabView.h"
#include "screens/sweep/WhiteListPane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace Sweep;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc != 2)
        return 64;
    const QString file = QString::fromLocal8Bit(argv[1]);
    QApplication app(argc, argv);
    SweepbarrowApp sweepbarrow(app);
    sweepbarrow.show();
    QuickLookPanelHost host;
    QString seen;
    if (file == QLatin1String("--settings")) {
        ContentView* view = sweepbarrow.window()->contentView();
        if (auto* home = qobject_cast<HomeTabView*>(view->screenHost()->currentScreen()))
            seen += QStringLiteral("home %1\n").arg(home->cards().size());
        view->setMode(ScanMode::deepClean);
        auto* opening = new QTimer(&app);
        QObject::connect(opening, &QTimer::timeout, [view, opening, &seen] {
            auto* deep = qobject_cast<DeepCleanTabView*>(view->screenHost()->currentScreen());
            if (!deep)
                return;
            opening->stop();
            deep->setSubTab(DeepCleanTabView::SubTab::whiteList);
            if (auto* pane = qobject_cast<WhiteListPane*>(deep->pane()); pane && pane->isLoading())
                seen += QStringLiteral("whitelist loading\n");
        });
        opening->start(20);
    } else {
        host.previewPath(file);
    }

    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 worst = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        worst = std::max(worst, sinceTick.restart() - 10);
    });
    tick.start(10);
    QTimer::singleShot(1500, &app, [&] {
        tick.stop();
        std::printf("%slate %lld\nclosing\n", qPrintable(seen), static_cast<long long>(worst));
        std::fflush(stdout);
        sweepbarrow.window()->close();
    });
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(2); });
    return sweepbarrow.quit(app.exec());
}
