#include "platform/PictureCaps.h"

#include "platform/IcnsEntries.h"

#include <QHash>
#include <QImageReader>
#include <QList>
#include <QXmlStreamReader>

#include <functional>
#include <vector>

namespace Platform::Pictures {

namespace {

constexpr int maxSvgDepth = 256;

// The points in a path's data or a polyline's list: its numbers, two a
// point (a curve's control points count as points too). A number ends
// where a second dot or a sign starts the next one, as the plugin reads
// them (".5.5" is two numbers, "1e-5" one).
qint64 pointsIn(QStringView data)
{
    qint64 numbers = 0;
    bool inNumber = false;
    bool seenDot = false;
    bool inExponent = false;
    bool afterExponent = false;
    for (const QChar c : data) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            if (!inNumber) {
                ++numbers;
                seenDot = false;
                inExponent = false;
            }
            inNumber = true;
            afterExponent = false;
        } else if (u == u'.') {
            if (!inNumber || seenDot || inExponent) {
                ++numbers;
                inExponent = false;
            }
            inNumber = true;
            seenDot = true;
            afterExponent = false;
        } else if ((u == u'e' || u == u'E') && inNumber && !inExponent) {
            inExponent = true;
            afterExponent = true;
        } else if (u == u'-' || u == u'+') {
            // A sign starts a number, but for an exponent's ("1e-5").
            if (!afterExponent) {
                ++numbers;
                seenDot = false;
                inExponent = false;
            }
            inNumber = true;
            afterExponent = false;
        } else {
            inNumber = false;
            afterExponent = false;
        }
    }
    return (numbers + 1) / 2;
}

// The elements whose text is drawn, or (a style sheet) matched against
// every element: charged for each character.
bool isTextElement(QStringView name)
{
    return name == QLatin1String("style") || name == QLatin1String("text") || name == QLatin1String("tspan") || name == QLatin1String("textArea")
        || name == QLatin1String("textPath") || name == QLatin1String("tref");
}

} // namespace

bool isGzip(const QByteArrayView bytes)
{
    return bytes.startsWith("\x1f\x8b");
}

bool looksLikeSvg(const QByteArray& bytes, const QByteArray& hint)
{
    if (hint == "svg" || hint == "svgz")
        return true;
    const QByteArray head = bytes.left(4096).trimmed();
    return head.startsWith('<') && head.contains("<svg");
}

// Each <use> counts once more for all it draws, so a chain of groups
// that use each other ten times over counts the shapes it really draws.
bool svgWithinCaps(const QByteArray& bytes, int maxCost)
{
    struct Node {
        int parent = -1;
        qint64 weight = 1; // the element itself, its text and its points
        QString use;       // the id a <use> draws
    };
    std::vector<Node> nodes;
    QHash<QString, int> ids;
    std::vector<int> open;
    std::vector<char> openText; // whether each open element is text
    qint64 total = 0;           // the weights so far, each once
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (!open.empty()) {
                open.pop_back();
                openText.pop_back();
            }
            continue;
        }
        if (token == QXmlStreamReader::Characters && !open.empty() && openText.back()) {
            const qint64 chars = xml.text().size() * svgUnitsPerChar;
            nodes[open.back()].weight += chars;
            total += chars;
            if (total > maxCost)
                return false;
            continue;
        }
        // A style sheet named by the document is read whole by the plugin,
        // from any file (a FIFO would hang it, /dev/zero exhaust memory).
        if (token == QXmlStreamReader::ProcessingInstruction
            && xml.processingInstructionTarget().compare(QLatin1String("xml-stylesheet"), Qt::CaseInsensitive) == 0)
            return false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (total >= maxCost || int(open.size()) >= maxSvgDepth)
            return false;
        const QStringView name = xml.name();
        // A picture drawn from a file or a data address is decoded by the
        // plugin without these caps (and a file named there is opened
        // without the checks of the bounded reader).
        if (name == QLatin1String("image") || name == QLatin1String("feImage"))
            return false;
        Node node;
        node.parent = open.empty() ? -1 : open.back();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (name == QLatin1String("use")) {
            QStringView target = attributes.value(QLatin1String("http://www.w3.org/1999/xlink"), QLatin1String("href"));
            if (target.isEmpty())
                target = attributes.value(QLatin1String("href"));
            // Only a part of this document: nothing is fetched from elsewhere.
            if (!target.isEmpty() && !target.startsWith(QLatin1Char('#')))
                return false;
            node.use = target.mid(1).toString();
        }
        // The points of a shape's data: a path of a hundred thousand
        // segments costs as much to draw as as many shapes.
        const qint64 points = pointsIn(attributes.value(QLatin1String("d"))) + pointsIn(attributes.value(QLatin1String("points")));
        node.weight += (points + svgPointsPerUnit - 1) / svgPointsPerUnit;
        total += node.weight;
        if (total > maxCost)
            return false;
        const QStringView id = attributes.value(QLatin1String("id"));
        const int index = int(nodes.size());
        if (!id.isEmpty())
            ids.insert(id.toString(), index);
        nodes.push_back(std::move(node));
        open.push_back(index);
        openText.push_back(isTextElement(name) || (!openText.empty() && openText.back()) ? 1 : 0);
    }
    if (xml.hasError())
        return false;

    // What each element draws: itself, its children, and for a <use> all
    // its target draws, worked out once per element (memoised); a cycle or
    // a chain of uses deeper than a renderer recurses is refused.
    const qint64 cap = maxCost;
    std::vector<int> firstChild(nodes.size(), -1);
    std::vector<int> nextSibling(nodes.size(), -1);
    for (int i = int(nodes.size()) - 1; i > 0; --i) {
        const int parent = nodes[i].parent;
        if (parent >= 0) {
            nextSibling[i] = firstChild[parent];
            firstChild[parent] = i;
        }
    }
    std::vector<qint64> drawn(nodes.size(), -1);
    std::vector<char> visiting(nodes.size(), 0);
    const std::function<qint64(int, int)> cost = [&](int i, int depth) -> qint64 {
        if (drawn[i] >= 0)
            return drawn[i];
        if (visiting[i] || depth > 2 * maxSvgDepth)
            return cap + 1;
        visiting[i] = 1;
        qint64 sum = nodes[i].weight;
        for (int c = firstChild[i]; c >= 0 && sum <= cap; c = nextSibling[c])
            sum += cost(c, depth + 1);
        if (!nodes[i].use.isEmpty() && sum <= cap) {
            const auto target = ids.constFind(nodes[i].use);
            if (target != ids.constEnd())
                sum += cost(*target, depth + 1);
        }
        visiting[i] = 0;
        drawn[i] = qMin(sum, cap + 1);
        return drawn[i];
    };
    return nodes.empty() || cost(0, 0) <= cap;
}

bool needsLookInside(const QByteArray& format)
{
    return format == "svg" || format == "svgz" || format == "ico" || format == "cur";
}

bool isJpeg(const QByteArray& format)
{
    return format == "jpeg" || format == "jpg";
}

// Progressive frames are SOF2, SOF6, SOF10 and SOF14.
bool sequentialJpeg(QByteArrayView bytes)
{
    const QByteArrayView head = bytes.first(qMin(bytes.size(), jpegHeadBytes));
    const auto byte = [&](qsizetype i) { return uchar(head.at(i)); };
    if (head.size() < 4 || byte(0) != 0xff || byte(1) != 0xd8)
        return false;
    qsizetype at = 2;
    while (at + 1 < head.size()) {
        if (byte(at) != 0xff)
            return false;
        const uchar marker = byte(at + 1);
        if (marker == 0xff) { // fill byte
            ++at;
            continue;
        }
        switch (marker) {
        case 0xc0: case 0xc1: case 0xc3: case 0xc5: case 0xc7: case 0xc9: case 0xcb: case 0xcd: case 0xcf:
            return true;
        case 0xc2: case 0xc6: case 0xca: case 0xce:
        case 0xd9: case 0xda: // no frame before the image data
        // No marker: the decoder skips "FF 00" as stray bytes and reads
        // on from there, not by a length after it (where a baseline frame
        // marker may stand in a segment of the decoder's own reading).
        case 0x00:
            return false;
        default:
            break;
        }
        if ((marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (at + 3 >= head.size())
            return false;
        at += 2 + ((qsizetype(byte(at + 2)) << 8) | byte(at + 3));
    }
    return false;
}

Caps iconCaps(int side)
{
    Caps caps;
    caps.side = side;
    caps.growVectors = true;
    return caps;
}

Caps previewCaps(int side)
{
    Caps caps;
    caps.side = side;
    caps.streamLarger = true;
    // A photograph decodes at the size shown (JPEG can); a picture decoded
    // whole first may take 80 MiB at most.
    caps.maxPixels = 16384LL * 16384;
    caps.maxWholePixels = 5000LL * 4000;
    caps.svgBytes = 4 * 1024 * 1024;
    caps.svgCost = 30000;
    return caps;
}

QString nameSuffix(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1).toLower() : QString();
}

bool looksLikePicture(const QString& path, const QByteArray& head)
{
    static const QList<QByteArray> marks = {
        QByteArray("\x89PNG\r\n\x1a\n"), QByteArray("\xff\xd8\xff"), QByteArray("GIF87a"), QByteArray("GIF89a"),
        QByteArray("BM"), QByteArray("II*\0", 4), QByteArray("MM\0*", 4), QByteArray("icns"),
    };
    for (const QByteArray& m : marks) {
        if (head.startsWith(m))
            return true;
    }
    if (looksLikeIco(head) || (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP"))
        return true;
    // Formats without a mark of their own (and SVG, whose mark any XML
    // file shares) go by the name.
    const QString suffix = nameSuffix(path);
    if (suffix.isEmpty())
        return false;
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return formats.contains(suffix.toLatin1());
}

QByteArray formatHint(const QString& path)
{
    const QString suffix = nameSuffix(path);
    if (suffix.isEmpty() || suffix.size() > 16)
        return QByteArray();
    for (const QChar c : suffix) {
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return QByteArray();
    }
    return suffix.toLatin1();
}

} // namespace Platform::Pictures
