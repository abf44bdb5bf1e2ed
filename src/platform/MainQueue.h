#pragma once
// The one way back to the GUI thread.
//
// Work that runs on a pool thread hands its result back through here. The
// call is queued to the thread of `context` and runs on a later turn of its
// event loop; when `context` is gone by then, the call is dropped without
// touching anything. A context that lives as long as the application (the
// application object, or a small relay owned by the main view) makes a
// delivery that always arrives, such as a finished move's report.
//
// QFuture::then(context, ...) is not used for this: Qt 6.4 asserts there
// that the context is still alive.

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <type_traits>
#include <utility>

namespace Platform {

// Queues `fn` to the thread of `context`; dropped when `context` is
// destroyed first. Callable from any thread.
template <typename Fn>
void postTo(QObject* context, Fn&& fn)
{
    if (!context)
        return;
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        context,
        [guard, f = std::forward<Fn>(fn)]() mutable {
            if (guard)
                f();
        },
        Qt::QueuedConnection);
}

// Queues `fn` to the main thread (the application object's). Dropped only
// when there is no application object.
template <typename Fn>
void postToMain(Fn&& fn)
{
    postTo(QCoreApplication::instance(), std::forward<Fn>(fn));
}

// Runs `fn` at once when already on the thread of `context`, else queues it
// like postTo().
template <typename Fn>
void runOn(QObject* context, Fn&& fn)
{
    if (!context)
        return;
    if (QThread::currentThread() == context->thread()) {
        fn();
        return;
    }
    postTo(context, std::forward<Fn>(fn));
}

} // namespace Platform
