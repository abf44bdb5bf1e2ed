// Child of tst_quit_while_decoding: the real window, in a fixture home
// (HOME from the parent) whose applications have icons, closed while a
// picture is being decoded: on the installed-applications screen
// ("apps") or in the preview ("preview", the file named by the second
// argument). The decoder's test hook holds the decode until the
// application object is gone (or a while), so it is still running when
// the window closes and the program quits; a decode that would go on
// after the application object is gone ends the program with status 3
// (it would touch Qt's image readers as they go). Exits 0 when the quit
// completes. In "pdf" mode the file is a PDF whose page never finishes
// rendering: the window closes once the page's helper runs, and the quit
// must end it and be over within a second (status 4 otherwise; status 5
// when the helper is still there afterwards).

#include "app/ContentView.h"
#include "app/ScanMode.h"
#include "app/SweepbarrowApp.h"
#include "app/components/PreviewPanel.h"
#include "platform/DecodeHelper.h"
#include "platform/PdfPage.h"
#include "platform/PictureClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <unistd.h>

using namespace Sweep;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("apps");
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    std::atomic<bool> decoding{false};
    Platform::Pictures::setDecodeHookForTesting([&decoding] {
        decoding = true;
        QElapsedTimer held;
        held.start();
        while (QCoreApplication::instance() && held.elapsed() < 300)
            QThread::msleep(2);
        if (!QCoreApplication::instance())
            ::_exit(3);
    });
    std::atomic<pid_t> helper{0};
    Platform::DecodeHelper::setStartedHookForTesting([&helper](pid_t pid) { helper = pid; });
    const bool pdf = mode == "pdf";
    QElapsedTimer sinceClose;
    int status = 0;
    {
        QApplication app(argc, argv);
        SweepbarrowApp sweepbarrow(app);
        sweepbarrow.show();
        if (mode == "preview" || pdf)
            PreviewPanel::shared()->showFile(QUrl::fromLocalFile(file));
        else
            sweepbarrow.window()->contentView()->tapMode(ScanMode::installedApps);
        // The window closes as the user would close it, once a decode runs.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if ((pdf ? helper != 0 : bool(decoding)) && !sinceClose.isValid()) {
                sinceClose.start();
                sweepbarrow.window()->close();
            }
        });
        poll.start(1);
        QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(2); });
        status = app.exec();
    }
    Platform::Pictures::setDecodeHookForTesting({});
    Platform::DecodeHelper::setStartedHookForTesting({});
    if (status == 0 && pdf) {
        if (!sinceClose.isValid() || sinceClose.elapsed() > 1000)
            return 4;
        // Killed at the close; one still giving back its memory on a busy
        // machine is collected in the background a moment later.
        const auto gone = [&helper] {
            errno = 0;
            return ::kill(helper, 0) != 0 && errno == ESRCH;
        };
        for (int i = 0; i < 300 && !gone(); ++i)
            ::usleep(10 * 1000);
        if (!gone())
            return 5;
    }
    return status;
}
