// The kept answer and the write queue (see UserDefaults.h).

#include "platform/UserDefaults.h"

#include "platform/MoveInFlight.h"
#include "platform/UserDefaultsStore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QMutexLocker>
#include <QPointer>
#include <QThreadPool>
#include <QWaitCondition>

#include <deque>
#include <memory>

namespace Platform::UserDefaults {

using namespace detail;

namespace {

struct Queued {
    QString path;
    Change change;
};

// Guarded by stateMutex().
struct KeptState {
    // The answer kept for `keptPath`.
    QString keptPath;
    std::optional<Store> kept;
    // A read of `readingPath` runs.
    std::optional<QString> readingPath;
    // Changes not yet written, oldest first; the writer drops each once
    // it is written.
    std::deque<Queued> queue;
    // Held from the first change queued until the queue is empty: quitting
    // waits for the settings to be written.
    std::shared_ptr<MoveInFlight> writing;
};

KeptState& state()
{
    static KeptState s;
    return s;
}

QWaitCondition& queueEmptied()
{
    static QWaitCondition condition;
    return condition;
}

// One thread: the writes land one at a time, in the order they were made.
QThreadPool& writerPool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(1);
        pool.setObjectName(QStringLiteral("settingsWriter"));
        return true;
    }();
    (void)configured;
    return pool;
}

QPointer<KeptNotifier>& notifierSlot()
{
    static QPointer<KeptNotifier> notifier;
    return notifier;
}

// Tells the GUI thread that what is kept changed (from any thread).
void tell()
{
    QPointer<KeptNotifier> notifier;
    {
        QMutexLocker lock(&stateMutex());
        notifier = notifierSlot();
    }
    if (notifier) {
        KeptNotifier* target = notifier.data();
        QMetaObject::invokeMethod(target, [target] { emit target->changed(); }, Qt::QueuedConnection);
    }
}

// Reads the store on a worker and keeps the answer.
void readForKeeping(const QString& path)
{
    {
        QMutexLocker lock(&storeMutex());
        Store store = readStore(path);
        applyQueued(path, store);
        QMutexLocker locked(&stateMutex());
        KeptState& s = state();
        s.keptPath = path;
        s.kept = std::move(store);
        if (s.readingPath == path)
            s.readingPath.reset();
    }
    tell();
}

// Writes the queued changes, the oldest first: each turn takes those for
// the path of the oldest, writes them in one step, and keeps what now
// stands there.
void writeQueued()
{
    for (;;) {
        {
            QMutexLocker lock(&storeMutex());
            QString path;
            std::vector<Change> changes;
            {
                QMutexLocker locked(&stateMutex());
                KeptState& s = state();
                if (s.queue.empty()) {
                    s.writing.reset();
                    queueEmptied().wakeAll();
                    return;
                }
                path = s.queue.front().path;
                for (const Queued& q : s.queue) {
                    if (q.path != path)
                        break;
                    changes.push_back(q.change);
                }
            }
            const Store before = readStore(path);
            Store after = before;
            bool changed = false;
            for (const Change& change : changes)
                changed = change(after.object) || changed;
            const bool written = changed && writeStore(path, before, after.object);
            QMutexLocker locked(&stateMutex());
            KeptState& s = state();
            for (size_t i = 0; i < changes.size(); ++i)
                s.queue.pop_front();
            // Written: what stands there now; not written (nothing to do, or
            // the write failed): the store as it was, which the screens then
            // show again.
            Store now = written ? Store{.object = after.object, .state = ReadState::Valid, .why = {}} : before;
            for (const Queued& q : s.queue) {
                if (q.path == path)
                    applyChange(now, q.change);
            }
            s.keptPath = path;
            s.kept = std::move(now);
        }
        tell();
    }
}

// Queues one change for the store of the moment and keeps its effect at once.
void queue(Change change)
{
    {
        QMutexLocker lock(&stateMutex());
        KeptState& s = state();
        const QString path = storePathLocked();
        if (s.kept && s.keptPath == path)
            applyChange(*s.kept, change);
        s.queue.push_back(Queued{.path = path, .change = std::move(change)});
        if (!s.writing) {
            s.writing = std::make_shared<MoveInFlight>();
            writerPool().start(writeQueued);
        }
    }
    tell();
}

} // namespace

namespace detail {

void applyQueued(const QString& path, Store& store)
{
    QMutexLocker lock(&stateMutex());
    for (const Queued& q : state().queue) {
        if (q.path == path)
            applyChange(store, q.change);
    }
}

void storeWritten(const QString& path, const Store& store)
{
    {
        QMutexLocker lock(&stateMutex());
        KeptState& s = state();
        if (!s.kept || s.keptPath != path)
            return;
        Store now = store;
        for (const Queued& q : s.queue) {
            if (q.path == path)
                applyChange(now, q.change);
        }
        s.kept = std::move(now);
    }
    tell();
}

} // namespace detail

void startReading()
{
    QString path;
    {
        QMutexLocker lock(&stateMutex());
        KeptState& s = state();
        path = storePathLocked();
        if ((s.kept && s.keptPath == path) || s.readingPath == path)
            return;
        s.readingPath = path;
    }
    // A read: quitting never waits for it (the store may lie on a file
    // system that does not answer).
    QThreadPool::globalInstance()->start([path] { readForKeeping(path); });
}

bool isKept()
{
    QMutexLocker lock(&stateMutex());
    return state().kept && state().keptPath == storePathLocked();
}

std::optional<ListRead> keptStringList(const QString& key)
{
    {
        QMutexLocker lock(&stateMutex());
        const KeptState& s = state();
        const QString path = storePathLocked();
        if (s.kept && s.keptPath == path)
            return listOf(path, *s.kept, key);
    }
    startReading();
    return std::nullopt;
}

void queueListEdit(const QString& key, ListEdit edit)
{
    queue([key, edit = std::move(edit)](QJsonObject& object) {
        const auto stored = object.constFind(key);
        std::optional<QStringList> current;
        if (stored != object.constEnd() && stored->isArray()) {
            QStringList list;
            bool texts = true;
            for (const QJsonValue& element : stored->toArray()) {
                texts = texts && element.isString();
                list.append(element.toString());
            }
            if (texts)
                current = std::move(list);
        }
        std::optional<QStringList> next = edit(current);
        if (!next)
            return false;
        object.insert(key, QJsonArray::fromStringList(*next));
        return true;
    });
}

void queueStringList(const QString& key, const QStringList& list)
{
    queueListEdit(key, [list](const std::optional<QStringList>&) { return std::optional<QStringList>(list); });
}

void waitForQueuedWrites()
{
    QMutexLocker lock(&stateMutex());
    while (state().writing)
        queueEmptied().wait(&stateMutex());
}

KeptNotifier* keptNotifier()
{
    QMutexLocker lock(&stateMutex());
    QPointer<KeptNotifier>& notifier = notifierSlot();
    if (!notifier)
        notifier = new KeptNotifier(QCoreApplication::instance());
    return notifier.data();
}

void setStorePathForTesting(const std::optional<QString>& path)
{
    waitForQueuedWrites();
    QMutexLocker lock(&storeMutex());
    QMutexLocker locked(&stateMutex());
    detail::setTestPathLocked(path);
    state().kept.reset();
    state().keptPath.clear();
}

} // namespace Platform::UserDefaults
