// An Exec= line as the desktops run it: split into words the way GLib
// splits a command line (gnome-session and xfce4-session start entries
// through it), then its field codes read.
//
// The value comes here already unescaped by the desktop-entry reader
// (\s \n \t \r \\), as GLib's key-file reader gives it. The splitting:
// - words are separated by unquoted blanks (space, tab) and newlines;
// - a "#" at the very start, or right after a space or a newline (an
//   escaped one too), starts a comment that runs to the end of the line;
//   the newline that ends it is dropped and parts no words;
// - outside quotes a backslash takes the next character as it is (a
//   backslash before a newline joins the lines); a backslash with nothing
//   after it is an error;
// - in single quotes every character stands for itself, a backslash too;
// - in double quotes a backslash escapes only $ ` " \ and the newline (which
//   it keeps); before any other character it stays;
// - a quote left open, or a line with no word at all, is an error: the
//   session starts nothing from it.

#include "platform/DesktopApps_linux.h"

namespace Platform::DesktopApps {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

std::optional<QStringList> execWords(const QString& exec)
{
    QStringList words;
    QString word;
    bool inWord = false;   // a word has begun (it may be empty: "")
    const qsizetype n = exec.size();
    qsizetype i = 0;
    const auto endWord = [&] {
        if (inWord)
            words.append(word);
        word.clear();
        inWord = false;
    };
    while (i < n) {
        const QChar c = exec.at(i);
        if (c == QLatin1Char('\n')) {
            endWord();
            ++i;
        } else if (isBlank(c)) {
            endWord();
            ++i;
        } else if (c == QLatin1Char('#')
                   && (i == 0 || exec.at(i - 1) == QLatin1Char(' ') || exec.at(i - 1) == QLatin1Char('\n'))) {
            while (i < n && exec.at(i) != QLatin1Char('\n'))
                ++i;
            ++i;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 >= n)
                return std::nullopt;
            inWord = true;
            if (exec.at(i + 1) != QLatin1Char('\n'))
                word += exec.at(i + 1);
            i += 2;
        } else if (c == QLatin1Char('\'')) {
            inWord = true;
            const qsizetype close = exec.indexOf(QLatin1Char('\''), i + 1);
            if (close < 0)
                return std::nullopt;
            word += QStringView(exec).mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (c == QLatin1Char('"')) {
            inWord = true;
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar d = exec.at(i);
                if (d == QLatin1Char('"')) {
                    closed = true;
                    ++i;
                    break;
                }
                if (d == QLatin1Char('\\') && i + 1 < n) {
                    const QChar e = exec.at(i + 1);
                    if (e == QLatin1Char('$') || e == QLatin1Char('`') || e == QLatin1Char('"')
                        || e == QLatin1Char('\\') || e == QLatin1Char('\n')) {
                        word += e;
                        i += 2;
                        continue;
                    }
                }
                word += d;
                ++i;
            }
            if (!closed)
                return std::nullopt;
        } else {
            inWord = true;
            word += c;
            ++i;
        }
    }
    endWord();
    if (words.isEmpty())
        return std::nullopt;
    return words;
}

QString execProgramOf(const QString& exec)
{
    const std::optional<QStringList> words = execWords(exec);
    return words ? words->value(0) : QString();
}

ExecCommand execCommand(const QString& exec, const QString& icon, const QString& entryPath)
{
    // The codes that stand for files or URLs (none when the session starts
    // the entry) and the deprecated ones: a word of its own that goes away.
    static const QString removed = QStringLiteral("fFuUdDnNvm");
    ExecCommand command;
    const std::optional<QStringList> words = execWords(exec);
    if (!words)
        return command;
    for (const QString& word : *words) {
        if (word.size() == 2 && word.at(0) == QLatin1Char('%') && removed.contains(word.at(1)))
            continue;
        if (word == QLatin1String("%i")) {
            if (!icon.isEmpty())
                command.words << QStringLiteral("--icon") << icon;
            continue;
        }
        if (word == QLatin1String("%k")) {
            command.words << entryPath;
            continue;
        }
        // %% stands for "%"; any other code (%c, the translated name, or a
        // code inside a word, which each desktop expands its own way) cannot
        // be known here: the words end before it.
        QString text;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word.at(i) != QLatin1Char('%')) {
                text += word.at(i);
            } else if (i + 1 < word.size() && word.at(i + 1) == QLatin1Char('%')) {
                text += QLatin1Char('%');
                ++i;
            } else {
                return command;
            }
        }
        command.words << text;
    }
    command.whole = true;
    return command;
}

QStringList execArguments(const QString& exec, const QString& icon, const QString& entryPath)
{
    return execCommand(exec, icon, entryPath).words;
}

bool startsAnotherProgram(const QStringList& words, qsizetype at)
{
    if (at < 0 || at >= words.size())
        return false;
    const QString& word = words.at(at);
    const QString name = word.mid(word.lastIndexOf(QLatin1Char('/')) + 1);
    // snap runs an application only as "snap run APP"; "snap userd", "snap
    // refresh" and the rest are snap's own work, done by snap itself.
    if (name == QLatin1String("snap"))
        return words.value(at + 1) == QLatin1String("run");
    return isLauncherProgram(name);
}

} // namespace Platform::DesktopApps
