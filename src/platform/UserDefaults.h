#pragma once
// The user's persisted settings. macOS: the real user defaults. Linux: a
// typed JSON store in the application's config folder
// ($XDG_CONFIG_HOME/sweepbarrow/defaults.json) that keeps lists, strings
// and empty lists apart. Thread-safe.
//
// Two ways in. Off the GUI thread (a scan, a test): value(),
// readStringList(), setValue() ... read or write the file now. On the GUI
// thread, which never touches the file (it may lie on a file system that
// stops answering): the kept answer, read once on a worker
// (startReading(); keptStringList() starts it too and gives nothing until
// it is in; keptNotifier() tells when it arrives or changes), and changes
// queued (queueStringList(), queueListEdit()), which what is kept and every
// read of the file show at once, while one writer thread writes them in
// the order they were made; quitting waits for that writer (a move in
// flight, see MoveInFlight.h), never for a read.
// Only a regular file of a few megabytes is read as the store; anything
// else (a FIFO, a device, a huge file) reads as a damaged store: empty, and
// kept aside on the next write.

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Platform::UserDefaults {

// Why the store could not be read: the file and a Chinese reason
// ("文件已损坏", "文件过大", "不是普通文件", "设置内容格式不符", or the
// system's error).
struct StoreTrouble {
    QString path;
    QString reason;
    bool operator==(const StoreTrouble&) const = default;
};

// The stored value, or an undefined QJsonValue when the key is missing.
QJsonValue value(const QString& key);
// The stored array when it is an array of strings; nothing otherwise.
std::optional<QStringList> stringList(const QString& key);

// One read of a list setting that says why it could not be read: `list`
// as stringList() gives it; `trouble` set when the store is there but
// damaged, too large, not a regular file or unreadable (its settings then
// read as missing), or when the setting is there but not a list of texts
// ("设置内容格式不符"). A store or setting that is not there is no trouble.
struct ListRead {
    std::optional<QStringList> list;
    std::optional<StoreTrouble> trouble;
};
ListRead readStringList(const QString& key);
void setValue(const QString& key, const QJsonValue& value);
void setStringList(const QString& key, const QStringList& list);
void remove(const QString& key);

// Where the store lives. Tests may point it at a file of their own (after
// the queued writes are done; what was kept is dropped).
QString storePath();
void setStorePathForTesting(const std::optional<QString>& path);

// --- The kept answer (any thread; made for the GUI thread) ---

// Starts reading the store of the moment on a worker, unless its answer is
// kept or a read of it runs.
void startReading();
// Whether the answer for the store of the moment is kept.
bool isKept();
// The list setting as kept; nothing (and the read started) while no answer
// for the store of the moment is kept.
std::optional<ListRead> keptStringList(const QString& key);
// Changes the list setting: `edit` gets the list as it stands (nothing
// when the setting is missing or not a list of texts) and gives the list
// to store, or nothing to leave the setting alone. Applied at once to what
// is kept and queued for the writer, which applies it again to the file as
// it then reads (a damaged store is kept aside, as setValue() does).
using ListEdit = std::function<std::optional<QStringList>(const std::optional<QStringList>&)>;
void queueListEdit(const QString& key, ListEdit edit);
void queueStringList(const QString& key, const QStringList& list);
// Blocks until every queued change is written (or its write failed).
void waitForQueuedWrites();

// Emits changed() on the GUI thread whenever what is kept arrives or
// changes. Made on the GUI thread the first time it is asked for.
class KeptNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void changed();
};
KeptNotifier* keptNotifier();

} // namespace Platform::UserDefaults
