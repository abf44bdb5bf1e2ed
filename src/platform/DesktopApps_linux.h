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
    // The arguments Exec= gives its program (field codes removed, as
    // execArguments() gives them).
    QStringList execArguments;
    bool noDisplay = false;
    bool hidden = false;
    bool terminal = false;
};

// The words of an Exec= value (as the desktop-entry reader gives it, its
// escapes such as \s already read), split as GLib splits a command line
// for gnome-session and xfce4-session: blanks part words; single quotes
// keep everything; double quotes keep everything but a backslash before
// $ ` " \ or a newline; outside quotes a backslash takes the next
// character; a "#" that starts a word after a space, a newline or at the
// start begins a comment. nullopt where GLib refuses the line (a quote
// left open, a backslash at the very end, no word at all): the session
// starts nothing from it. DesktopAppsExec_linux.cpp.
std::optional<QStringList> execWords(const QString& exec);
// The first word, the program as written; empty when there is none.
QString execProgramOf(const QString& exec);

// The words of an Exec= value as they start a program with no file to
// open: the field codes that stand for files or URLs (%f %F %u %U, and the
// deprecated %d %D %n %N %v %m) are removed, %% is "%", %k is the entry's
// own path and %i the "--icon" and Icon of the entry (nothing without
// one). A word holding another code (%c, the translated name, or a code
// inside a word, which each desktop expands its own way) cannot be known
// here: the words end before it, and `whole` is false. The one reading of
// field codes every Exec= reader uses.
struct ExecCommand {
    QStringList words;
    bool whole = false;
};
ExecCommand execCommand(const QString& exec, const QString& icon, const QString& entryPath);
// execCommand's words alone (those before a code that cannot be known).
QStringList execArguments(const QString& exec, const QString& icon, const QString& entryPath);

// The file a program word names: an absolute path that is an executable
// file, or the first executable file of that name on PATH (a word with a
// "/" that is not absolute names none), as found (findProgram) or with its
// links resolved (resolveProgram). Empty for none.
QString findProgram(const QString& word);
QString resolveProgram(const QString& word);

// Programs that run other programs (shells, env, interpreters, launchers):
// an Exec= that starts with one says nothing about which process runs.
bool isLauncherProgram(const QString& name);
// Whether words[at] starts another program rather than being the program
// itself: a launcher of isLauncherProgram, except snap, which launches an
// application only as "snap run APP" ("snap userd --autostart" is snap's
// own work).
bool startsAnotherProgram(const QStringList& words, qsizetype at);

// The "applications" folders of the XDG data folders, most important first.
QStringList applicationFolders();

// The entry at path under the desktop file id `id`; absent when it cannot
// be read or has no main group.
std::optional<DesktopEntry> readDesktopEntry(const QString& path, const QString& id);

// Application entries by the real path of their program, every entry
// that starts it in the order found (folder by folder, most important
// first). The first folder that holds an id wins; entries that are
// hidden, not shown, run in a terminal, or start through a shell or
// interpreter are left out.
QHash<QString, QList<DesktopEntry>> programIndex(const QStringList& folders);

// Of the entries that start one program, the one a process with these
// arguments (its command line after the program) was started from: of the
// entries whose arguments begin the process's, the one that gives the most
// of them; where none does, the one that gives the fewest (an entry whose
// arguments the process does not have never wins over one without them).
// Ties keep the index's order. nullptr for an empty list.
const DesktopEntry* entryForArguments(const QList<DesktopEntry>& entries, const QStringList& arguments);

} // namespace Platform::DesktopApps
