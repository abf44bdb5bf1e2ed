#include "app/SweepbarrowApp.h"

#include "app/ContentView.h"
#include "app/ContentViewVoice.h"
#include "app/GuiDesktopServices.h"
#include "app/ScreenHost.h"
#include "app/UpdateFlow.h"
#include "app/components/PreviewController.h"
#include "app/components/PreviewPanel.h"
#include "app/components/Theme.h"
#include "platform/UserDefaults.h"
#include "screens/kit/ScreenJobs.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <unistd.h>

namespace Sweep {

namespace {

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&)
{
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Tolvra Sweepbarrow"));
    setWindowIcon(Theme::appIcon());
    setMinimumSize(minimumWidth, minimumHeight);
    resize(minimumWidth, minimumHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_content = new ContentView(this);
    // Voice control: the bar, the tour, and the command handler, which the
    // start-up actions install before the update check.
    new ContentViewVoice(m_content);
    layout->addWidget(m_content);
    // The update check, its offer and its alert.
    new Sweep::UpdateFlow(m_content);
}

QSize MainWindow::openingSize(const QSize& available) const
{
    const QMargins margins = layout()->contentsMargins();
    const QSize full = m_content->fullSize().grownBy(margins);
    return full.boundedTo(available).expandedTo(minimumSize());
}

void SweepbarrowApp::silenceMessages()
{
    qInstallMessageHandler(dropMessage);
}

SweepbarrowApp::SweepbarrowApp(QApplication& app) : m_services(std::make_unique<GuiDesktopServices>())
{
    Theme::apply(app);
    Platform::DesktopServices::setInstance(m_services.get());
    // Previews show in the application's own floating panel.
    QuickLookPanelController::shared().setPanelProvider([]() -> PreviewPanelInterface* { return PreviewPanel::shared(); });
    registerAppScreens();
    // The settings (the order of the home cards, the whitelist) are read
    // on a worker; the screens show them when they are in.
    Platform::UserDefaults::keptNotifier();
    Platform::UserDefaults::startReading();
}

SweepbarrowApp::~SweepbarrowApp()
{
    if (!m_quit) {
        // Not quit through quit() (an application object of a test, which
        // goes on afterwards): the same stops, then every job is waited
        // for, however long.
        m_quit = true;
        m_window.reset();
        if (!Jobs::stopAndWaitAll()) {
            Jobs::longScanPool().waitForDone();
            Jobs::shortPool().waitForDone();
        }
    }
    Platform::DesktopServices::setInstance(nullptr);
}

int SweepbarrowApp::quit(int status)
{
    if (m_quit)
        return status;
    m_quit = true;
    // The screens go with the window; every scan still running is told to
    // stop at its next step (a child process at once), and the reads are
    // given a short grace while the application object still lives (a job
    // decoding an icon or a preview uses Qt's image readers, which go with
    // it). A batch move or a removal in flight runs to its end: it is never
    // cut short.
    m_window.reset();
    // The preview goes with the window.
    QuickLookPanelController::shared().update(std::nullopt);
    if (Jobs::stopAndWaitAll())
        return status;
    // A read is still held (in a file system that does not answer, or a
    // long decode). Every action has ended and every setting was written
    // when it changed: the process ends here, without exit handlers, which
    // would wait for the held thread (the thread pools' teardown) or pull
    // Qt's classes from under it. The display hears first that the windows
    // are gone: a thread the kernel holds in a file system's read keeps
    // the process (and its connection to the display) until the file
    // system answers.
    QGuiApplication::sync();
    ::_exit(status);
}

MainWindow* SweepbarrowApp::window()
{
    if (!m_window)
        m_window = std::make_unique<MainWindow>();
    return m_window.get();
}

void SweepbarrowApp::show()
{
    MainWindow* w = window();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        w->resize(w->openingSize(area.size()));
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
    w->show();
}

} // namespace Sweep
