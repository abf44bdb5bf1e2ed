#pragma once
// Pictures that cost more than they claim, as a user's files may hold
// them, for the tests and the benchmark of the picture decoder and the
// icon theme lookup. Each is small on disk.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>

namespace PictureFixtures {

inline QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format) ? bytes : QByteArray();
}

inline QByteArray littleEndian(quint32 v, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
    return out;
}

// A PNG of `side` × `side` pixels in one colour; 1 bit per pixel, so a
// 5790 × 5790 one takes about 4 KB (and 128 MiB once decoded).
inline QByteArray plainPng(int side)
{
    QImage image(side, side, QImage::Format_Mono);
    image.fill(1);
    return encoded(image, "PNG");
}

// An .ico whose directory entries claim `claimed` pixels square each and
// hold the given PNGs.
inline QByteArray icoOf(const QList<QByteArray>& pngs, int claimed)
{
    QByteArray out = littleEndian(0, 2) + littleEndian(1, 2) + littleEndian(quint32(pngs.size()), 2);
    quint32 offset = quint32(6 + 16 * pngs.size());
    for (const QByteArray& png : pngs) {
        out += char(claimed % 256) + QByteArray(1, char(claimed % 256)) + QByteArray(2, '\0') + littleEndian(1, 2)
            + littleEndian(32, 2) + littleEndian(quint32(png.size()), 4) + littleEndian(offset, 4);
        offset += quint32(png.size());
    }
    for (const QByteArray& png : pngs)
        out += png;
    return out;
}

// The lying .ico: its one entry claims 16 × 16 and holds a 5790 × 5790
// PNG, 4 KB on disk.
inline QByteArray lyingIco()
{
    return icoOf({plainPng(5790)}, 16);
}

// An .ico whose one bitmap entry claims 16 x 16 in the directory while its
// own info header says 5790 x 5790 (the pixels themselves left out).
inline QByteArray lyingBitmapIco()
{
    const QByteArray header = littleEndian(40, 4) + littleEndian(5790, 4) + littleEndian(2 * 5790, 4) + littleEndian(1, 2)
        + littleEndian(32, 2) + QByteArray(24, '\0');
    const QByteArray data = header + QByteArray(4096, '\x7f');
    return littleEndian(0, 2) + littleEndian(1, 2) + littleEndian(1, 2) + QByteArray("\x10\x10\0\0", 4) + littleEndian(1, 2)
        + littleEndian(32, 2) + littleEndian(quint32(data.size()), 4) + littleEndian(22, 4) + data;
}

// An SVG of `shapes` small rectangles, declared 48 × 48 (about 40 bytes
// a shape).
inline QByteArray heavySvg(int shapes)
{
    QByteArray out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">\n";
    out.reserve(out.size() + qsizetype(shapes) * 44);
    for (int i = 0; i < shapes; ++i)
        out += "<rect x=\"" + QByteArray::number(i % 48) + "\" y=\"" + QByteArray::number((i / 48) % 48)
            + "\" width=\"1\" height=\"1\"/>\n";
    return out + "</svg>\n";
}

// A small SVG that draws one shape fanout^depth times: each group uses the
// one before it `fanout` times.
inline QByteArray multipliedSvg(int depth, int fanout)
{
    QByteArray out = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                     "width=\"48\" height=\"48\"><defs><g id=\"g0\"><rect width=\"2\" height=\"2\" fill=\"#2E86DE\"/></g>\n";
    for (int d = 1; d <= depth; ++d) {
        out += "<g id=\"g" + QByteArray::number(d) + "\">";
        for (int i = 0; i < fanout; ++i)
            out += "<use xlink:href=\"#g" + QByteArray::number(d - 1) + "\" x=\"" + QByteArray::number(i % 4) + "\"/>";
        out += "</g>\n";
    }
    return out + "</defs><use xlink:href=\"#g" + QByteArray::number(depth) + "\"/></svg>\n";
}

// An SVG of text alone that draws nothing visible (as an icon whose text
// has no fill or font to show it).
inline QByteArray blankSvg()
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
           "<text x=\"4\" y=\"30\" fill=\"none\" font-size=\"20\">xterm</text></svg>\n";
}

// An SVG whose one <text> holds `chars` characters: Latin letters, or
// with `mixed`, Latin, Chinese, Arabic, Japanese, Cyrillic, Greek and Hebrew in
// turn (each script drawn with its own font).
inline QByteArray longTextSvg(int chars, bool mixed = false)
{
    const QString latin = QStringLiteral("Lorem ipsum dolor sit amet ");
    const QString scripts = QStringLiteral("Lorem 清理磁盘空间 مرحبا بالعالم こんにちは世界 Привет мир Γειά σου שלום עולם ");
    const QString& unit = mixed ? scripts : latin;
    QString text;
    text.reserve(chars + unit.size());
    while (text.size() < chars)
        text += unit;
    text.truncate(chars);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
           "<text x=\"0\" y=\"24\" font-size=\"4\" fill=\"#2E86DE\">"
        + text.toUtf8() + "</text></svg>\n";
}

// An SVG of one path of `segments` short line segments, stroked `stroke`
// wide.
inline QByteArray longPathSvg(int segments, int stroke)
{
    QByteArray d = "M2 2";
    d.reserve(qsizetype(segments) * 5 + 8);
    for (int i = 0; i < segments; ++i)
        d += (i % 2 ? " l3 -3" : " l3 3");
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\"><path fill=\"none\" stroke=\"#2E86DE\" "
           "stroke-width=\""
        + QByteArray::number(stroke) + "\" d=\"" + d + "\"/></svg>\n";
}

// An SVG of one path of `points` points written with no blank between
// them: each number after the first starts at its dot (".9.1.1.9"), one
// run of digits and dots that holds many numbers; stroked 2 wide.
inline QByteArray dottedPathSvg(int points)
{
    QByteArray d = "M0 0L";
    d.reserve(qsizetype(points) * 4 + 8);
    for (int i = 0; i < points; ++i)
        d += (i % 2 ? ".1.9" : ".9.1");
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" viewBox=\"0 0 1 1\">"
           "<path fill=\"none\" stroke=\"#2E86DE\" stroke-width=\"0.04\" d=\""
        + d + "\"/></svg>\n";
}

// An SVG whose <style> sheet holds `rules` rules of one class each, over
// `shapes` small squares: each rule is matched against each square.
inline QByteArray styledSvg(int rules, int shapes)
{
    QByteArray out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\"><style>";
    for (int i = 0; i < rules; ++i)
        out += "g rect.c" + QByteArray::number(i) + "{fill:#2E86DE}";
    out += "</style>\n";
    for (int i = 0; i < shapes; ++i)
        out += "<rect class=\"c" + QByteArray::number(i % qMax(1, rules)) + "\" x=\"" + QByteArray::number(i % 44)
            + "\" y=\"4\" width=\"4\" height=\"40\"/>\n";
    return out + "</svg>\n";
}

// An SVG of `count` <text> elements of one Chinese character each.
inline QByteArray manyTextsSvg(int count)
{
    QByteArray out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">\n";
    for (int i = 0; i < count; ++i)
        out += "<text x=\"" + QByteArray::number(i % 46) + "\" y=\"" + QByteArray::number(2 + (i / 46) % 46)
            + "\" font-size=\"3\">" + QStringLiteral("清").toUtf8() + "</text>\n";
    return out + "</svg>\n";
}

// An SVG of `paths` small paths (about 23 bytes each).
inline QByteArray manyPathsSvg(int paths)
{
    QByteArray out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">\n";
    out.reserve(out.size() + qsizetype(paths) * 24);
    for (int i = 0; i < paths; ++i)
        out += "<path d=\"M" + QByteArray::number(i % 48) + " " + QByteArray::number((i / 48) % 48) + "h1v1z\"/>\n";
    return out + "</svg>\n";
}

// A JPEG that says it is `side` pixels square (progressive or baseline)
// and holds the coded data of a small picture: its header is what the
// decoder goes by.
inline QByteArray jpegClaiming(int side, bool progressive)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(0x2E, 0x86, 0xDE));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image))
        return QByteArray();
    // The start of frame: FF C0 (baseline) or FF C2 (progressive), a
    // length, the precision, then the height and the width.
    const qsizetype sof = bytes.indexOf(progressive ? QByteArray("\xff\xc2", 2) : QByteArray("\xff\xc0", 2));
    if (sof < 0)
        return QByteArray();
    for (const qsizetype at : {sof + 5, sof + 7}) {
        bytes[at] = char((side >> 8) & 0xff);
        bytes[at + 1] = char(side & 0xff);
    }
    return bytes;
}

// A progressive JPEG claiming `side` × `side` whose frame header follows
// bytes the decoder skips as stray ("FF 00" after the start of image),
// which a reader of markers by their lengths takes for a segment whose
// length is the frame marker's own bytes (FF C2: 65,474): where it lands,
// in a segment of the application's, stands a baseline frame marker.
inline QByteArray jpegHidingItsFrame(int side)
{
    const QByteArray plain = jpegClaiming(side, true);
    const qsizetype sof = plain.indexOf(QByteArray("\xff\xc2", 2));
    if (sof < 0 || !plain.startsWith("\xff\xd8"))
        return QByteArray();
    const qsizetype sofLength = 2 + ((qsizetype(uchar(plain[sof + 2])) << 8) | uchar(plain[sof + 3]));
    QByteArray out("\xff\xd8\xff\x00", 4);
    out += plain.mid(sof, sofLength);
    // Lands at 2 + 2 + 0xFFC2.
    const qsizetype landing = 4 + 0xffc2;
    const qsizetype payloadStart = out.size() + 4;
    QByteArray payload(landing - payloadStart, 'x');
    payload += QByteArray("\xff\xc0\x00\x11", 4);
    out += QByteArray("\xff\xef", 2);
    out += char(((payload.size() + 2) >> 8) & 0xff);
    out += char((payload.size() + 2) & 0xff);
    out += payload;
    out += plain.mid(2, sof - 2);
    out += plain.mid(sof + sofLength);
    return out;
}

// An SVG of 48 × 48 units, drawn `side` pixels square, of `arcs` arcs of
// radius 1e9 between points inside it, filled and stroked, in paths of at
// most 1,000 arcs: few points for its size, but an arc costs what its
// radius makes it, the more the larger it is drawn (2,800 of them at 48:
// about 57 KB, within the icon's caps, and about a second to draw).
inline QByteArray hugeArcsSvg(int arcs, int side = 48)
{
    QByteArray out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + QByteArray::number(side) + "\" height=\""
        + QByteArray::number(side) + "\" viewBox=\"0 0 48 48\">";
    for (int first = 0; first < arcs; first += 1000) {
        QByteArray d = "M10 10";
        for (int i = first; i < qMin(arcs, first + 1000); ++i)
            d += " A1e9 1e9 0 1 1 " + QByteArray::number(10 + (i * 7) % 30) + ' ' + QByteArray::number(10 + (i * 13) % 30);
        out += "<path d=\"" + d + "\" fill=\"#2E86DE\" stroke=\"#000\" stroke-width=\"2\"/>";
    }
    return out + "</svg>\n";
}

// A progressive JPEG of `side` × `side` (a real picture, within the caps)
// followed by `scans` more scans of its AC coefficients, each a few bytes
// with no data: the decoder takes each (a scan it has had already is only
// a warning) and passes over the whole picture's coefficients once per
// scan, so its cost follows the number of scans, which no header tells.
inline QByteArray scanHeavyJpeg(int side, int scans)
{
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = qRgb((x * 255) / side, (y * 255) / side, ((x ^ y) & 0xff));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(30);
    if (!writer.write(image) || !bytes.endsWith("\xff\xd9"))
        return QByteArray();
    bytes.chop(2);
    // A Huffman table of one code (an end of band), for the AC scans.
    bytes += QByteArray("\xff\xc4\x00\x14\x10\x01", 6) + QByteArray(15, '\0') + QByteArray(1, '\0');
    // Start of scan: one component (the first), tables 0, the spectral
    // band 1 to 63, no successive approximation.
    const QByteArray scan("\xff\xda\x00\x08\x01\x01\x00\x01\x3f\x00", 10);
    for (int i = 0; i < scans; ++i)
        bytes += scan;
    bytes += "\xff\xd9";
    return bytes;
}

// An ordinary SVG icon.
inline QByteArray plainSvg()
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
           "<rect x=\"4\" y=\"4\" width=\"40\" height=\"40\" rx=\"8\" fill=\"#2E86DE\"/></svg>\n";
}

inline bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// An application bundle `name`.app in the folder `applications` whose
// Info.plist names `iconFile` in its Resources folder, holding `iconBytes`;
// empty when it could not be written.
inline QString bundleWithIcon(const QString& applications, const QString& name, const QString& iconFile,
                              const QByteArray& iconBytes)
{
    const QString bundle = applications + QLatin1Char('/') + name + QStringLiteral(".app");
    const QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                             "<key>CFBundleIdentifier</key><string>org.example."
        + name.toUtf8() + "</string><key>CFBundleIconFile</key><string>" + iconFile.toUtf8()
        + "</string></dict></plist>\n";
    if (!writeFile(bundle + QStringLiteral("/Contents/Info.plist"), plist)
        || !writeFile(bundle + QStringLiteral("/Contents/Resources/") + iconFile, iconBytes))
        return QString();
    return bundle;
}

// Under the icon folder `base`: theme "Mine" inheriting `themes` themes
// of `folders` listed folders each (none of which exists), and hicolor
// holding `icon` at 48 × 48. Each index is about 13 bytes a folder.
inline bool makeMultiplyingThemes(const QString& base, int themes, int folders, const QString& icon)
{
    QByteArray inherits;
    for (int t = 0; t < themes; ++t) {
        QByteArray index = "[Icon Theme]\nDirectories=";
        QByteArray sections;
        for (int f = 0; f < folders; ++f) {
            const QByteArray name = "s" + QByteArray::number(f) + "/apps";
            index += (f ? "," : "") + name;
            sections += "[" + name + "]\nSize=48\n";
        }
        const QByteArray theme = "Wide" + QByteArray::number(t);
        inherits += (t ? "," : "") + theme;
        if (!writeFile(base + QLatin1Char('/') + QString::fromLatin1(theme) + QStringLiteral("/index.theme"),
                       index + "\n" + sections))
            return false;
    }
    return writeFile(base + QStringLiteral("/Mine/index.theme"), "[Icon Theme]\nInherits=" + inherits + "\nDirectories=\n")
        && writeFile(base + QStringLiteral("/hicolor/index.theme"),
                     "[Icon Theme]\nDirectories=48x48/apps\n[48x48/apps]\nSize=48\nType=Fixed\n")
        && writeFile(base + QStringLiteral("/hicolor/48x48/apps/") + icon + QStringLiteral(".png"),
                     plainPng(48));
}

} // namespace PictureFixtures
