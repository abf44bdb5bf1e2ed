#include "platform/ProtectedPlaces.h"

#include "platform/PathUtils.h"
#include "platform/Platform.h"
#include "platform/UserFoldersFile.h"
#include "platform/XdgDirs.h"

#include <algorithm>

namespace Platform::native {

namespace {

// The part of a folder below home, when the folder lies strictly below it.
QString belowHome(const QString& folder, const QString& home)
{
    const QString standardized = standardizePath(folder);
    if (home.isEmpty() || standardized == home || !isAtOrBelow(standardized, home))
        return QString();
    return home == QLatin1String("/") ? standardized.mid(1) : standardized.mid(home.size() + 1);
}

} // namespace

ProtectedPlaces protectedPlaces()
{
    ProtectedPlaces places = macProtectedPlaces();
    const QString home = homePath();
    const QString standardHome = standardizePath(home);

    places.prefixes << QStringLiteral("/boot") << QStringLiteral("/lib") << QStringLiteral("/lib32")
                    << QStringLiteral("/lib64") << QStringLiteral("/libx32") << QStringLiteral("/proc")
                    << QStringLiteral("/sys") << QStringLiteral("/run") << QStringLiteral("/srv")
                    << QStringLiteral("/snap") << QStringLiteral("/mnt") << QStringLiteral("/media");
    // The administrator's folder, unless it is (or holds) the home folder:
    // then only the folder itself, as "/home".
    const QString root = QStringLiteral("/root");
    if (!isAtOrBelow(standardHome, root))
        places.prefixes << root;
    places.folders << QStringLiteral("/home");
    if (standardHome != root && isAtOrBelow(standardHome, root))
        places.folders << root;

    places.homeSubpaths = {QStringLiteral(".ssh"),     QStringLiteral(".aws"),        QStringLiteral(".kube"),
                           QStringLiteral(".git"),     QStringLiteral(".svn"),        QStringLiteral(".config"),
                           QStringLiteral(".local"),   QStringLiteral(".cache"),      QStringLiteral(".var"),
                           QStringLiteral(".gnupg"),   QStringLiteral(".pki"),        QStringLiteral(".mozilla"),
                           QStringLiteral(".thunderbird"), QStringLiteral("snap"),
                           // pass keeps its secrets here, as gpg its keys.
                           QStringLiteral(".password-store")};
    places.keyFolders << QStringLiteral(".gnupg") << QStringLiteral(".pki") << QStringLiteral(".password-store");
    // The Trash and the base folders wherever the settings put them in
    // home (left out when an entry above already covers them).
    for (const QString& folder : {XdgDirs::dataHome() + QStringLiteral("/Trash"), XdgDirs::configHome(),
                                  XdgDirs::dataHome(), XdgDirs::stateHome(), XdgDirs::cacheHome()}) {
        const QString rest = belowHome(folder, home);
        const bool covered = std::any_of(places.homeSubpaths.cbegin(), places.homeSubpaths.cend(),
                                         [&rest](const QString& sub) { return isAtOrBelow(rest, sub); });
        if (!rest.isEmpty() && !covered)
            places.homeSubpaths << rest;
    }
    return places;
}

QList<UserFolder> homeUserFolders()
{
    // Each folder user-dirs.dirs can name (read by our own bounded reader,
    // once per change of the file), its English default, and the row of
    // the classification table that describes it. Templates and the
    // public share have no default of their own here and no row.
    struct Kind {
        UserFolderKind kind;
        const char* english;
        const char* classifiedAs;
    };
    static constexpr Kind kinds[] = {
        {UserFolderKind::Desktop, "Desktop", "Desktop"},
        {UserFolderKind::Documents, "Documents", "Documents"},
        {UserFolderKind::Download, "Downloads", "Downloads"},
        {UserFolderKind::Music, "Music", "Music"},
        {UserFolderKind::Pictures, "Pictures", "Photos"},
        {UserFolderKind::Videos, "Videos", "Movies"},
        {UserFolderKind::Templates, nullptr, ""},
        {UserFolderKind::PublicShare, nullptr, ""},
    };
    const QString home = homePath();
    const UserFolderSettings settings = userFolderSettings();
    QList<UserFolder> folders;
    const auto add = [&folders](const QString& relative, const char* classifiedAs) {
        if (relative.isEmpty())
            return;
        for (const UserFolder& f : folders) {
            if (f.relativePath == relative)
                return;
        }
        folders.append(UserFolder{.relativePath = relative, .classifiedAs = QString::fromLatin1(classifiedAs)});
    };
    for (const Kind& kind : kinds) {
        // A setting that names home itself (a disabled folder) or a place
        // outside it gives nothing here.
        const UserFolderSetting& setting = settings[kind.kind];
        if (setting.state == UserFolderSetting::State::folder)
            add(belowHome(setting.path, home), kind.classifiedAs);
        if (kind.english)
            add(QString::fromLatin1(kind.english), kind.classifiedAs);
    }
    return folders;
}

} // namespace Platform::native
