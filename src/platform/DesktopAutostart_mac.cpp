#include "platform/DesktopAutostart.h"

#include "platform/Platform.h"

// launchd and the login items are read by the autostart engine itself;
// there is no freedesktop autostart here.
namespace Platform::DesktopAutostart {

QString userAutostartFolder()
{
    return QString();
}

QString userUnitFolder()
{
    return QString();
}

QList<Entry> userEntries()
{
    return {};
}

QList<Entry> userAutostartFiles()
{
    return {};
}

QStringList userEntriesStartingHere()
{
    return {};
}

QList<Entry> systemAgentEntries()
{
    return {};
}

QList<Entry> systemDaemonEntries()
{
    return {};
}

Change hideEntry(const QString&, const FolderIdentity&, const EntryIdentity&)
{
    return {false, QStringLiteral("此系统不支持")};
}

Change disableUnit(const QString&)
{
    return {false, QStringLiteral("此系统不支持")};
}

} // namespace Platform::DesktopAutostart
