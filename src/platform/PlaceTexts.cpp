#include "platform/PlaceTexts.h"
#include "platform/PathBytes.h"

#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/SystemErrorText.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

QString placeText(const QString& text)
{
    QString out = text;
    for (const PlaceTexts::Substitution& s : PlaceTexts::table()) {
        if (out.contains(s.macos))
            out.replace(s.macos, s.here());
    }
    return out;
}

namespace PlaceTexts {

QString homeForm(const QString& path)
{
    const QString home = homePath();
    if (home.isEmpty())
        return path;
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

namespace {

// The errno of reading the folder (opening it as a folder, then entering
// it); nothing when it can be read.
std::optional<int> readError(const QString& folder)
{
    const QByteArray name = Platform::pathBytes(folder);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int entered = ::faccessat(fd, ".", X_OK, 0);
    const int enterError = errno;
    ::close(fd);
    if (entered != 0)
        return enterError;
    return std::nullopt;
}

// Where reading `folder` fails: the first folder on the way down from
// `from` (one that can be entered) that cannot be entered, else the folder
// itself when it cannot be read; with the errno. Nothing when it can be
// read.
std::optional<std::pair<QString, int>> blockedOnTheWay(const QString& from, const QString& folder)
{
    if (!isAtOrBelow(folder, from) || folder == from) {
        if (const std::optional<int> error = readError(folder))
            return std::pair<QString, int>(folder, *error);
        return std::nullopt;
    }
    const QStringList parts = folder.mid(from.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at = from == QLatin1String("/") ? QString() : from;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        at += QLatin1Char('/') + parts.at(i);
        // Looking up "." in it asks to enter it, with the rights this
        // thread holds now.
        struct stat st;
        if (::stat(Platform::pathBytes(at + QStringLiteral("/.")).constData(), &st) != 0)
            return std::pair<QString, int>(at, errno);
    }
    if (const std::optional<int> error = readError(folder))
        return std::pair<QString, int>(folder, *error);
    return std::nullopt;
}

QString lineFor(const QString& shown, int error)
{
    return QStringLiteral("无法读取：") + shown + QStringLiteral("（") + systemErrorText(error) + QStringLiteral("）");
}

} // namespace

QStringList unreadableFolderLines(const QStringList& folders)
{
    QStringList lines;
    const QString home = homePath();
    std::optional<std::optional<int>> homeError; // read once, when needed
    for (const QString& raw : folders) {
        if (raw.isEmpty())
            continue;
        const QString folder = standardizePath(raw);
        const bool isHome = !home.isEmpty() && folder == standardizePath(home);
        const bool belowHome = !home.isEmpty() && !isHome && isAtOrBelow(folder, standardizePath(home));
        if (isHome || belowHome) {
            if (!homeError)
                homeError = readError(home);
            if (*homeError) {
                const QString line = lineFor(home, **homeError);
                if (!lines.contains(line))
                    lines.append(line);
                continue;
            }
            if (isHome)
                continue;
        }
        // The folder that cannot be entered is named: the folder itself,
        // or the first one above it that bars the way.
        const auto blocked = blockedOnTheWay(belowHome ? standardizePath(home) : QStringLiteral("/"), folder);
        if (!blocked || blocked->second == ENOENT)
            continue;
        const QString line = lineFor(homeForm(blocked->first), blocked->second);
        if (!lines.contains(line))
            lines.append(line);
    }
    return lines;
}

} // namespace PlaceTexts

} // namespace Platform
