#include "platform/PlistReader.h"

#include "platform/PlistFormats.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PlistReader {

std::optional<QVariant> parse(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > maxFileSize)
        return std::nullopt;
    if (data.startsWith("bplist00"))
        return Formats::parseBinary(data);
    return Formats::parseXml(data);
}

std::optional<QVariant> readFile(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO put in place of the file must not hang the reader;
    // anything but a regular file is refused after the open.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxFileSize) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray data;
    data.resize(qsizetype(st.st_size) + 1);
    qsizetype total = 0;
    // Read up to one byte more than the cap, so a file that grew after the
    // size check is still refused.
    while (total < data.size()) {
        const ssize_t n = ::read(fd, data.data() + total, size_t(data.size() - total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        total += n;
        if (total == data.size() && data.size() <= maxFileSize)
            data.resize(qMin<qsizetype>(data.size() * 2, maxFileSize + 1));
    }
    ::close(fd);
    if (total > maxFileSize)
        return std::nullopt;
    data.truncate(total);
    return parse(data);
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

std::optional<QString> bundleIdentifier(const QString& bundlePath)
{
    if (bundlePath.isEmpty())
        return std::nullopt;
    QString infoPath = bundlePath;
    if (!infoPath.endsWith(QLatin1Char('/')))
        infoPath += QLatin1Char('/');
    infoPath += QLatin1String("Contents/Info.plist");
    auto dict = readDictionary(infoPath);
    if (!dict)
        return std::nullopt;
    return stringValue(*dict, QStringLiteral("CFBundleIdentifier"));
}

} // namespace PlistReader
