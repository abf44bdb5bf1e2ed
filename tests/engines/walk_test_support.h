#pragma once
// Helpers shared by the home-walk tests: a plain sequential reference walk
// (the order every home walk must keep), a generated fixture tree, sparse
// files with a tag, and the probe child that runs without root's right to
// read every folder.

#include "support/FixtureHome.h"

#include "probe_child.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QStringList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WalkTest {

struct RefEntry {
    QString path;
    qint64 size = 0;
    quint64 device = 0;
    quint64 inode = 0;
};

struct RefOptions {
    bool skipHiddenFolders = true;
    QSet<QString> excluded;
    qint64 minSize = 0;
    bool oneEntryPerFile = false;
};

// The walk written as plainly as possible: a stack of folder paths, the
// last pushed listed next; sub-folders pushed in listing order; a link to
// a folder neither entered nor listed; a link to anything else listed with
// its own attributes; a folder already entered (same device and inode) not
// entered again.
inline QList<RefEntry> referenceWalk(const QString& root, const RefOptions& o, int* unreadable = nullptr)
{
    QList<RefEntry> out;
    QList<QString> stack{root};
    QSet<QPair<quint64, quint64>> entered;
    QSet<QPair<quint64, quint64>> files;
    int failed = 0;
    while (!stack.isEmpty()) {
        const QString folder = stack.takeLast();
        const QByteArray native = QFile::encodeName(folder);
        struct stat self;
        if (::stat(native.constData(), &self) == 0) {
            if (entered.contains({quint64(self.st_dev), quint64(self.st_ino)}))
                continue;
            entered.insert({quint64(self.st_dev), quint64(self.st_ino)});
        }
        DIR* dir = ::opendir(native.constData());
        if (!dir) {
            ++failed;
            continue;
        }
        while (dirent* de = ::readdir(dir)) {
            const QString name = QFile::decodeName(de->d_name);
            if (name == QLatin1String(".") || name == QLatin1String(".."))
                continue;
            const QString full = folder + QLatin1Char('/') + name;
            const QByteArray fullNative = QFile::encodeName(full);
            struct stat own, target;
            if (::lstat(fullNative.constData(), &own) != 0)
                continue;
            if (::stat(fullNative.constData(), &target) != 0)
                continue; // leads nowhere
            if (S_ISDIR(target.st_mode)) {
                if (S_ISLNK(own.st_mode))
                    continue;
                if (o.skipHiddenFolders && name.startsWith(QLatin1Char('.')))
                    continue;
                if (o.excluded.contains(full))
                    continue;
                stack.append(full);
                continue;
            }
            if (own.st_size < o.minSize)
                continue;
            if (o.oneEntryPerFile) {
                const QPair<quint64, quint64> key(quint64(own.st_dev), quint64(own.st_ino));
                if (files.contains(key))
                    continue;
                files.insert(key);
            }
            out.append({full, qint64(own.st_size), quint64(own.st_dev), quint64(own.st_ino)});
        }
        ::closedir(dir);
    }
    if (unreadable)
        *unreadable = failed;
    return out;
}

inline QStringList pathsOf(const QList<RefEntry>& entries)
{
    QStringList paths;
    for (const RefEntry& e : entries)
        paths.append(e.path);
    return paths;
}

// A file of `size` bytes that holds nothing but `tag` at `offset` (sparse,
// so big sizes cost no disk).
inline QString makeTaggedFile(const FixtureHome& home, const QString& relative, qint64 size,
                              const QByteArray& tag = QByteArray(), qint64 offset = 0)
{
    const QString path = home.makeSparseFile(relative, size);
    if (!tag.isEmpty()) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            const ssize_t n = ::pwrite(fd, tag.constData(), size_t(tag.size()), off_t(offset));
            (void)n;
            ::close(fd);
        }
    }
    return path;
}

inline QString md5Hex(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash h(QCryptographicHash::Md5);
    h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
}

// A tree of folders and files made from a seed: nested folders, hidden
// folders and files, a node_modules tree, equal sizes, links to a folder,
// to an ancestor, to a file and to nothing, hard links and a named pipe.
inline void buildTree(const FixtureHome& home, quint32 seed, int folders = 60)
{
    QRandomGenerator rng(seed);
    QStringList dirs{QString()};
    for (int i = 0; i < folders; ++i) {
        const QString parent = dirs.at(int(rng.bounded(quint32(dirs.size()))));
        QString name = QStringLiteral("d%1").arg(i);
        const quint32 kind = rng.bounded(10u);
        if (kind == 0)
            name = QStringLiteral(".hidden%1").arg(i);
        else if (kind == 1)
            name = QStringLiteral("node_modules");
        const QString rel = parent.isEmpty() ? name : parent + QLatin1Char('/') + name;
        if (QFileInfo::exists(home.filePath(rel)))
            continue;
        home.makeDir(rel);
        dirs.append(rel);
    }
    int n = 0;
    for (const QString& dir : dirs) {
        const int files = int(rng.bounded(6u));
        for (int f = 0; f < files; ++f) {
            const QString prefix = dir.isEmpty() ? QString() : dir + QLatin1Char('/');
            const QString name = rng.bounded(8u) == 0 ? QStringLiteral(".f%1").arg(n) : QStringLiteral("f%1.bin").arg(n);
            // Few distinct sizes, so equal sizes are common.
            const qint64 size = qint64(rng.bounded(4u)) * 1000 + (rng.bounded(3u) == 0 ? 0 : 7);
            makeTaggedFile(home, prefix + name, size, QByteArray::number(n));
            ++n;
        }
    }
    home.makeDir(QStringLiteral("Library/Caches"));
    makeTaggedFile(home, QStringLiteral("Library/Caches/inside.bin"), 5000);
    home.makeDir(QStringLiteral("outside/deep"));
    makeTaggedFile(home, QStringLiteral("outside/deep/o.bin"), 3007);
    home.makeSymlink(home.filePath(QStringLiteral("outside")), QStringLiteral("d0/to-outside"));
    home.makeSymlink(home.path(), QStringLiteral("d1/loop-to-home"));
    home.makeSymlink(QStringLiteral(".."), QStringLiteral("d2/loop-up"));
    home.makeSymlink(home.filePath(QStringLiteral("outside/deep/o.bin")), QStringLiteral("file-link.bin"));
    home.makeSymlink(home.filePath(QStringLiteral("nowhere")), QStringLiteral("dangling.bin"));
    ::link(QFile::encodeName(home.filePath(QStringLiteral("outside/deep/o.bin"))).constData(),
           QFile::encodeName(home.filePath(QStringLiteral("hard-o.bin"))).constData());
    ::mkfifo(QFile::encodeName(home.filePath(QStringLiteral("pipe"))).constData(), 0600);
}

// Runs the probe child (tests/engines/walk_probe) with the current HOME
// and, when root, without the rights that let root read any folder.
inline QJsonObject runProbe(const QStringList& args)
{
    return ProbeChild::run(QStringLiteral("walk_probe"), args);
}

} // namespace WalkTest
