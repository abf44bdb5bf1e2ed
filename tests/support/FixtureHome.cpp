#include "FixtureHome.h"

#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ftw.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>

namespace {
void saveEnv(const char* name, QByteArray& value, bool& had)
{
    had = qEnvironmentVariableIsSet(name);
    value = qgetenv(name);
}
void restoreEnv(const char* name, const QByteArray& value, bool had)
{
    if (had)
        qputenv(name, value);
    else
        qunsetenv(name);
}

int removeOne(const char* path, const struct stat*, int type, struct FTW*)
{
    if (type == FTW_DP)
        ::rmdir(path);
    else
        ::unlink(path);
    return 0;
}

// Removes the tree at root, not following links, every name by its bytes.
void removeTree(const QByteArray& root)
{
    ::nftw(root.constData(), removeOne, 32, FTW_DEPTH | FTW_PHYS);
}
}

QString FixtureHome::realHome()
{
    const passwd* pw = getpwuid(getuid());
    if (pw && pw->pw_dir && *pw->pw_dir)
        return QString::fromLocal8Bit(pw->pw_dir);
    return QDir::homePath();
}

FixtureHome::FixtureHome()
{
    saveEnv("HOME", m_oldHome, m_hadHome);
    saveEnv("XDG_DATA_HOME", m_oldData, m_hadData);
    saveEnv("XDG_CONFIG_HOME", m_oldConfig, m_hadConfig);
    saveEnv("XDG_CACHE_HOME", m_oldCache, m_hadCache);

    const QString base = realHome() + QStringLiteral("/.sweepbarrow-test-XXXXXX");
    m_dir = std::make_unique<QTemporaryDir>(base);
    if (!m_dir->isValid())
        return;
    // Resolve links so the fixture path is the real one.
    m_path = QFileInfo(m_dir->path()).canonicalFilePath();
    qputenv("HOME", QFile::encodeName(m_path));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_path + QStringLiteral("/.local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_path + QStringLiteral("/.config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_path + QStringLiteral("/.cache")));
}

FixtureHome::~FixtureHome()
{
    // A change of the settings queued while the fixture was home is
    // written to its store there, in the background: it lands before the
    // fixture goes (it would make the folder again after it).
    Platform::UserDefaults::waitForQueuedWrites();
    restoreEnv("HOME", m_oldHome, m_hadHome);
    restoreEnv("XDG_DATA_HOME", m_oldData, m_hadData);
    restoreEnv("XDG_CONFIG_HOME", m_oldConfig, m_hadConfig);
    restoreEnv("XDG_CACHE_HOME", m_oldCache, m_hadCache);
    if (m_dir && m_dir->isValid()) {
        // Removed by bytes: a test may leave names that are not UTF-8,
        // which Qt's own removal cannot name. Everything is made writable
        // first so that a folder a test locked cannot stop it.
        const QByteArray root = QFile::encodeName(m_path);
        removeTree(root);
        struct stat st {};
        if (::lstat(root.constData(), &st) == 0) {
            const QByteArray cmd = "chmod -R u+rwx '" + root + "' 2>/dev/null";
            int rc = std::system(cmd.constData());
            (void)rc;
            removeTree(root);
        }
        m_dir->setAutoRemove(false);
    }
}

bool FixtureHome::isValid() const { return m_dir && m_dir->isValid() && !m_path.isEmpty(); }
QString FixtureHome::path() const { return m_path; }
QString FixtureHome::filePath(const QString& relative) const { return m_path + QLatin1Char('/') + relative; }

QString FixtureHome::makeDir(const QString& relative) const
{
    const QString p = filePath(relative);
    QDir().mkpath(p);
    return p;
}

QString FixtureHome::makeFile(const QString& relative, qint64 size, char fill) const
{
    return makeFileWithContent(relative, QByteArray(size, fill));
}

QString FixtureHome::makeFileWithContent(const QString& relative, const QByteArray& content) const
{
    const QString p = filePath(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
    return p;
}

QString FixtureHome::makeSparseFile(const QString& relative, qint64 size) const
{
    const QString p = filePath(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.resize(size);
    return p;
}

QString FixtureHome::makeSymlink(const QString& target, const QString& relativeLink) const
{
    const QString p = filePath(relativeLink);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile::link(target, p);
    return p;
}
