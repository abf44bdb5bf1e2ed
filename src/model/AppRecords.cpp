/*
 * Builds the texts and counts the application screens show from their records: home-relative
 * paths, status and running-time words, CPU, memory and port lists, and the judgement of whether a
 * process may be offered for ending in one click. Each text is worked out on demand from the
 * record's own fields. The scan results count their rows with the same canDelete and canTerminate
 * tests the rows use. oneClickTerminable runs its checks in a fixed order: a protected record, an
 * empty command, a critical name and a system folder each refuse. Only the bundle and user-folder
 * tests after them can accept.
 */
#include "AppRecords.h"

#include "NumberText.h"

#include <QStringList>
#include <algorithm>

// ---- InstalledApp ----------------------------------------------------------

QString InstalledApp::display(const QString& home) const
{
    // An empty home would turn every absolute path into "~/...".
    if (home.isEmpty())
        return path;
    // The slash belongs to the prefix, so with home "/Users/a" the path "/Users/ab/X.app" stays as
    // it is, while "/Users/a/X.app" becomes "~/X.app".
    const QString prefix = home + QLatin1Char('/');
    if (path.startsWith(prefix))
        return QStringLiteral("~/") + path.mid(prefix.size());
    return path;
}

std::optional<QString> InstalledApp::statusText() const
{
    // Protection is checked before running, so a protected application that runs still shows "
    // 受保护" or " 系统".
    if (isProtected)
        return holdsProtectedPlace ? QStringLiteral(" 受保护") : QStringLiteral(" 系统");
    if (isRunning)
        return QStringLiteral(" 运行中");
    return std::nullopt;
}

qint64 InstalledAppScanResult::deletableCount() const
{
    return std::count_if(items.cbegin(), items.cend(),
                         [](const InstalledApp& app) { return app.canDelete(); });
}

// ---- RunningAppItem --------------------------------------------------------

QString RunningAppItem::launchTimeText() const
{
    if (!launchDate)
        return QStringLiteral("—");
    return launchDate->toLocalTime().toString(QStringLiteral("MM-dd HH:mm:ss"));
}

QString RunningAppItem::durationText() const
{
    return durationText(QDateTime::currentDateTime());
}

QString RunningAppItem::durationText(const QDateTime& now) const
{
    if (!launchDate)
        return QStringLiteral("—");
    // Whole seconds, truncated toward zero, never negative.
    qint64 s = launchDate->msecsTo(now) / 1000;
    if (s < 0)
        s = 0;
    // For example, 3725 s gives "1 小时 2 分" and drops the seconds, while 125 s gives "2 分 5 秒".
    if (s >= 3600)
        return QStringLiteral("%1 小时 %2 分").arg(s / 3600).arg((s % 3600) / 60);
    if (s >= 60)
        return QStringLiteral("%1 分 %2 秒").arg(s / 60).arg(s % 60);
    return QStringLiteral("%1 秒").arg(s);
}

qint64 AppUsageScanResult::terminableCount() const
{
    return std::count_if(items.cbegin(), items.cend(),
                         [](const RunningAppItem& app) { return app.canTerminate(); });
}

// ---- ProcessPortItem -------------------------------------------------------

QString ProcessPortItem::cpuText() const
{
    return NumberText::fixed(cpu, 1) + QLatin1Char('%');
}

QString ProcessPortItem::memText() const
{
    return NumberText::fixed(mem, 1) + QLatin1Char('%');
}

QString ProcessPortItem::portsText() const
{
    // For example, ports [80, 443] give "80, 443".
    if (ports.isEmpty())
        return QStringLiteral("—");
    QStringList parts;
    parts.reserve(ports.size());
    for (int port : ports)
        parts << QString::number(port);
    return parts.join(QStringLiteral(", "));
}

const QSet<QString>& ProcessPortItem::criticalNames()
{
    static const QSet<QString> names = {
        QStringLiteral("kernel_task"),      QStringLiteral("launchd"),
        QStringLiteral("windowserver"),     QStringLiteral("loginwindow"),
        QStringLiteral("dock"),             QStringLiteral("finder"),
        QStringLiteral("systemuiserver"),   QStringLiteral("controlcenter"),
        QStringLiteral("notificationcenter"), QStringLiteral("spotlight"),
        QStringLiteral("coreaudiod"),       QStringLiteral("cfprefsd"),
        QStringLiteral("securityd"),        QStringLiteral("tccd"),
        QStringLiteral("syslogd"),          QStringLiteral("powerd"),
        QStringLiteral("opendirectoryd"),   QStringLiteral("airportd"),
        QStringLiteral("sharingd"),         QStringLiteral("rapportd"),
        QStringLiteral("mds"),              QStringLiteral("mds_stores"),
        QStringLiteral("mdworker"),         QStringLiteral("mdworker_shared"),
        QStringLiteral("cloudd"),           QStringLiteral("bird"),
        QStringLiteral("fileproviderd"),    QStringLiteral("useractivityd"),
        QStringLiteral("assistantd"),       QStringLiteral("distnoted"),
        QStringLiteral("runningboardd"),    QStringLiteral("watchdogd"),
        QStringLiteral("symptomsd"),        QStringLiteral("configd"),
        QStringLiteral("sppowerd"),         QStringLiteral("thermalmonitord"),
        QStringLiteral("backupd"),
    };
    return names;
}

bool ProcessPortItem::oneClickTerminable(const QString& home) const
{
    if (!canTerminate())
        return false;

    const QString command = args.trimmed();
    if (command.isEmpty())
        return false;

    // The executable is the first space-separated piece; a path holding a
    // space is cut there.
    const QString executable = command.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (executable.isEmpty())
        return false;

    // The record's name is lower-cased first, so "Finder" matches "finder".
    if (criticalNames().contains(name.toLower()))
        return false;

    static const char* const systemPrefixes[] = {
        "/System/", "/usr/libexec/", "/usr/sbin/", "/usr/bin/",
        "/sbin/",   "/bin/",         "/Library/Apple/", "/Library/CoreServices/",
    };
    // These prefixes are checked before the bundle test, so a system bundle such as
    // "/System/Applications/X.app/Contents/MacOS/X" is still refused.
    for (const char* prefix : systemPrefixes) {
        if (executable.startsWith(QLatin1String(prefix)))
            return false;
    }

    // Any other executable inside a bundle is accepted, wherever the bundle lies.
    if (executable.contains(QLatin1String(".app/Contents/")))
        return true;

    QStringList userPrefixes = {QStringLiteral("/Applications/")};
    // An empty home would make "/" a user prefix and offer every process.
    if (!home.isEmpty()) {
        userPrefixes << home + QStringLiteral("/Applications/") << home + QLatin1Char('/');
    }
    // These two folders count whether or not home is known.
    userPrefixes << QStringLiteral("/opt/homebrew/") << QStringLiteral("/usr/local/");
    for (const QString& prefix : userPrefixes) {
        if (executable.startsWith(prefix))
            return !executable.startsWith(QLatin1String("/Library/"));
    }
    // An executable outside every listed folder, such as "/private/tmp/x", is not offered.
    return false;
}
