// Child of tst_file_screens_shell: quits the application while a result of
// the main view's background work is still queued (a disk reading that
// finished after the last turn of the event loop). Exits 0 when the quit
// completes.

#include "app/ContentView.h"

#include <QApplication>
#include <QThreadPool>

using namespace Sweep;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    {
        QApplication app(argc, argv);
        auto* view = new ContentView;
        view->reloadDisk();
        // The reading is done and its result queued, never delivered.
        QThreadPool::globalInstance()->waitForDone();
        delete view;
    }
    return 0;
}
