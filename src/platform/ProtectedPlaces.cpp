#include "platform/ProtectedPlaces.h"

#include <QByteArrayList>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <optional>

namespace Platform {

namespace {

std::atomic<bool> macForTesting{false};

// The places are worked out again only when what they are made from
// changes: the home folder and the base folder settings. The protected-path
// rules ask for them on every call, folder by folder during a home walk.
struct Cache {
    QMutex mutex;
    std::optional<QByteArrayList> key;
    ProtectedPlaces places;
};

Cache& cache()
{
    static Cache c;
    return c;
}

QByteArrayList currentKey()
{
    return {qgetenv("HOME"), qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_DATA_HOME"), qgetenv("XDG_STATE_HOME"),
            qgetenv("XDG_CACHE_HOME")};
}

} // namespace

ProtectedPlaces macProtectedPlaces()
{
    return ProtectedPlaces{
        .prefixes = {QStringLiteral("/System"), QStringLiteral("/Library"), QStringLiteral("/Applications"),
                     QStringLiteral("/bin"), QStringLiteral("/sbin"), QStringLiteral("/usr"),
                     QStringLiteral("/private"), QStringLiteral("/dev"), QStringLiteral("/Volumes"),
                     QStringLiteral("/cores"), QStringLiteral("/opt"), QStringLiteral("/etc"),
                     QStringLiteral("/var"), QStringLiteral("/tmp")},
        .homeSubpaths = {QStringLiteral("Library"), QStringLiteral(".Trash"), QStringLiteral(".ssh"),
                         QStringLiteral(".aws"), QStringLiteral(".kube"), QStringLiteral(".git"),
                         QStringLiteral(".svn")},
        .folders = {},
        .keyFolders = {QStringLiteral(".ssh"), QStringLiteral(".aws"), QStringLiteral(".kube")},
    };
}

ProtectedPlaces protectedPlaces()
{
    if (macForTesting.load())
        return macProtectedPlaces();
    QByteArrayList key = currentKey();
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    if (c.key != key) {
        c.places = native::protectedPlaces();
        c.key = std::move(key);
    }
    return c.places;
}

QList<UserFolder> macHomeUserFolders()
{
    // Pictures has no row of its own in the classification table.
    return {
        UserFolder{.relativePath = QStringLiteral("Desktop"), .classifiedAs = QStringLiteral("Desktop")},
        UserFolder{.relativePath = QStringLiteral("Documents"), .classifiedAs = QStringLiteral("Documents")},
        UserFolder{.relativePath = QStringLiteral("Downloads"), .classifiedAs = QStringLiteral("Downloads")},
        UserFolder{.relativePath = QStringLiteral("Movies"), .classifiedAs = QStringLiteral("Movies")},
        UserFolder{.relativePath = QStringLiteral("Music"), .classifiedAs = QStringLiteral("Music")},
        UserFolder{.relativePath = QStringLiteral("Pictures"), .classifiedAs = QString()},
    };
}

QList<UserFolder> homeUserFolders()
{
    if (macForTesting.load())
        return macHomeUserFolders();
    return native::homeUserFolders();
}

void setMacProtectedPlacesForTesting(bool on)
{
    macForTesting.store(on);
}

} // namespace Platform
