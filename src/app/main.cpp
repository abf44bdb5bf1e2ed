#include "app/SweepbarrowApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    Sweep::SweepbarrowApp::silenceMessages();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sweepbarrow"));
    QApplication::setOrganizationName(QStringLiteral("Tolvra"));
    // Ties the window to its desktop entry (the launcher's name and icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.tolvra.sweepbarrow"));
    Sweep::SweepbarrowApp sweepbarrow(app);
    sweepbarrow.show();
    // Quitting waits for moves and removals, not for reads.
    return sweepbarrow.quit(app.exec());
}
