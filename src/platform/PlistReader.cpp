#include "platform/PlistReader.h"

#include "platform/BoundedRead.h"
#include "platform/PlistFormats.h"

namespace PlistReader {

using Platform::BoundedReadOptions;
using Platform::FileRead;

namespace {
// Taken by value: a document the caller hands over (a file just read) is
// worked on in place, never copied.
std::optional<QVariant> parseOwned(QByteArray data)
{
    if (data.isEmpty() || data.size() > maxFileSize)
        return std::nullopt;
    Formats::Budget budget(maxValueBytes);
    if (data.startsWith("bplist00"))
        return Formats::parseBinary(data, budget);
    return Formats::parseXml(std::move(data), budget);
}
} // namespace

std::optional<QVariant> parse(const QByteArray& data)
{
    return parseOwned(data);
}

std::optional<QVariant> readFile(const QString& path)
{
    BoundedReadOptions options;
    options.cap = maxFileSize;
    FileRead read = Platform::readBoundedFile(path, options);
    if (!read.ok())
        return std::nullopt;
    return parseOwned(std::move(read.data));
}

std::optional<QVariantMap> parseDictionary(const QByteArray& data)
{
    auto v = parse(data);
    if (!v || v->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return v->toMap();
}

std::optional<QVariantMap> readDictionary(const QString& path)
{
    auto v = readFile(path);
    if (!v || v->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return v->toMap();
}

namespace {
std::optional<QVariant> lookup(const QVariantMap& dict, const QString& key, int typeId)
{
    auto it = dict.constFind(key);
    if (it == dict.constEnd() || it->typeId() != typeId)
        return std::nullopt;
    return *it;
}
} // namespace

std::optional<QString> stringValue(const QVariantMap& dict, const QString& key)
{
    auto v = lookup(dict, key, QMetaType::QString);
    return v ? std::optional<QString>(v->toString()) : std::nullopt;
}

std::optional<bool> boolValue(const QVariantMap& dict, const QString& key)
{
    auto v = lookup(dict, key, QMetaType::Bool);
    return v ? std::optional<bool>(v->toBool()) : std::nullopt;
}

std::optional<qint64> integerValue(const QVariantMap& dict, const QString& key)
{
    auto v = lookup(dict, key, QMetaType::LongLong);
    return v ? std::optional<qint64>(v->toLongLong()) : std::nullopt;
}

std::optional<QVariantMap> dictionaryValue(const QVariantMap& dict, const QString& key)
{
    auto v = lookup(dict, key, QMetaType::QVariantMap);
    return v ? std::optional<QVariantMap>(v->toMap()) : std::nullopt;
}

std::optional<QVariantList> arrayValue(const QVariantMap& dict, const QString& key)
{
    auto v = lookup(dict, key, QMetaType::QVariantList);
    return v ? std::optional<QVariantList>(v->toList()) : std::nullopt;
}

std::optional<QStringList> stringListValue(const QVariantMap& dict, const QString& key)
{
    auto list = arrayValue(dict, key);
    if (!list)
        return std::nullopt;
    QStringList out;
    out.reserve(list->size());
    for (const QVariant& v : *list) {
        if (v.typeId() != QMetaType::QString)
            return std::nullopt;
        out.append(v.toString());
    }
    return out;
}

std::optional<QVariantMap> bundleInfo(const QString& bundlePath)
{
    if (bundlePath.isEmpty())
        return std::nullopt;
    QString infoPath = bundlePath;
    if (!infoPath.endsWith(QLatin1Char('/')))
        infoPath += QLatin1Char('/');
    infoPath += QLatin1String("Contents/Info.plist");
    return readDictionary(infoPath);
}

namespace {
std::optional<QString> bundleText(const QVariantMap& info, const QString& key)
{
    std::optional<QString> text = stringValue(info, key);
    if (text && text->size() > maxBundleTextLength)
        return std::nullopt;
    return text;
}
} // namespace

std::optional<QString> bundleIdentifierOf(const QVariantMap& info)
{
    return bundleText(info, QStringLiteral("CFBundleIdentifier"));
}

std::optional<QString> bundleNameOf(const QVariantMap& info)
{
    for (const QString& key : {QStringLiteral("CFBundleDisplayName"), QStringLiteral("CFBundleName")}) {
        std::optional<QString> name = bundleText(info, key);
        if (name && !name->isEmpty())
            return name;
    }
    return std::nullopt;
}

std::optional<QString> bundleIdentifier(const QString& bundlePath)
{
    const std::optional<QVariantMap> info = bundleInfo(bundlePath);
    if (!info)
        return std::nullopt;
    return bundleIdentifierOf(*info);
}

} // namespace PlistReader
