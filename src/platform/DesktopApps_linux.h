#pragma once
// The application entries of the desktop (.desktop files of the XDG
// "applications" folders) as the running-applications provider needs them:
// an entry's id, name and icon, and the entries found by their program.

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace Platform::DesktopApps {

struct DesktopEntry {
    QString id;                 // desktop file id without ".desktop"
    QString path;
    std::optional<QString> name;
    std::optional<QString> icon;
    QString type;
    QString execProgram;        // the first word of Exec=, unquoted
    bool noDisplay = false;
    bool hidden = false;
    bool terminal = false;
};

// The words of an Exec= value (quoting rules of the desktop-entry format:
// double quotes, with \" \` \$ \\ escaped inside), and the first of them,
// the program word, unquoted.
QStringList execWords(const QString& exec);
QString execProgramOf(const QString& exec);

// Programs that run other programs (shells, env, interpreters, launchers):
// an Exec= that starts with one says nothing about which process runs.
bool isLauncherProgram(const QString& name);

// The "applications" folders of the XDG data folders, most important first.
QStringList applicationFolders();

// The entry at path under the desktop file id `id`; absent when it cannot
// be read or has no main group.
std::optional<DesktopEntry> readDesktopEntry(const QString& path, const QString& id);

// Application entries by the real path of their program. The first
// folder that holds an id wins; entries that are hidden, not shown, run in
// a terminal, or start through a shell or interpreter are left out.
QHash<QString, DesktopEntry> programIndex(const QStringList& folders);

} // namespace Platform::DesktopApps
