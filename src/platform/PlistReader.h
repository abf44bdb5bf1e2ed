#pragma once
// Property lists (XML and binary) read into Qt values.
//
// Property-list files come from anywhere on disk (application bundles,
// launchd folders) and are treated as untrusted: a file larger than
// maxFileSize, a file that is not a regular file, a document nested deeper
// than maxDepth, one whose values would take more than maxValueBytes, one
// holding a NUL character in a string or key, or one that does not parse
// gives no value at all. Nothing is reported; callers take an absent value
// as "cannot be read".
//
// Value mapping:
//   dict    -> QVariantMap (keys are always strings)
//   array   -> QVariantList
//   string  -> QString
//   boolean -> bool
//   integer -> qint64
//   real    -> double
//   date    -> QDateTime (UTC)
//   data    -> QByteArray
//   uid     -> quint64

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace PlistReader {

// Largest file read (8 MiB); bigger files are refused unread.
inline constexpr qint64 maxFileSize = 8 * 1024 * 1024;
// Deepest nesting of arrays and dictionaries accepted.
inline constexpr int maxDepth = 128;
// Most memory the values of one document may take (48 MiB, each value
// charged what the heap gives out for it, before it is made). A binary
// list may refer to one value from many places; each place counts in
// full. With the file itself this keeps a read well under 100 MiB.
inline constexpr qint64 maxValueBytes = 48 * 1024 * 1024;

// Parses a property list held in memory; the format is told by its first
// bytes ("bplist00" binary, otherwise XML in UTF-8). Absent when it does
// not parse or breaks one of the limits above.
std::optional<QVariant> parse(const QByteArray& data);

// Reads and parses a file (a link to a regular file is followed).
std::optional<QVariant> readFile(const QString& path);

// As above, but only a document whose root is a dictionary counts.
std::optional<QVariantMap> parseDictionary(const QByteArray& data);
std::optional<QVariantMap> readDictionary(const QString& path);

// Typed lookups in a dictionary: absent when the key is missing or holds a
// value of another type.
std::optional<QString> stringValue(const QVariantMap& dict, const QString& key);
std::optional<bool> boolValue(const QVariantMap& dict, const QString& key);
std::optional<qint64> integerValue(const QVariantMap& dict, const QString& key);
std::optional<QVariantMap> dictionaryValue(const QVariantMap& dict, const QString& key);
std::optional<QVariantList> arrayValue(const QVariantMap& dict, const QString& key);
// An array whose elements are all strings (an empty array gives an empty
// list); absent when the key is missing, not an array, or any element is
// not a string.
std::optional<QStringList> stringListValue(const QVariantMap& dict, const QString& key);

// An application bundle is its maker's content: what its Info.plist says
// of it is read with the limits above, and a text it gives for the
// program to keep or show (an identifier, a name) that is longer than
// this many characters is not taken. Real ones are short: an identifier
// also names files and folders, whose names hold at most 255 bytes.
inline constexpr qsizetype maxBundleTextLength = 255;

// The dictionary of a bundle's "Contents/Info.plist" (readDictionary).
std::optional<QVariantMap> bundleInfo(const QString& bundlePath);

// The "CFBundleIdentifier" string of an Info.plist dictionary; absent
// when the key is missing, not a string, or longer than
// maxBundleTextLength.
std::optional<QString> bundleIdentifierOf(const QVariantMap& info);

// The name an Info.plist dictionary gives its bundle: the first of
// "CFBundleDisplayName" and "CFBundleName" that is a string neither empty
// nor longer than maxBundleTextLength; absent when neither is.
std::optional<QString> bundleNameOf(const QVariantMap& info);

// The identifier of a bundle's "Contents/Info.plist" (bundleIdentifierOf);
// absent also when the file is missing, unreadable or not a dictionary.
std::optional<QString> bundleIdentifier(const QString& bundlePath);

} // namespace PlistReader
