/*
 * Produces the path texts the program compares, all by text alone. standardizePath expands a
 * leading "~", collapses components and drops a leading "/private" only when the shorter path
 * exists on disk. standardizeFileUrlPath instead makes a relative path absolute against the
 * working directory and collapses it. The remaining helpers take the last component or extension
 * and test containment by plain comparison, so both sides must be standardised the same way first.
 */
#include "platform/PathUtils.h"
#include "platform/PathBytes.h"

#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>

namespace Platform {

namespace {

// Resolves ".", ".." and empty components without touching the file
// system. An absolute path never climbs above "/"; a relative one keeps
// the ".." components it cannot resolve.
QString collapse(const QString& path)
{
    const bool absolute = path.startsWith(QLatin1Char('/'));
    // SkipEmptyParts drops the empty pieces that duplicate or trailing "/" leave, so "/a//b/"
    // yields a, b and rejoins as "/a/b".
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList kept;
    kept.reserve(parts.size());
    for (const QString& part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // A ".." cancels only a real name; after an unresolved ".." it stacks ("../../x"
            // stays), and at the root of an absolute path it is dropped ("/.." gives "/").
            if (!kept.isEmpty() && kept.constLast() != QLatin1String(".."))
                kept.removeLast();
            else if (!absolute)
                kept.append(part);
            continue;
        }
        kept.append(part);
    }
    const QString joined = kept.join(QLatin1Char('/'));
    if (absolute)
        return QLatin1Char('/') + joined;
    return joined;
}

bool existsOnDisk(const QString& path)
{
    struct stat st;
    const QByteArray native = Platform::pathBytes(path);
    // lstat as well, so a dangling symbolic link still counts as present.
    return ::stat(native.constData(), &st) == 0 || ::lstat(native.constData(), &st) == 0;
}

} // namespace

QString standardizePath(const QString& path)
{
    if (path.isEmpty())
        return QString(QLatin1String(""));

    QString p = path;
    if (p == QLatin1String("~") || p.startsWith(QLatin1String("~/"))) {
        const QString home = homePath();
        p = home + p.mid(1);
    }

    QString result = collapse(p);
    // Only a relative input can collapse to ""; an absolute one always keeps its leading "/".
    if (result.isEmpty()) {
        // A relative path made only of "." components.
        return QStringLiteral(".");
    }

    static const QString privatePrefix = QStringLiteral("/private/");
    if (result.startsWith(privatePrefix)) {
        // "/private/" is nine characters, so mid(8) turns "/private/tmp/x" into "/tmp/x".
        const QString shortened = result.mid(8); // keeps the leading "/"
        if (existsOnDisk(shortened))
            result = shortened;
    }
    return result;
}

QString standardizeFileUrlPath(const QString& path)
{
    if (path.isEmpty())
        return QString(QLatin1String(""));
    QString p = path;
    if (!p.startsWith(QLatin1Char('/')))
        p = QDir::currentPath() + QLatin1Char('/') + p;
    return collapse(p);
}

QString lastPathComponent(const QString& path)
{
    int end = int(path.size());
    while (end > 0 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    if (end == 0)
        return QString(QLatin1String(""));
    // When no "/" precedes `end`, slash is -1 and the whole text up to `end` is taken: "a/" gives
    // "a".
    const int slash = int(path.lastIndexOf(QLatin1Char('/'), end - 1));
    return path.mid(slash + 1, end - slash - 1);
}

QString pathExtension(const QString& path)
{
    const QString name = lastPathComponent(path);
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    // A dot at index 0 still counts, so ".DS_Store" gives "DS_Store"; "a." gives "".
    if (dot < 0 || dot == name.size() - 1)
        return QString(QLatin1String(""));
    return name.mid(dot + 1);
}

bool isAtOrBelow(const QString& path, const QString& base)
{
    if (base.isEmpty())
        return false;
    if (path == base)
        return true;
    if (base == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // The character after the base must be "/", so "/ab" is not below "/a".
    return path.size() > base.size() && path.startsWith(base) && path.at(base.size()) == QLatin1Char('/');
}

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace Platform
