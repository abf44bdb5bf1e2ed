/*
 * Judges whether a found file or folder counts as safe from fixed lower-case lists of extensions,
 * path fragments and development folder names. Each list is built once on first use as a
 * function-local static. isSafeFile matches the lower-cased path against the fragments and the
 * lower-cased extension against the safe list and the platform's installer extensions.
 * isSafeFolder first rules out system prefixes and other users' folders, then accepts by category
 * and advice, then by development folder name, and finally falls back to isSafeFile.
 */
#include "safety/SafetyClassifier.h"

#include "platform/InstallerFormats.h"
#include "platform/PathUtils.h"
#include "platform/Platform.h"

namespace SafetyClassifier {

// Entries are lower-case without a dot, to match an extension lowered by the callers.
const QSet<QString>& safeExtensions()
{
    static const QSet<QString> extensions = {
        QStringLiteral("dmg"),      QStringLiteral("pkg"),        QStringLiteral("zip"),
        QStringLiteral("tar"),      QStringLiteral("gz"),         QStringLiteral("tgz"),
        QStringLiteral("bz2"),      QStringLiteral("7z"),         QStringLiteral("rar"),
        QStringLiteral("log"),      QStringLiteral("tmp"),        QStringLiteral("temp"),
        QStringLiteral("partial"),  QStringLiteral("download"),   QStringLiteral("crdownload"),
        QStringLiteral("part"),     QStringLiteral("ds_store"),   QStringLiteral("thumbcache"),
        QStringLiteral("cache"),
    };
    return extensions;
}

const QSet<QString>& unsafeExtensions()
{
    static const QSet<QString> extensions = {
        QStringLiteral("safetensors"), QStringLiteral("ckpt"),  QStringLiteral("pt"),
        QStringLiteral("pth"),         QStringLiteral("gguf"),  QStringLiteral("onnx"),
        QStringLiteral("model"),       QStringLiteral("db"),    QStringLiteral("sqlite"),
        QStringLiteral("sqlite3"),     QStringLiteral("docx"),  QStringLiteral("doc"),
        QStringLiteral("xlsx"),        QStringLiteral("xls"),   QStringLiteral("pptx"),
        QStringLiteral("ppt"),         QStringLiteral("pdf"),   QStringLiteral("md"),
        QStringLiteral("txt"),         QStringLiteral("key"),   QStringLiteral("pem"),
        QStringLiteral("p12"),         QStringLiteral("mobileconfig"), QStringLiteral("ipynb"),
        QStringLiteral("py"),          QStringLiteral("swift"), QStringLiteral("java"),
        QStringLiteral("c"),           QStringLiteral("cpp"),   QStringLiteral("h"),
        QStringLiteral("hpp"),         QStringLiteral("js"),    QStringLiteral("ts"),
        QStringLiteral("json"),        QStringLiteral("yaml"),  QStringLiteral("yml"),
        QStringLiteral("toml"),        QStringLiteral("csv"),
    };
    return extensions;
}

const QStringList& safePathFragments()
{
    // Matched as substrings anywhere in the path, so "/caches" also matches "/cachesold"; "/temp/"
    // and "/tmp/" need a trailing slash, so they match only with something below that folder.
    static const QStringList fragments = {
        QStringLiteral("/library/caches"), QStringLiteral("/caches"),      QStringLiteral("/logs"),
        QStringLiteral("/node_modules"),   QStringLiteral("/__pycache__"), QStringLiteral("/.npm"),
        QStringLiteral("/.gradle"),        QStringLiteral("/deriveddata"), QStringLiteral("/temporary items"),
        QStringLiteral("/temp/"),          QStringLiteral("/tmp/"),
    };
    return fragments;
}

const QStringList& safeDevFolderNames()
{
    // Matched as name prefixes, so "node_modules_old" counts as well as "node_modules".
    static const QStringList names = {
        QStringLiteral("node_modules"), QStringLiteral("__pycache__"), QStringLiteral("deriveddata"),
        QStringLiteral(".npm"),         QStringLiteral(".gradle"),     QStringLiteral("pods"),
    };
    return names;
}

bool isSafeFile(const QString& path, const QString& name)
{
    const QString lowerPath = path.toLower();
    // "Setup.DMG" gives "dmg", which is on the safe list.
    const QString extension = Platform::pathExtension(name).toLower();
    for (const QString& fragment : safePathFragments()) {
        if (lowerPath.contains(fragment))
            return true;
    }
    return safeExtensions().contains(extension) || Platform::safeSystemInstallerExtensions().contains(extension);
}

bool isSafeFolder(const QString& path, const QString& name, const QString& category, const QString& advice)
{
    const QString lowerPath = path.toLower();
    const QString lowerName = name.toLower();
    // Checked with startsWith on the lower-cased path, so "/System/x" and "/libraryx" are both
    // refused.
    static const QStringList systemPrefixes = {
        QStringLiteral("/system"), QStringLiteral("/library"), QStringLiteral("/applications"),
        QStringLiteral("/volumes"),
    };
    for (const QString& prefix : systemPrefixes) {
        if (lowerPath.startsWith(prefix))
            return false;
    }
    // With home /Users/ann, "/users/bob/x" is refused, and so is "/users/ann" itself, since it
    // lacks the trailing slash.
    if (lowerPath.startsWith(QLatin1String("/users/"))
        && !lowerPath.startsWith(Platform::homePath().toLower() + QLatin1Char('/')))
        return false;
    // Category and advice are compared exactly, case included.
    if (category == QLatin1String("cache") && advice == QLatin1String("safe"))
        return true;
    if (category == QLatin1String("dev")) {
        for (const QString& devName : safeDevFolderNames()) {
            if (lowerName.startsWith(devName))
                return true;
        }
    }
    // A folder that passes none of the tests above is judged by its path and extension like a
    // file.
    return isSafeFile(path, name);
}

} // namespace SafetyClassifier
