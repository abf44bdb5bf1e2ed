#pragma once
// A FUSE daemon run in the foreground as a child of the test (it ends with
// the test whatever happens), mounted where the test says, its mount taken
// down first when the object goes. Used inside the test's own mount
// namespace (enterOwnNamespace).

#include "support/MountedHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/statfs.h>
#include <unistd.h>

class FuseMount {
public:
    // statfs's f_type of every FUSE mount.
    static constexpr quint32 fuseType = 0x65735546u;

    static quint32 fileSystemTypeOf(const QString& path)
    {
        struct statfs fs {};
        return ::statfs(QFile::encodeName(path).constData(), &fs) == 0 ? quint32(fs.f_type) : 0;
    }

    // Empty when the test may mount a FUSE file system (a usable
    // /dev/fuse), and it then runs in a mount namespace of its own; else
    // why not.
    static QString enterOwnNamespace()
    {
        if (::access("/dev/fuse", R_OK | W_OK) != 0)
            return QStringLiteral("no usable /dev/fuse here");
        MountedHome::enterOwnMountNamespace();
        return QString();
    }

    ~FuseMount() { takeDown(); }

    // Mounts `source` at mountPoint through `daemon`, one of the tests' own
    // FUSE file systems (built beside the test programs) that takes
    // "SOURCE MOUNTPOINT". Empty when mounted, else why not.
    QString setUpOwn(const QString& daemon, const QString& source, const QString& mountPoint)
    {
        return setUp(QCoreApplication::applicationDirPath() + QLatin1Char('/') + daemon, {source, mountPoint},
                     mountPoint);
    }

    // Starts `program` with `arguments` (which name the mount point) and
    // waits until mountPoint is a FUSE mount. Empty when mounted, else why not.
    QString setUp(const QString& program, const QStringList& arguments, const QString& mountPoint)
    {
        m_mountPoint = mountPoint;
        if (program.isEmpty() || !QFile::exists(program))
            return QStringLiteral("the FUSE daemon is not there");
        if (!QDir().mkpath(mountPoint))
            return QStringLiteral("no mount point");
        m_process = std::make_unique<QProcess>();
        m_process->setProgram(program);
        m_process->setArguments(arguments);
        m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->setStandardErrorFile(QProcess::nullDevice());
        m_process->start();
        if (!m_process->waitForStarted(5000))
            return QStringLiteral("the FUSE daemon does not start");
        const bool mounted = QTest::qWaitFor(
            [&] { return m_process->state() == QProcess::Running && fileSystemTypeOf(mountPoint) == fuseType; }, 10000);
        if (!mounted)
            return QStringLiteral("could not mount (no FUSE here, or mounting is not allowed)");
        m_mounted = true;
        return QString();
    }

    void takeDown()
    {
        if (m_mounted) {
            const QByteArray point = QFile::encodeName(m_mountPoint);
            m_mounted = ::umount(point.constData()) != 0 && ::umount2(point.constData(), MNT_DETACH) != 0;
        }
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(5000)) {
                m_process->kill();
                m_process->waitForFinished(5000);
            }
        }
        m_process.reset();
    }

private:
    QString m_mountPoint;
    std::unique_ptr<QProcess> m_process;
    bool m_mounted = false;
};
