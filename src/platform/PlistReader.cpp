#include "platform/PlistReader.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <plist/plist.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace PlistReader {

namespace {

// Owns a libplist tree.
struct PlistTree {
    plist_t node = nullptr;
    ~PlistTree() { if (node) plist_free(node); }
};

// Frees a buffer that libplist allocated with malloc.
struct MallocBuffer {
    char* data = nullptr;
    ~MallocBuffer() { std::free(data); }
};

// Seconds between 1970-01-01 and 2001-01-01, the epoch of property-list dates.
constexpr qint64 plistEpochOffset = 978307200;

// The XML parser of libplist recurses once per nesting level; refuse
// documents nested deeper than maxDepth before handing them over. The count
// is a cheap over-estimate: every opening <array> or <dict> tag raises it,
// every closing tag or self-closing tag lowers it back.
bool xmlNestingWithinLimit(const QByteArray& data)
{
    int depth = 0;
    const char* p = data.constData();
    const char* end = p + data.size();
    while (p < end) {
        const char* lt = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
        if (!lt)
            break;
        const char* q = lt + 1;
        const bool closing = q < end && *q == '/';
        if (closing)
            ++q;
        auto startsWith = [&](const char* word) {
            const size_t n = std::strlen(word);
            if (size_t(end - q) < n + 1 || std::memcmp(q, word, n) != 0)
                return false;
            const char after = q[n];
            return after == '>' || after == '/' || after == ' ' || after == '\t'
                || after == '\n' || after == '\r';
        };
        if (startsWith("array") || startsWith("dict")) {
            const char* gt = static_cast<const char*>(std::memchr(q, '>', size_t(end - q)));
            const bool selfClosing = gt && gt > q && gt[-1] == '/';
            if (closing) {
                if (depth > 0)
                    --depth;
            } else if (!selfClosing) {
                if (++depth > maxDepth)
                    return false;
            }
        }
        p = lt + 1;
    }
    return true;
}

// Most values one binary document may expand to. A binary property list
// can refer to one object from many places, so a small file can stand for
// a huge tree; libplist copies every reference out.
constexpr quint64 maxBinaryNodes = 500000;

quint64 readBigEndian(const uchar* p, int size)
{
    quint64 v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | p[i];
    return v;
}

// libplist's binary parser recurses once per nesting level and expands
// shared references. Walk the object graph first (without recursion) and
// accept the document only when it is well-formed enough to walk, has no
// cycle, nests at most maxDepth levels and expands to at most
// maxBinaryNodes values.
bool binaryWithinLimits(const QByteArray& data)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const quint64 size = quint64(data.size());
    if (size < 8 + 32)
        return false;
    const uchar* trailer = bytes + size - 32;
    const int offsetSize = trailer[6];
    const int refSize = trailer[7];
    const quint64 objectCount = readBigEndian(trailer + 8, 8);
    const quint64 top = readBigEndian(trailer + 16, 8);
    const quint64 tableOffset = readBigEndian(trailer + 24, 8);
    const quint64 dataEnd = size - 32;
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8)
        return false;
    if (objectCount == 0 || top >= objectCount || tableOffset < 8 || tableOffset >= dataEnd)
        return false;
    if (objectCount > (dataEnd - tableOffset) / quint64(offsetSize))
        return false;

    // The references held by one object (empty for scalars); false when the
    // object does not fit in the file.
    auto children = [&](quint64 index, std::vector<quint64>& out) -> bool {
        out.clear();
        const quint64 offset = readBigEndian(bytes + tableOffset + index * quint64(offsetSize), offsetSize);
        if (offset < 8 || offset >= dataEnd)
            return false;
        const uchar marker = bytes[offset];
        const int type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD)
            return true;
        quint64 count = marker & 0x0F;
        quint64 pos = offset + 1;
        if (count == 0x0F) {
            if (pos >= dataEnd || (bytes[pos] >> 4) != 0x1)
                return false;
            const int intSize = 1 << (bytes[pos] & 0x0F);
            if (intSize > 8 || pos + 1 + quint64(intSize) > dataEnd)
                return false;
            count = readBigEndian(bytes + pos + 1, intSize);
            pos += 1 + quint64(intSize);
        }
        const quint64 refs = type == 0xD ? count * 2 : count;
        if (count > dataEnd || refs > (dataEnd - pos) / quint64(refSize))
            return false;
        out.reserve(size_t(refs));
        for (quint64 i = 0; i < refs; ++i) {
            const quint64 ref = readBigEndian(bytes + pos + i * quint64(refSize), refSize);
            if (ref >= objectCount)
                return false;
            out.push_back(ref);
        }
        return true;
    };

    // Iterative post-order walk: height and expanded size of every object
    // reachable from the top, each computed once.
    enum : uchar { Unseen = 0, Open = 1, Done = 2 };
    std::vector<uchar> state(size_t(objectCount), Unseen);
    std::vector<quint16> height(size_t(objectCount), 0);
    std::vector<quint32> nodes(size_t(objectCount), 0);
    struct Frame {
        quint64 index;
        std::vector<quint64> refs;
        size_t next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({top, {}, 0});
    if (!children(top, stack.back().refs))
        return false;
    state[size_t(top)] = Open;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.refs.size()) {
            const quint64 child = frame.refs[frame.next++];
            if (state[size_t(child)] == Open)
                return false; // a cycle
            if (state[size_t(child)] == Done)
                continue;
            if (stack.size() > size_t(maxDepth))
                return false;
            Frame next{child, {}, 0};
            if (!children(child, next.refs))
                return false;
            state[size_t(child)] = Open;
            stack.push_back(std::move(next));
            continue;
        }
        quint64 total = 1;
        int deepest = 0;
        for (quint64 child : frame.refs) {
            total += nodes[size_t(child)];
            deepest = std::max<int>(deepest, height[size_t(child)]);
            if (total > maxBinaryNodes)
                return false;
        }
        const int levels = frame.refs.empty() ? 0 : deepest + 1;
        if (levels > maxDepth)
            return false;
        height[size_t(frame.index)] = quint16(levels);
        nodes[size_t(frame.index)] = quint32(total);
        state[size_t(frame.index)] = Done;
        stack.pop_back();
    }
    return true;
}

std::optional<QVariant> convert(plist_t node, int depth)
{
    if (!node || depth > maxDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return QVariant(v != 0);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // Property-list integers are signed 64-bit values; libplist keeps
        // negative ones in two's complement.
        return QVariant(qint64(v));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return QVariant(v);
    }
    case PLIST_STRING: {
        MallocBuffer s;
        plist_get_string_val(node, &s.data);
        return QVariant(s.data ? QString::fromUtf8(s.data) : QString(QLatin1String("")));
    }
    case PLIST_DATA: {
        MallocBuffer d;
        uint64_t length = 0;
        plist_get_data_val(node, &d.data, &length);
        if (!d.data)
            return QVariant(QByteArray(""));
        return QVariant(QByteArray(d.data, qsizetype(length)));
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        const qint64 ms = (plistEpochOffset + qint64(sec)) * 1000 + qint64(usec) / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        return QVariant(quint64(v));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t n = plist_array_get_size(node);
        list.reserve(qsizetype(n));
        for (uint32_t i = 0; i < n; ++i) {
            auto v = convert(plist_array_get_item(node, i), depth + 1);
            if (!v)
                return std::nullopt;
            list.append(*v);
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it)
            return QVariant(map);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            MallocBuffer keyOwner{key};
            if (!value)
                break;
            auto v = convert(value, depth + 1);
            if (!v) {
                std::free(it);
                return std::nullopt;
            }
            map.insert(key ? QString::fromUtf8(key) : QString(QLatin1String("")), *v);
        }
        std::free(it);
        return QVariant(map);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<QVariant> parse(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > maxFileSize)
        return std::nullopt;
    PlistTree tree;
    static const QByteArray binaryMagic("bplist00");
    if (data.startsWith(binaryMagic)) {
        if (!binaryWithinLimits(data))
            return std::nullopt;
        plist_from_bin(data.constData(), uint32_t(data.size()), &tree.node);
    } else {
        if (!xmlNestingWithinLimit(data))
            return std::nullopt;
        plist_from_xml(data.constData(), uint32_t(data.size()), &tree.node);
    }
    if (!tree.node)
        return std::nullopt;
    return convert(tree.node, 0);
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
