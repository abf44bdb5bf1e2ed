#pragma once
// A throw-away home folder for tests.
//
// The folder is made under the real home folder of the user running the
// tests (never under /tmp or /var, which the safety rules protect).
// While the object lives, HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and
// XDG_CACHE_HOME point into it; the destructor restores them and removes
// the folder.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class FixtureHome {
public:
    FixtureHome();
    ~FixtureHome();
    FixtureHome(const FixtureHome&) = delete;
    FixtureHome& operator=(const FixtureHome&) = delete;

    bool isValid() const;
    // Absolute path of the fixture home, without a trailing "/".
    QString path() const;
    // path() + "/" + relative
    QString filePath(const QString& relative) const;

    // Helpers that create parents as needed. Return the absolute path.
    QString makeDir(const QString& relative) const;
    QString makeFile(const QString& relative, qint64 size = 0, char fill = 'x') const;
    QString makeFileWithContent(const QString& relative, const QByteArray& content) const;
    // A sparse file of the given size (fast for big sizes).
    QString makeSparseFile(const QString& relative, qint64 size) const;
    QString makeSymlink(const QString& target, const QString& relativeLink) const;

    // The real home folder of the user, independent of HOME.
    static QString realHome();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    QByteArray m_oldHome, m_oldData, m_oldConfig, m_oldCache;
    bool m_hadHome = false, m_hadData = false, m_hadConfig = false, m_hadCache = false;
};
