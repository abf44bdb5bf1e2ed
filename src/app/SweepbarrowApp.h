#pragma once
// The application: the theme and font, the desktop services, and one window
// of at least 860 × 640 holding the main view. No menu, no settings window,
// no second window.

#include <QWidget>
#include <memory>

class QApplication;

namespace Sweep {

class ContentView;
class GuiDesktopServices;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ContentView* contentView() const { return m_content; }

    // The size the window opens at on a screen with this free area: enough
    // for the whole mode strip and the whole home list, never more than
    // the area, never less than the minimum.
    QSize openingSize(const QSize& available) const;

    static constexpr int minimumWidth = 860;
    static constexpr int minimumHeight = 640;

private:
    ContentView* m_content;
};

class SweepbarrowApp {
public:
    // Routes every Qt message nowhere: nothing reaches the console.
    static void silenceMessages();

    // Applies the theme, installs the desktop services and registers the
    // screens; the window is made by window().
    explicit SweepbarrowApp(QApplication& app);
    // Unless quit() was called (a test's application object): stops as
    // quit() does, then waits for every job to end, however long.
    ~SweepbarrowApp();
    SweepbarrowApp(const SweepbarrowApp&) = delete;
    SweepbarrowApp& operator=(const SweepbarrowApp&) = delete;

    MainWindow* window();
    // Shows the window centred on the primary screen.
    void show();

    // Ends the run once the event loop is over: the window goes, every
    // scan, reading and child process is told to stop, and every move and
    // removal is waited for to its end. Returns `status` when nothing else
    // runs within a short grace, and the application may be torn down as
    // usual; otherwise (a read held by a file system that does not answer,
    // a decode) ends the process at once with `status`, without tearing
    // down what that work still uses. Within a second either way, unless
    // a move or a removal takes longer.
    int quit(int status);

private:
    bool m_quit = false;
    std::unique_ptr<GuiDesktopServices> m_services;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace Sweep
