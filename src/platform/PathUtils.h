#pragma once
// Path texts the way the rest of the program compares them. Neither form
// resolves symbolic links.

#include <QString>

namespace Platform {

// The string form: a leading "~" (alone or followed by "/") expanded to the
// home folder; "." and ".." components and duplicate "/" resolved; a
// trailing "/" dropped; a leading "/private" stripped where the shortened
// path exists. A relative path stays relative. "" stays "".
QString standardizePath(const QString& path);

// The file-URL form used before a move: a relative path is made absolute
// against the working directory (no "~" expansion), then "." and ".."
// components, duplicate and trailing "/" are resolved.
QString standardizeFileUrlPath(const QString& path);

// The text after the last "." of the last component; empty when there is
// none or the component ends with ".". ".DS_Store" gives "DS_Store".
QString pathExtension(const QString& path);

// The last path component ("" for "/").
QString lastPathComponent(const QString& path);

// True when `path` equals `base` or lies below it by whole components
// ("/a/b" is below "/a", "/ab" is not). An empty base covers nothing; the
// base "/" covers every absolute path. Plain text comparison: standardise
// both first.
bool isAtOrBelow(const QString& path, const QString& base);

// The path without trailing "/" ("/" itself stays "/").
QString withoutTrailingSlash(QString path);

} // namespace Platform
