// An autostart entry's Exec= as the session runs it: the launchers an
// entry may put in front of its program (env, timeout, nice, ionice,
// firejail, systemd-run, dbus-launch, kstart, xterm -e), looked through to
// the program they start.

#include "platform/SessionPlaces_linux.h"
#include "platform/SessionStartsParts_linux.h"

#include "platform/DesktopApps_linux.h"

#include <QFileInfo>

namespace Platform::SessionPlacesLinux {

namespace {

using Parts::fileNameOf;

// Where each launcher's own words end: the index of the program word, or
// -1 when the launcher starts none (or one cannot be told).
qsizetype afterEnv(const QStringList& words, qsizetype at)
{
    for (++at; at < words.size(); ++at) {
        const QString& word = words.at(at);
        // -u NAME and -C FOLDER take the next word; -S splits a string of
        // its own, which names no program here.
        if (word == QLatin1String("-u") || word == QLatin1String("-C") || word == QLatin1String("--unset")
            || word == QLatin1String("--chdir"))
            ++at;
        else if (word.startsWith(QLatin1String("-S")) || word.startsWith(QLatin1String("--split-string")))
            return -1;
        else if (word == QLatin1String("--"))
            return at + 1;
        else if (!word.startsWith(QLatin1Char('-')) && !word.contains(QLatin1Char('=')))
            return at;
    }
    return -1;
}

// Options of a launcher: those that take the next word as their value
// (short or long, a long one only without "=value"), the rest flags; the
// first word that is no option (or the one after "--") is the program.
qsizetype afterOptions(const QStringList& words, qsizetype at, const QStringList& valued)
{
    for (++at; at < words.size(); ++at) {
        const QString& word = words.at(at);
        if (word == QLatin1String("--"))
            return at + 1;
        if (!word.startsWith(QLatin1Char('-')) || word == QLatin1String("-"))
            return at;
        if (valued.contains(word))
            ++at;
    }
    return -1;
}

qsizetype afterTimeout(const QStringList& words, qsizetype at)
{
    static const QStringList valued{QStringLiteral("-k"), QStringLiteral("-s"), QStringLiteral("--kill-after"),
                                    QStringLiteral("--signal")};
    const qsizetype duration = afterOptions(words, at, valued);
    // The duration comes first, then the program.
    return duration < 0 || duration + 1 >= words.size() ? -1 : duration + 1;
}

qsizetype afterIonice(const QStringList& words, qsizetype at)
{
    for (qsizetype i = at + 1; i < words.size() && words.at(i).startsWith(QLatin1Char('-')); ++i) {
        // -p, -P and -u act on processes already running: no program.
        for (const char* other : {"-p", "-P", "-u", "--pid", "--pgid", "--uid"}) {
            if (words.at(i).startsWith(QLatin1String(other)))
                return -1;
        }
    }
    static const QStringList valued{QStringLiteral("-c"), QStringLiteral("-n"), QStringLiteral("--class"),
                                    QStringLiteral("--classdata")};
    return afterOptions(words, at, valued);
}

qsizetype afterXterm(const QStringList& words, qsizetype at)
{
    const qsizetype e = words.indexOf(QStringLiteral("-e"), at + 1);
    return e < 0 || e + 1 >= words.size() ? -1 : e + 1;
}

// The launchers an autostart Exec= may put in front of its program, by the
// names each goes by.
struct Launcher {
    QStringList names;
    // The options that take the next word as their value (afterOptions).
    QStringList valued;
    // Where its words end, for a launcher with rules of its own.
    qsizetype (*after)(const QStringList&, qsizetype) = nullptr;
};

const QList<Launcher>& launchers()
{
    static const QList<Launcher> table{
        {{QStringLiteral("env")}, {}, afterEnv},
        {{QStringLiteral("timeout")}, {}, afterTimeout},
        {{QStringLiteral("nice")}, {QStringLiteral("-n"), QStringLiteral("--adjustment")}},
        {{QStringLiteral("ionice")}, {}, afterIonice},
        {{QStringLiteral("firejail"), QStringLiteral("dbus-launch")}, {}},
        {{QStringLiteral("systemd-run")},
         {
             QStringLiteral("-u"), QStringLiteral("-p"), QStringLiteral("-E"), QStringLiteral("-M"),
             QStringLiteral("-H"), QStringLiteral("--unit"), QStringLiteral("--property"),
             QStringLiteral("--description"), QStringLiteral("--slice"), QStringLiteral("--setenv"),
             QStringLiteral("--uid"), QStringLiteral("--gid"), QStringLiteral("--nice"),
             QStringLiteral("--working-directory"), QStringLiteral("--service-type"), QStringLiteral("--machine"),
             QStringLiteral("--host"), QStringLiteral("--on-active"), QStringLiteral("--on-boot"),
             QStringLiteral("--on-startup"), QStringLiteral("--on-unit-active"),
             QStringLiteral("--on-unit-inactive"), QStringLiteral("--on-calendar"),
             QStringLiteral("--path-property"), QStringLiteral("--socket-property"),
             QStringLiteral("--timer-property"), QStringLiteral("--background"),
         }},
        {{QStringLiteral("kstart5"), QStringLiteral("kstart")},
         {QStringLiteral("--window"), QStringLiteral("--windowclass"), QStringLiteral("--desktop"),
          QStringLiteral("--type"), QStringLiteral("--application"), QStringLiteral("--url"),
          QStringLiteral("--service"), QStringLiteral("--activity")}},
        {{QStringLiteral("xterm"), QStringLiteral("uxterm")}, {}, afterXterm},
    };
    return table;
}

// Where the program of the launcher at words[at] stands; `at` itself when
// words[at] is no launcher.
qsizetype lookThrough(const QStringList& words, qsizetype at)
{
    const QString name = fileNameOf(words.at(at));
    for (const Launcher& launcher : launchers()) {
        if (launcher.names.contains(name))
            return launcher.after ? launcher.after(words, at) : afterOptions(words, at, launcher.valued);
    }
    return at;
}

} // namespace

namespace Parts {

bool isLaunchingName(const QString& name)
{
    for (const Launcher& launcher : launchers()) {
        if (launcher.names.contains(name))
            return true;
    }
    return false;
}

qsizetype programIndex(const QStringList& words)
{
    qsizetype at = 0;
    // A few launchers in a row at most (env nice ionice program).
    for (int depth = 0; depth < 8 && at < words.size(); ++depth) {
        const qsizetype next = lookThrough(words, at);
        if (next < 0)
            return -1;
        if (next == at)
            break;
        at = next;
    }
    // A shell, an interpreter or a launcher such as "flatpak run" or "snap
    // run" names no program of its own; snap with any other command is the
    // program itself.
    if (at >= words.size() || words.at(at).isEmpty() || DesktopApps::startsAnotherProgram(words, at))
        return -1;
    return at;
}

} // namespace Parts

QStringList execWordsOf(const QHash<QString, QString>& values, const QString& entryPath)
{
    // A code whose words cannot be known here (%c, the translated name; a
    // code inside a word, which each desktop expands its own way) leaves
    // the command line unknown: the words before it are not the whole
    // command, and a run with just those words is no run of the entry's.
    const DesktopApps::ExecCommand command = DesktopApps::execCommand(
        values.value(QStringLiteral("Exec")), values.value(QStringLiteral("Icon")), entryPath);
    return command.whole ? command.words : QStringList();
}

} // namespace Platform::SessionPlacesLinux
