#pragma once
// Helpers for the system-engine tests: fake macOS tools written into the
// fixture folder, which print what the real tool would print and record
// the arguments of every call.

#include "platform/Platform.h"
#include "support/FixtureHome.h"
#include "support/MacLayout.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

#include <plist/plist.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>
#include <unistd.h>

namespace SweepTest {

// Points the system folders (and, when asked, TMPDIR) into a fixture home;
// puts them back, and drops any fake macOS tool, when it goes.
class Sandbox {
public:
    enum Tmp { KeepTmp, OwnTmp };

    enum Layout { Mac, Native };

    explicit Sandbox(FixtureHome& home, Tmp tmp = KeepTmp, Layout layout = Mac) : m_ownTmp(tmp == OwnTmp)
    {
        if (layout == Mac)
            m_mac.emplace();
        if (m_ownTmp) {
            m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
            m_oldTmp = qgetenv("TMPDIR");
            qputenv("TMPDIR", QFile::encodeName(home.makeDir(QStringLiteral("tmp"))));
        }
        Platform::setSystemRootForTesting(home.filePath(QStringLiteral("sysroot")));
    }
    ~Sandbox()
    {
        Platform::setToolPathForTesting(Platform::Tool::Osascript, std::nullopt);
        Platform::setToolPathForTesting(Platform::Tool::Launchctl, std::nullopt);
        Platform::setToolPathForTesting(Platform::Tool::Systemctl, std::nullopt);
        Platform::setSystemRootForTesting(std::nullopt);
        if (!m_ownTmp)
            return;
        if (m_hadTmp)
            qputenv("TMPDIR", m_oldTmp);
        else
            qunsetenv("TMPDIR");
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

private:
    std::optional<MacLayout> m_mac;
    bool m_ownTmp = false;
    bool m_hadTmp = false;
    QByteArray m_oldTmp;
};

struct FakeTool {
    QString script;      // the executable to hand to Platform::setToolPathForTesting
    QString recordDir;   // one file per call, arguments separated by NUL
};

enum class Hang { No, Sleep, IgnoreTerm };

// A shell script that records its arguments, prints stdoutText and
// stderrText (verbatim, from files beside it), then exits with exitCode or
// keeps running (Hang::Sleep answers SIGTERM by leaving, IgnoreTerm
// ignores it and must be killed).
inline FakeTool writeFakeTool(const QString& dir, const QString& name, const QByteArray& stdoutText,
                              const QByteArray& stderrText = QByteArray(), int exitCode = 0,
                              Hang hang = Hang::No)
{
    QDir().mkpath(dir);
    FakeTool tool;
    tool.script = dir + QLatin1Char('/') + name;
    tool.recordDir = dir + QLatin1Char('/') + name + QStringLiteral(".calls");
    QDir().mkpath(tool.recordDir);
    const QString outFile = tool.script + QStringLiteral(".stdout");
    const QString errFile = tool.script + QStringLiteral(".stderr");
    {
        QFile f(outFile);
        f.open(QIODevice::WriteOnly);
        f.write(stdoutText);
    }
    {
        QFile f(errFile);
        f.open(QIODevice::WriteOnly);
        f.write(stderrText);
    }
    QByteArray body = "#!/bin/sh\n";
    body += "f='" + QFile::encodeName(tool.recordDir) + "'/call-$(date +%s%N)-$$\n";
    body += "printf '%s\\0' \"$@\" > \"$f\"\n";
    body += "cat '" + QFile::encodeName(outFile) + "'\n";
    body += "cat '" + QFile::encodeName(errFile) + "' >&2\n";
    if (hang == Hang::Sleep)
        body += "trap 'exit 0' TERM\nwhile :; do sleep 0.05; done\n";
    else if (hang == Hang::IgnoreTerm)
        body += "trap '' TERM\nwhile :; do sleep 0.05; done\n";
    body += "exit " + QByteArray::number(exitCode) + "\n";
    QFile f(tool.script);
    f.open(QIODevice::WriteOnly);
    f.write(body);
    f.close();
    ::chmod(QFile::encodeName(tool.script).constData(), 0755);
    return tool;
}

// The argument lists of the recorded calls, oldest first.
// The item of a scan's result listed at `path` (autostart entries, ...).
template <typename Result>
const auto* itemAtPath(const Result& r, const QString& path)
{
    for (const auto& item : r.items) {
        if (item.path == path)
            return &item;
    }
    return static_cast<const typename decltype(r.items)::value_type*>(nullptr);
}

inline QList<QStringList> calls(const FakeTool& tool)
{
    QList<QStringList> result;
    QDir dir(tool.recordDir);
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& file : files) {
        QFile f(dir.filePath(file));
        f.open(QIODevice::ReadOnly);
        QByteArray data = f.readAll();
        QStringList args;
        if (!data.isEmpty()) {
            data.chop(1); // the final NUL
            for (const QByteArray& part : data.split('\0'))
                args.append(QString::fromUtf8(part));
        }
        result.append(args);
    }
    return result;
}

inline void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
}

// A symbolic link holding exactly the given target text.
inline void symlink(const QString& target, const QString& link)
{
    QDir().mkpath(link.left(link.lastIndexOf(QLatin1Char('/'))));
    QVERIFY(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0);
}

// A property list file from XML text, written as XML or converted to the
// binary format with libplist.
inline void writePlist(const QString& path, const QByteArray& xmlDict, bool binary)
{
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                           "<plist version=\"1.0\">\n"
        + xmlDict + "\n</plist>\n";
    if (!binary) {
        writeFile(path, xml);
        return;
    }
    plist_t root = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &root);
    QVERIFY2(root, "fixture property list does not parse");
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    plist_free(root);
    QVERIFY(bin && length > 8);
    writeFile(path, QByteArray(bin, int(length)));
    free(bin);
}

// Counts how often one file is opened, through inotify: a scan's reads of
// the user's settings, seen from outside.
class OpenCounter {
public:
    explicit OpenCounter(const QString& path)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            // Closes are watched too: inotify merges an event with the one
            // before it when they are alike, so opens alone would count one.
            m_watch = ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE);
    }
    ~OpenCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    bool isValid() const { return m_fd >= 0 && m_watch >= 0; }
    // The opens seen since the last call.
    int opens()
    {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return count;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & IN_OPEN)
                    ++count;
                at += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
            }
        }
    }

private:
    int m_fd;
    int m_watch = -1;
};

} // namespace SweepTest
