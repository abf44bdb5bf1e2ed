#pragma once
// Property lists built to exhaust a reader, shared by the reader's tests
// and its benchmark: each is at most the reader's file cap (8 MiB).

#include <QByteArray>
#include <QList>

#include <bit>
#include <initializer_list>

namespace PlistBombs {

inline QByteArray bigEndian(quint64 v, int size)
{
    QByteArray b;
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        b += char((v >> shift) & 0xFF);
    return b;
}

// The bytes of the given values (each 0 to 255).
inline QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b += char(v);
    return b;
}

// The offset table (offsetSize bytes each) and trailer after the objects.
inline QByteArray finish(QByteArray objects, const QList<quint64>& offsets, int offsetSize, int refSize, quint64 top = 0)
{
    const quint64 tableOffset = quint64(objects.size());
    for (quint64 off : offsets)
        objects += bigEndian(off, offsetSize);
    objects += QByteArray(6, '\0');
    objects += char(offsetSize);
    objects += char(refSize);
    objects += bigEndian(quint64(offsets.size()), 8) + bigEndian(top, 8) + bigEndian(tableOffset, 8);
    return objects;
}

// A chain of `levels` arrays whose reference lists overlap and all run to
// the end of the objects, so each claims almost as many references as the
// file has bytes; child 0 of array k is array k + 1.
inline QByteArray reserveBomb(int levels, qint64 target)
{
    const int count = 300; // objects: every byte is a valid 1-byte reference
    const qint64 objectsEnd = target - count * 4 - 32;
    QByteArray out("bplist00");
    QList<quint64> offsets;
    for (int k = 0; k < levels; ++k) {
        offsets.append(quint64(out.size()));
        const qint64 startRefs = out.size() + 10;
        out += char(0xAF);
        out += char(0x13);
        out += bigEndian(quint64(objectsEnd - startRefs), 8);
        out += char(k + 1 < levels ? k + 1 : 255);
    }
    out += QByteArray(objectsEnd - out.size(), char(0x09));
    while (offsets.size() < count)
        offsets.append(quint64(objectsEnd - 1));
    return finish(out, offsets, 4, 1);
}

// One array of n distinct objects, object(i) for i from 1 (3-byte
// references and offsets: 6 bytes an object besides its own).
template <typename Object>
QByteArray arrayOfDistinct(qint64 n, Object object)
{
    QByteArray out("bplist00");
    QList<quint64> offsets{quint64(out.size())};
    out += char(0xAF);
    out += char(0x12) + bigEndian(quint64(n), 4);
    for (qint64 i = 1; i <= n; ++i)
        out += bigEndian(quint64(i), 3);
    for (qint64 i = 1; i <= n; ++i) {
        offsets.append(quint64(out.size()));
        out += object(i);
    }
    return finish(out, offsets, 3, 3);
}

// A binary date object: seconds from 2001-01-01.
inline QByteArray dateObject(double seconds)
{
    return char(0x33) + bigEndian(std::bit_cast<quint64>(seconds), 8);
}

// A binary real object (8 bytes).
inline QByteArray realObject(double value)
{
    return char(0x23) + bigEndian(std::bit_cast<quint64>(value), 8);
}

// One array of n distinct dates, a second apart (15 bytes a date).
inline QByteArray manyDates(qint64 n)
{
    return arrayOfDistinct(n, [](qint64 i) { return dateObject(double(i)); });
}

// `arrays` arrays (held by one top array) of `references` 1-byte
// references each, all to one object: the file stays small while each
// reference is made a value of its own. 12 arrays of 130,000 references
// to one date make a file of 1.56 MB.
inline QByteArray sharedObjectBomb(int arrays, qint64 references, const QByteArray& object)
{
    QByteArray out("bplist00");
    QList<quint64> offsets{quint64(out.size())};
    out += char(0xA0 | arrays);
    for (int a = 1; a <= arrays; ++a)
        out += char(a);
    for (int a = 1; a <= arrays; ++a) {
        offsets.append(quint64(out.size()));
        out += char(0xAF);
        out += char(0x12) + bigEndian(quint64(references), 4);
        out += QByteArray(qsizetype(references), char(arrays + 1));
    }
    offsets.append(quint64(out.size()));
    out += object;
    return finish(out, offsets, 4, 1);
}

// A chain of `depth` one-element arrays whose last holds `references`
// 1-byte references to one boolean: every value made at the deepest
// level the reader accepts.
inline QByteArray deepSharedBomb(int depth, qint64 references)
{
    QByteArray out("bplist00");
    QList<quint64> offsets;
    for (int k = 0; k < depth; ++k) {
        offsets.append(quint64(out.size()));
        out += char(0xA1);
        out += char(k + 1);
    }
    offsets.append(quint64(out.size()));
    out += char(0xAF);
    out += char(0x12) + bigEndian(quint64(references), 4);
    out += QByteArray(qsizetype(references), char(depth + 1));
    offsets.append(quint64(out.size()));
    out += char(0x09);
    return finish(out, offsets, 4, 1);
}

// A bundle's Info.plist: a dictionary with the given identifier and
// names (a name left empty is left out) and, under "Dates", `arrays`
// arrays of `references` 1-byte references each to one date.
inline QByteArray infoWithSharedDates(const QByteArray& identifier, const QByteArray& displayName,
                                      const QByteArray& name, int arrays, qint64 references)
{
    QList<QByteArray> keys{"CFBundleIdentifier", "Dates"}, values{identifier};
    if (!displayName.isEmpty()) {
        keys.append("CFBundleDisplayName");
        values.append(displayName);
    }
    if (!name.isEmpty()) {
        keys.append("CFBundleName");
        values.append(name);
    }
    // Objects: 0 the dictionary, then its keys, then its string values,
    // then the array of arrays, the arrays and the date.
    const int n = int(keys.size());
    const int firstValue = 1 + n;
    const int top = firstValue + n - 1;
    const int date = top + 1 + arrays;
    QByteArray out("bplist00");
    QList<quint64> offsets{quint64(out.size())};
    out += char(0xD0 | n);
    for (int i = 0; i < n; ++i)
        out += char(1 + i);
    out += char(firstValue); // identifier
    out += char(top);        // dates
    for (int i = 2; i < n; ++i)
        out += char(firstValue + i - 1);
    auto ascii = [](const QByteArray& text) {
        return text.size() < 15 ? char(0x50 | text.size()) + text
                                : QByteArray("\x5F\x11") + bigEndian(quint64(text.size()), 2) + text;
    };
    for (const QByteArray& key : keys) {
        offsets.append(quint64(out.size()));
        out += ascii(key);
    }
    for (const QByteArray& value : values) {
        offsets.append(quint64(out.size()));
        out += ascii(value);
    }
    offsets.append(quint64(out.size()));
    out += char(0xA0 | arrays);
    for (int a = 1; a <= arrays; ++a)
        out += char(top + a);
    for (int a = 1; a <= arrays; ++a) {
        offsets.append(quint64(out.size()));
        out += char(0xAF);
        out += char(0x12) + bigEndian(quint64(references), 4);
        out += QByteArray(qsizetype(references), char(date));
    }
    offsets.append(quint64(out.size()));
    out += dateObject(1.0);
    return finish(out, offsets, 4, 1);
}

// One array of n references to one container (object 1, whatever it
// refers to itself lying after it): a container shared by many places.
inline QByteArray sharedContainer(qint64 n, const QByteArray& container, const QList<QByteArray>& children)
{
    QByteArray out("bplist00");
    QList<quint64> offsets{quint64(out.size())};
    out += char(0xAF);
    out += char(0x12) + bigEndian(quint64(n), 4);
    out += QByteArray(qsizetype(n), char(1));
    offsets.append(quint64(out.size()));
    out += container;
    for (const QByteArray& child : children) {
        offsets.append(quint64(out.size()));
        out += child;
    }
    return finish(out, offsets, 4, 1);
}

// An XML array of dates filling about `target` bytes, each with the zone
// written out ("Z") or without one.
inline QByteArray xmlDates(qint64 target, bool withZone)
{
    QByteArray out("<?xml version=\"1.0\"?><plist version=\"1.0\"><array>");
    const QByteArray zone = withZone ? "Z" : "";
    out.reserve(target + 64);
    for (int i = 0; out.size() < target - 64; ++i) {
        const int s = i % 86400;
        out += "<date>20" + QByteArray::number(10 + i % 20) + "-0" + QByteArray::number(1 + i % 9) + "-1"
            + QByteArray::number(i % 10) + "T" + QByteArray::number(10 + s / 3600 % 14) + ":"
            + QByteArray::number(10 + s / 60 % 50) + ":" + QByteArray::number(10 + s % 50) + zone + "</date>";
    }
    return out + "</array></plist>";
}

// One array of n distinct booleans (7 bytes an object).
inline QByteArray manyObjects(qint64 n)
{
    return arrayOfDistinct(n, [](qint64) { return QByteArray(1, char(0x09)); });
}

// One dictionary of as many distinct short keys as fit, every value the
// same boolean.
inline QByteArray manyKeys(qint64 target)
{
    const qint64 n = (target - 64) / 17;
    QByteArray out("bplist00");
    QList<quint64> offsets{quint64(out.size()), 0};
    out += char(0xDF);
    out += char(0x12) + bigEndian(quint64(n), 4);
    for (qint64 i = 0; i < n; ++i)
        out += bigEndian(quint64(i + 2), 3);
    out += QByteArray(qsizetype(n), '\0').replace('\0', QByteArray("\x00\x00\x01", 3));
    offsets[1] = quint64(out.size());
    out += char(0x09);
    for (qint64 i = 0; i < n; ++i) {
        offsets.append(quint64(out.size()));
        out += char(0x57) + QByteArray::number(1000000 + i);
    }
    return finish(out, offsets, 3, 3);
}

// An XML list whose <dict> start tag carries n attributes.
inline QByteArray attributeBomb(int n)
{
    QByteArray attrs;
    attrs.reserve(n * 10);
    for (int i = 0; i < n; ++i)
        attrs += " a" + QByteArray::number(i) + "=\"\"";
    return "<?xml version=\"1.0\"?><plist><dict" + attrs
        + "><key>CFBundleIdentifier</key><string>x</string></dict></plist>";
}

// An XML dictionary of as many entries as fit in `target` bytes.
inline QByteArray xmlManyKeys(qint64 target)
{
    QByteArray out("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>");
    for (int i = 0; out.size() < target - 40; ++i)
        out += "<key>k" + QByteArray::number(i) + "</key><true/>";
    return out + "</dict></plist>";
}

// One array of n distinct ASCII strings of `length` characters each
// (7 + length bytes a string).
inline QByteArray manyStrings(qint64 n, int length)
{
    return arrayOfDistinct(n, [length](qint64 i) { return char(0x50 | length) + QByteArray::number(i % 10).repeated(length); });
}

// An XML dictionary of n entries, each an empty dictionary.
inline QByteArray xmlEmptyDicts(int n)
{
    QByteArray out("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>");
    out.reserve(n * 26 + 64);
    for (int i = 0; i < n; ++i)
        out += "<key>k" + QByteArray::number(100000 + i) + "</key><dict/>";
    return out + "</dict></plist>";
}

// An XML list that hides its nesting from a tag counter: every opening
// <array> is followed by a closing tag inside a comment.
inline QByteArray commentHiddenNesting(int levels)
{
    return QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Label</key>")
        + QByteArray("<array><!--</array>-->").repeated(levels);
}

// A binary list whose top dictionary refers to one string of
// stringBytes bytes from `references` places (1-byte references, so the
// file stays small while what it stands for does not).
inline QByteArray sharedStringBomb(int references, int stringBytes)
{
    QByteArray out("bplist00");
    QList<quint32> offsets;
    offsets.append(quint32(out.size()));
    out += char(0xDF);
    out += char(0x12) + bigEndian(quint64(references), 4);
    out += QByteArray(references, char(1)); // every key: object 1
    out += QByteArray(references, char(2)); // every value: object 2
    offsets.append(quint32(out.size()));
    out += QByteArray("\x51k", 2);
    offsets.append(quint32(out.size()));
    out += char(0x5F);
    out += char(0x12) + bigEndian(quint64(stringBytes), 4);
    out += QByteArray(stringBytes, 'x');
    const quint64 tableOffset = quint64(out.size());
    for (quint32 off : offsets)
        out += bigEndian(off, 4);
    out += QByteArray(6, '\0');
    out += char(4); // offset size
    out += char(1); // reference size
    out += bigEndian(quint64(offsets.size()), 8) + bigEndian(0, 8) + bigEndian(tableOffset, 8);
    return out;
}

} // namespace PlistBombs
