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
