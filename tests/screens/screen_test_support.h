#pragma once
// Helpers for the screen tests: a fake move that records its batches and
// calling thread and throws on chosen batches, a gate that holds a fake
// scan until the test opens it, and clicks into painted lists.

#include "engines/LargeFileScanner.h"
#include "screens/kit/CheckListView.h"
#include "screens/kit/MoveFlow.h"

#include <QApplication>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QTest>
#include <QThread>
#include <memory>

namespace ScreenTest {

using namespace Sweep;

// Records every batch a move is given; batches whose index (0-based) is
// in `throwOn` throw a whole-batch engine error. Other paths succeed with
// `sizeOf` bytes unless listed in `refuse`.
struct FakeMove {
    struct State {
        QMutex mutex;
        QList<QStringList> batches;
        QSet<QThread*> threads;
        QSet<int> throwOn;
        QSet<QString> refuse;
        qint64 sizeOf = 1000;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    std::function<BatchMoveResult(const QStringList&)> fn() const
    {
        auto s = state;
        return [s](const QStringList& paths) {
            int index = 0;
            {
                QMutexLocker lock(&s->mutex);
                index = static_cast<int>(s->batches.size());
                s->batches.append(paths);
                s->threads.insert(QThread::currentThread());
            }
            if (s->throwOn.contains(index))
                throw LargeFileServiceError::batchTooLarge(99);
            BatchMoveResult r;
            for (const QString& p : paths) {
                const bool ok = !s->refuse.contains(p);
                r.results.append(ReportItem(p, ok ? s->sizeOf : 0, ok,
                                            ok ? std::nullopt : std::optional<QString>(QStringLiteral("文件不存在：") + p)));
                if (ok)
                    r.freed += s->sizeOf;
            }
            return r;
        };
    }
    QList<int> sizes() const
    {
        QMutexLocker lock(&state->mutex);
        QList<int> out;
        for (const QStringList& b : state->batches)
            out << static_cast<int>(b.size());
        return out;
    }
};

// Holds work until open() (or the end of the test) lets it go.
struct Gate {
    std::shared_ptr<QSemaphore> sem = std::make_shared<QSemaphore>(0);
    void wait() const { sem->acquire(); }
    void open(int n = 1) const { sem->release(n); }
};

inline void clickBox(Sweep::CheckListView* view, int row)
{
    view->scrollTo(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->checkBoxRect(row).center());
}

inline void clickAction(Sweep::CheckListView* view, int row, int action)
{
    view->scrollTo(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(row, action).center());
}

inline void doubleClickRow(Sweep::CheckListView* view, int row)
{
    const QRect r = view->visualRect(view->model()->index(row, 0));
    const QPoint p(r.left() + 200, r.center().y());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, p);
}

} // namespace ScreenTest

#include "app/ScreenHost.h"
#include "app/components/StatCard.h"
#include "support/Settle.h"

#include <QPushButton>
#include <atomic>

namespace ScreenTest {

using namespace Sweep;

// A screen with fake ports: `make(call)` answers the call-th scan (0-based)
// on a pool thread; reports, reveals, copies and previews are recorded.
template <typename View, typename Result>
struct Harness {
    std::function<Result(int call)> make;
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    FakeMove move;
    QList<CleanupReport> reports;
    QList<QString> revealed, copied;
    DiskInfo snapshot{500, 300, 200};
    DiskInfo after{500, 250, 250};
    std::unique_ptr<View> view;

    typename View::Ports ports()
    {
        typename View::Ports p = View::enginePorts();
        auto counter = calls;
        auto answer = std::make_shared<std::function<Result(int)>>([this](int call) { return make(call); });
        p.scan = [counter, answer](const Platform::ScanStop&) { return (*answer)((*counter)++); };
        p.move = move.fn();
        const DiskInfo disk = after;
        p.desktop.readDisk = [disk] { return disk; };
        p.desktop.reveal = [this](const QString& path) { revealed << path; };
        p.desktop.copy = [this](const QString& path) { copied << path; };
        p.desktop.openSettings = [] {};
        p.desktop.preview = [](const std::optional<QUrl>&) {};
        return p;
    }
    ScreenContext context()
    {
        ScreenContext c;
        c.onReport = [this](const CleanupReport& r) { reports << r; };
        c.diskSnapshot = [this] { return snapshot; };
        return c;
    }
    View* open(typename View::Ports p)
    {
        view = std::make_unique<View>(context(), std::move(p));
        view->resize(1000, 720);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view.get();
    }
    View* open() { return open(ports()); }
    bool settle() { return SweepTest::waitFor([this] { return !view->isLoading(); }); }
    bool reported(int n) { return SweepTest::waitFor([this, n] { return reports.size() == n; }); }
    Sweep::CheckListView* list() const { return view->listPanel()->view(); }
    QPushButton* button(const char* name) const { return view->template findChild<QPushButton*>(QLatin1String(name)); }
    QString stat(const QString& title) const
    {
        for (StatCard* card : view->template findChildren<StatCard*>(QString())) {
            if (card->title() == title)
                return card->value();
        }
        return QStringLiteral("<none>");
    }
};

} // namespace ScreenTest
