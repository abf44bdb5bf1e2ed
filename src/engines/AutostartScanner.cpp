#include "engines/AutostartScanner.h"

#include "engines/AutostartDesktop.h"
#include "engines/AutostartRunner.h"
#include "engines/SweepFs.h"
#include "engines/TrashMoveOutcome.h"
#include "platform/DesktopAutostart.h"
#include "platform/FileWalker.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/PlistReader.h"
#include "platform/SystemErrorText.h"
#include "platform/TrashMove.h"
#include "safety/ProtectedPaths.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <limits>
#include <unistd.h>

namespace AutostartScanner {

namespace {

using Clock = std::chrono::steady_clock;
constexpr qint64 noTimeout = std::numeric_limits<qint64>::min();

// Milliseconds on the monotonic clock when the last login-item query timed
// out; noTimeout when there is none. Scans may run at the same time (the
// one-click screen and the privacy screen), hence atomic.
std::atomic<qint64> lastLoginTimeoutMs{noTimeout};

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

// Lists the login items as "name<TAB>path" lines.
QString loginItemsScript()
{
    return QStringLiteral("tell application \"System Events\"\n"
                          "    set output to \"\"\n"
                          "    repeat with li in login items\n"
                          "        set nm to \"\"\n"
                          "        set pth to \"\"\n"
                          "        try\n"
                          "            set nm to name of li\n"
                          "        end try\n"
                          "        try\n"
                          "            set pth to path of li\n"
                          "        end try\n"
                          "        set output to output & nm & tab & pth & linefeed\n"
                          "    end repeat\n"
                          "    return output\n"
                          "end tell");
}

QString homePath()
{
    return Platform::homePath();
}

QString userAgentsFolder()
{
    return homePath() + QStringLiteral("/Library/LaunchAgents");
}

QString serviceTarget(const QString& label)
{
    return QStringLiteral("gui/") + QString::number(qulonglong(::getuid())) + QLatin1Char('/')
        + label;
}

struct LoginItems {
    QList<AutostartItem> items;
    bool unreadable = false;
};

LoginItems readLoginItems()
{
    LoginItems result;
    const qint64 last = lastLoginTimeoutMs.load();
    if (last != noTimeout && nowMs() - last < qint64(loginBackoffSec * 1000)) {
        result.unreadable = true;
        return result;
    }

    const AutostartRunner::Result run = AutostartRunner::runProcess(
        Platform::toolPath(Platform::Tool::Osascript), {QStringLiteral("-e"), loginItemsScript()},
        loginTimeoutSec);
    if (run.status != 0) {
        if (run.status == AutostartRunner::statusTimedOut)
            lastLoginTimeoutMs.store(nowMs());
        result.unreadable = true;
        return result;
    }
    lastLoginTimeoutMs.store(noTimeout);

    const QStringList lines = run.out.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        const QString name = parts.at(0).trimmed();
        if (name.isEmpty())
            continue;
        const QString path = parts.size() > 1 ? parts.at(1).trimmed() : QString(QLatin1String(""));
        if (path.isEmpty()) {
            result.items.append(AutostartItem(name, QString(QLatin1String("")),
                                              QStringLiteral("登录项：") + name,
                                              AutostartSource::loginItem,
                                              QStringLiteral("登录项（系统未返回可执行路径）"), true));
        } else {
            result.items.append(AutostartItem(name, QString(QLatin1String("")), path,
                                              AutostartSource::loginItem, path, true));
        }
    }
    return result;
}

QSet<QString> loadedLabels()
{
    const AutostartRunner::Result run = AutostartRunner::runProcess(
        Platform::toolPath(Platform::Tool::Launchctl), {QStringLiteral("list")},
        launchctlTimeoutSec);
    QSet<QString> labels;
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    if (lines.size() < 2)
        return labels;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList parts = lines.at(i).split(QLatin1Char('\t'));
        if (parts.size() < 3)
            continue;
        const QString label = parts.at(2).trimmed();
        if (!label.isEmpty())
            labels.insert(label);
    }
    return labels;
}

QString detailOf(const std::optional<QVariantMap>& dict)
{
    if (!dict)
        return QStringLiteral("launchd 常驻项（无可用元数据）");
    const std::optional<QString> program = PlistReader::stringValue(*dict, QStringLiteral("Program"));
    if (program && !program->isEmpty())
        return *program;
    const std::optional<QStringList> arguments =
        PlistReader::stringListValue(*dict, QStringLiteral("ProgramArguments"));
    if (arguments && !arguments->isEmpty() && !arguments->constFirst().isEmpty())
        return arguments->join(QLatin1Char(' '));
    const std::optional<QVariantMap> sockets =
        PlistReader::dictionaryValue(*dict, QStringLiteral("Sockets"));
    if (sockets && !sockets->isEmpty())
        return QStringLiteral("Socket 激活（按需启动）");
    if (dict->contains(QStringLiteral("StartInterval"))
        || dict->contains(QStringLiteral("StartCalendarInterval")))
        return QStringLiteral("定时触发（按计划启动）");
    return QStringLiteral("launchd 常驻项");
}

QList<AutostartItem> readLaunchDir(const QString& folder, AutostartSource source)
{
    QList<AutostartItem> items;
    const std::optional<QStringList> names = SweepFs::listNames(folder);
    if (!names)
        return items;
    std::optional<QSet<QString>> labels;
    if (source == AutostartSource::userAgent)
        labels = loadedLabels();
    // What a removal is held to: the folder (read once) and each entry,
    // taken before the entry is read so that a version saved later is not
    // the one listed.
    const bool held = source == AutostartSource::userAgent;
    const FolderIdentity folderIdentity = held ? Platform::folderIdentityOf(Platform::standardizePath(folder)) : FolderIdentity();

    for (const QString& name : *names) {
        if (!name.endsWith(QLatin1String(".plist")) || name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        const EntryIdentity identity = held ? Platform::entryIdentityOf(path) : EntryIdentity();
        const std::optional<QVariantMap> dict = PlistReader::readDictionary(path);
        QString label;
        if (dict) {
            const std::optional<QString> l = PlistReader::stringValue(*dict, QStringLiteral("Label"));
            if (l && !l->isEmpty())
                label = *l;
        }
        if (label.isEmpty())
            label = QString(name).remove(QStringLiteral(".plist"));
        const bool enabled = labels ? labels->contains(label) : true;
        items.append(AutostartItem(label, label, path, source, detailOf(dict), enabled));
        if (held) {
            items.last().identity = identity;
            items.last().folder = folderIdentity;
        }
    }
    return items;
}

QString trimmedOr(const QString& text, const QString& fallback)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? fallback : t;
}

// Why a launchctl run did not succeed, for the user.
QString launchctlFailure(const AutostartRunner::Result& run)
{
    if (run.status == AutostartRunner::statusNotStarted)
        return QStringLiteral("无法启动 launchctl（") + trimmedOr(run.err, QStringLiteral("未知错误"))
            + QStringLiteral("）");
    if (run.status == AutostartRunner::statusTimedOut)
        return QStringLiteral("launchctl 超时未响应");
    QString text = QStringLiteral("launchctl 返回状态 ") + QString::number(run.status);
    const QString err = run.err.trimmed();
    if (!err.isEmpty())
        text += QStringLiteral("（") + err + QStringLiteral("）");
    return text;
}

// The property list of a user agent may be moved only when it is a
// ".plist" entry directly inside the user's LaunchAgents folder.
bool isUserAgentPlist(const QString& path)
{
    const QString folder = Platform::standardizePath(userAgentsFolder());
    const QString standardized = Platform::standardizePath(path);
    if (!standardized.startsWith(folder + QLatin1Char('/')))
        return false;
    const QString name = standardized.mid(folder.size() + 1);
    return !name.contains(QLatin1Char('/')) && name.endsWith(QLatin1String(".plist"))
        && !name.startsWith(QLatin1Char('.'));
}

} // namespace

bool placeIsSafe(const QString& realFolder, const QString& name, const QString& folder)
{
    if (realFolder.isEmpty())
        return false;
    if (Platform::isAtOrBelow(realFolder, folder))
        return true;
    return !ProtectedPaths::isProtected(realFolder)
        && !ProtectedPaths::isProtected(realFolder + QLatin1Char('/') + name);
}

bool heldPlaceIsSafe(const Platform::HeldItem& held, const QString& folder)
{
    const QString& real = held.homeFormPath;
    if (!real.endsWith(QLatin1Char('/') + held.name))
        return false;
    return placeIsSafe(real.left(real.size() - held.name.size() - 1), held.name, folder);
}

bool entryFolderIsSafe(const QString& path)
{
    if (path.contains(QChar(u'\0')))
        return false;
    const QString standardized = Platform::standardizePath(path);
    const QString real = Platform::homeFormOf(Platform::FileWalker::realParentPath(standardized));
    const qsizetype slash = standardized.lastIndexOf(QLatin1Char('/'));
    const QString name = standardized.mid(slash + 1);
    if (slash < 0 || !real.endsWith(QLatin1Char('/') + name))
        return false;
    return placeIsSafe(real.left(real.size() - name.size() - 1), name, standardized.left(slash));
}

int standardCompare(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    const qsizetype na = a.size(), nb = b.size();
    while (i < na && j < nb) {
        const QChar ca = a.at(i), cb = b.at(j);
        if (ca.isDigit() && cb.isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < na && a.at(ei).isDigit())
                ++ei;
            while (ej < nb && b.at(ej).isDigit())
                ++ej;
            qsizetype si = i, sj = j;
            while (si < ei - 1 && a.at(si) == QLatin1Char('0'))
                ++si;
            while (sj < ej - 1 && b.at(sj) == QLatin1Char('0'))
                ++sj;
            const qsizetype li = ei - si, lj = ej - sj;
            if (li != lj)
                return li < lj ? -1 : 1;
            for (qsizetype k = 0; k < li; ++k) {
                const int da = a.at(si + k).digitValue(), db = b.at(sj + k).digitValue();
                if (da != db)
                    return da < db ? -1 : 1;
            }
            i = ei;
            j = ej;
            continue;
        }
        const QString fa = QString(ca).toCaseFolded(), fb = QString(cb).toCaseFolded();
        const int c = fa.compare(fb);
        if (c != 0)
            return c < 0 ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < na)
        return 1;
    if (j < nb)
        return -1;
    return 0;
}

AutostartScanResult scan()
{
    // The freedesktop desktops have no login items: their read succeeds
    // with none, so nothing asks for a macOS permission.
    LoginItems login;
    QList<AutostartItem> items;
    if (AutostartDesktop::isInUse()) {
        items = AutostartDesktop::items();
    } else {
        login = readLoginItems();
        items = login.items;
        items += readLaunchDir(userAgentsFolder(), AutostartSource::userAgent);
        items += readLaunchDir(Platform::systemFolder(Platform::SystemFolder::LibraryLaunchAgents),
                               AutostartSource::systemAgent);
        items += readLaunchDir(Platform::systemFolder(Platform::SystemFolder::LibraryLaunchDaemons),
                               AutostartSource::systemDaemon);
    }

    std::stable_sort(items.begin(), items.end(), [](const AutostartItem& x, const AutostartItem& y) {
        const bool ox = x.isOperable(), oy = y.isOperable();
        if (ox != oy)
            return ox;
        const int sx = sortIndex(x.source), sy = sortIndex(y.source);
        if (sx != sy)
            return sx < sy;
        return standardCompare(x.name, y.name) < 0;
    });
    return AutostartScanResult(items, login.unreadable);
}

AutostartActionResult disable(const AutostartItem& item)
{
    if (!item.isOperable())
        return AutostartActionResult(false, QStringLiteral("系统级自启项受保护，不提供禁用操作：") + item.name);
    if (item.source == AutostartSource::loginItem)
        return AutostartActionResult(false, QStringLiteral("登录项不支持单独禁用，请选择「移除」：") + item.name);
    if (AutostartDesktop::isInUse())
        return AutostartDesktop::disable(item);

    // Nothing is booted out for an agent that is not the one listed.
    if (const QString refusal = changedSinceListed(item, Platform::standardizePath(userAgentsFolder()),
                                                   Platform::DesktopAutostart::notDisabled);
        !refusal.isEmpty())
        return AutostartActionResult(false, QStringLiteral("禁用 ") + item.label + QStringLiteral(" 失败：") + refusal);
    const QString target = serviceTarget(item.label);
    const QString launchctl = Platform::toolPath(Platform::Tool::Launchctl);
    // The job may not be loaded: the outcome of bootout does not matter.
    AutostartRunner::runProcess(launchctl, {QStringLiteral("bootout"), target}, launchctlTimeoutSec);
    const AutostartRunner::Result run =
        AutostartRunner::runProcess(launchctl, {QStringLiteral("disable"), target}, launchctlTimeoutSec);
    if (run.status != 0)
        return AutostartActionResult(false, QStringLiteral("禁用 ") + item.label
                                                + QStringLiteral(" 失败：") + launchctlFailure(run));
    return AutostartActionResult(true, QStringLiteral("已禁用 ") + item.name
                                           + QStringLiteral("（plist 保留，可随时恢复）"));
}

AutostartActionResult remove(const AutostartItem& item)
{
    if (!item.isOperable())
        return AutostartActionResult(false, QStringLiteral("系统级自启项受保护，不提供移除操作：") + item.name);
    if (AutostartDesktop::isInUse() && item.source == AutostartSource::userAgent)
        return AutostartDesktop::remove(item);

    if (item.source == AutostartSource::loginItem) {
        // The name reaches the script as an argument, never as script text.
        // "--" ends osascript's options so a name that begins with "-" is
        // not taken for one; the script uses the last argument either way.
        const QStringList args = {
            QStringLiteral("-e"), QStringLiteral("on run argv"),
            QStringLiteral("-e"), QStringLiteral("set itemName to last item of argv"),
            QStringLiteral("-e"),
            QStringLiteral("tell application \"System Events\" to delete login item itemName"),
            QStringLiteral("-e"), QStringLiteral("end run"),
            QStringLiteral("--"), item.name,
        };
        const AutostartRunner::Result run = AutostartRunner::runProcess(
            Platform::toolPath(Platform::Tool::Osascript), args, loginTimeoutSec);
        if (run.status == 0)
            return AutostartActionResult(true, QStringLiteral("已移除登录项 ") + item.name);
        return AutostartActionResult(false, QStringLiteral("移除登录项失败：")
                                                + trimmedOr(run.err, QStringLiteral("未知错误")));
    }

    if (!isUserAgentPlist(item.path) || !entryFolderIsSafe(item.path))
        return AutostartActionResult(false, QStringLiteral("移入回收站失败：路径不在用户 LaunchAgents 目录内：")
                                                + item.path);

    // Nothing is booted out for an agent that is not the one listed.
    const QString root = Platform::standardizePath(userAgentsFolder());
    if (const QString refusal = changedSinceListed(item, root, Platform::DesktopAutostart::notRemoved);
        !refusal.isEmpty())
        return AutostartActionResult(false, QStringLiteral("移入回收站失败：") + refusal);
    AutostartRunner::runProcess(Platform::toolPath(Platform::Tool::Launchctl),
                                {QStringLiteral("bootout"), serviceTarget(item.label)},
                                launchctlTimeoutSec);
    // The path as checked ("~" expanded), never the text as passed; moved
    // from the agents folder it was checked in.
    const QString failure = moveListedToTrash(
        item, root,
        [&](const Platform::HeldItem& held) {
            if (!heldPlaceIsSafe(held, root))
                return QStringLiteral("路径不在用户 LaunchAgents 目录内：") + item.path;
            return QString();
        },
        QStringLiteral("路径不在用户 LaunchAgents 目录内："));
    if (failure.isEmpty())
        return AutostartActionResult(true, QStringLiteral("已将 ") + item.name
                                               + QStringLiteral(" 的 plist 移入回收站（可恢复）"));
    return AutostartActionResult(false, failure);
}

AsListed asListed(const AutostartItem& item)
{
    if (!item.folder.known())
        return AsListed();
    return AsListed{.roots = {item.folder}, .entries = {{item.path, item.identity}}, .sets = {}};
}

QString moveListedToTrash(const AutostartItem& item, const QString& root,
                          const std::function<QString(const Platform::HeldItem& held)>& check,
                          const QString& outsidePrefix)
{
    const TrashMoveOutcome::Texts texts{
        .notExists = [](const QString& path) { return Platform::systemErrorText(ENOENT) + QStringLiteral("：") + path; },
        .outsideRoot = [&outsidePrefix](const QString& path) { return outsidePrefix + path; },
        .moveFailed = [](const QString& reason) { return reason; },
    };
    const BatchMoveResult moved = TrashMoveOutcome::moveEach({item.path}, asListed(item), texts, [&](const QString&) {
        TrashMoveOutcome::PathMove how;
        how.root = root;
        how.path = Platform::standardizePath(item.path);
        how.check = check;
        return how;
    });
    const ReportItem& line = moved.results.constFirst();
    return line.ok ? QString() : QStringLiteral("移入回收站失败：") + line.error.value_or(QString());
}

QString changedSinceListed(const AutostartItem& item, const QString& folder, const QString& undone)
{
    const QString refusal =
        Platform::asListedRefusal(folder, Platform::standardizePath(item.path), asListed(item), item.path);
    // The check words its refusals for a move; here nothing was disabled
    // or removed.
    if (refusal == Platform::changedSinceScanText(item.path))
        return Platform::DesktopAutostart::entryChangedText(item.path, undone);
    if (refusal == Platform::rootReplacedText(item.path))
        return Platform::DesktopAutostart::folderReplacedText(item.path, undone);
    return refusal;
}

std::optional<double> loginTimeoutAgeForTesting()
{
    const qint64 last = lastLoginTimeoutMs.load();
    if (last == noTimeout)
        return std::nullopt;
    return double(nowMs() - last) / 1000.0;
}

void setLoginTimeoutAgeForTesting(std::optional<double> secondsAgo)
{
    if (!secondsAgo)
        lastLoginTimeoutMs.store(noTimeout);
    else
        lastLoginTimeoutMs.store(nowMs() - qint64(*secondsAgo * 1000));
}

} // namespace AutostartScanner
