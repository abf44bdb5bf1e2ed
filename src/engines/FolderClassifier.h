#pragma once
// What a folder holds, in words for the user: a category code, a short
// purpose text, an advice code and, where the folder's name points to one,
// the application it belongs to. Functions over constant tables and the
// desktop's user folders (Platform::homeUserFolders).

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace FolderClassifier {

// The outcome of one classification.
struct Info {
    QString category;               // "cache", "system", "dev", "personal", "app", "unknown"
    QString purpose;                // shown to the user
    QString advice;                 // "safe", "caution", "keep"
    std::optional<QString> appHint; // the application the folder's name points to
};

// One row of the fixed tables.
struct Pattern {
    QString category;
    QString purpose;
    QString advice;
};
struct SubdirMarker {
    QString relativePath; // relative to the home folder, e.g. "Library/Caches"
    Pattern pattern;
};
struct AppHint {
    QString fragment; // a bundle-identifier fragment, compared lower-cased
    QString appName;
};

// Folder names (exact, case-sensitive) with a fixed classification.
const QList<QPair<QString, Pattern>>& exactPatterns();
// Folders under ~/Library, tried in order.
const QList<SubdirMarker>& subdirMarkers();
// Bundle-identifier fragments and their applications, longest fragment
// first so that the most specific application wins.
const QList<AppHint>& appHints();

// Classifies one folder path; home is the home folder path (no trailing
// "/"). The first rule that applies wins: a user folder of home (by the
// table row it is classified as), the caches folder itself where the
// platform words it (Linux: where it is cleaned instead), exact folder
// name, a folder under ~/Library, a folder under /Applications, anything
// else.
Info classify(const QString& path, const QString& home);

} // namespace FolderClassifier
