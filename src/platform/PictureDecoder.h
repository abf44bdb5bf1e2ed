#pragma once
// The one decoder of pictures from outside the program (application icons
// and previews), for a worker thread: no widget, no GUI-thread class.
//
// A picture costs what it really holds, not what it claims: its size comes
// from its own header (also inside an .ico or .icns, whose directories
// only claim sizes), a raster picture larger than the caps is refused
// before a pixel is decoded, and it is decoded at the size shown where the
// format can. An SVG is read whole within a byte cap of its own and its
// elements are counted (each <use> as what it draws) before it is drawn,
// so neither a huge file of small shapes nor a few shapes drawn a million
// times costs more than a row can wait; one that draws a picture or a part
// of a document from elsewhere (<image>, <use> of another file), a
// compressed SVG and an XML error are refused. The
// file is opened as a regular file only (never a FIFO or a device).

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

namespace Platform::Pictures {

struct Caps {
    int side = 0;                             // decoded at most this many pixels on a side
    bool growVectors = false;                 // a smaller vector picture is drawn at `side` too
    qint64 fileBytes = 16 * 1024 * 1024;      // the most bytes read whole
    bool streamLarger = false;                // a larger raster file is decoded as it is read
    qint64 maxPixels = 4096 * 4096;           // a raster picture with more is refused
    qint64 maxWholePixels = 2048 * 2048;      // ... in a format that cannot decode smaller
    qint64 svgBytes = 512 * 1024;             // the most bytes of an SVG
    int svgCost = 5000;                       // the most an SVG may draw, in units (below)
};

// What an SVG is charged: one unit an element, two a character of text
// (shaping text of mixed scripts costs about twice a small shape) or of a
// <style> sheet (its rules are matched against every element), one for
// every two points of a path's or a polyline's data. A unit costs about as
// much to draw as a small shape: up to some 7 µs and 4 KiB.
inline constexpr int svgUnitsPerChar = 2;
inline constexpr int svgPointsPerUnit = 2;

// The caps of an application icon `side` pixels square, and of a picture
// in the preview at most `side` pixels on a side.
Caps iconCaps(int side);
Caps previewCaps(int side);

enum class Status {
    picture,    // image holds it
    blank,      // decoded, but not one pixel is visible
    refused,    // it would cost more than the caps allow
    unreadable, // no picture the plugins read, or not a regular file
};

struct Picture {
    Status status = Status::unreadable;
    QImage image; // set for picture and blank
};

// The suffix of the last name of `path`, lower-case ("" for none; a
// leading dot starts no suffix): the format a name claims.
QString nameSuffix(const QString& path);

// Whether the first bytes of a file (and its name, for formats without a
// mark of their own) say it is a picture.
bool looksLikePicture(const QString& path, const QByteArray& head);

// The picture in the file at `path`, or in `bytes` (`formatHint`: the
// name's suffix; the bytes decide when it is wrong).
Picture decodeFile(const QString& path, const Caps& caps);
Picture decodeBytes(QByteArray bytes, const QByteArray& formatHint, const Caps& caps);
// The same for a regular file the caller opened as `path` (read from its
// start; it stays open). `head`: its first bytes, read already; when they
// are the whole file, it is not read again.
Picture decodeFd(int fd, const QString& path, const Caps& caps, const QByteArray& head = QByteArray());

// Whether `image` has no visible pixel (every pixel fully transparent).
bool isBlank(const QImage& image);

// For tests: called on the decoding thread before each file is decoded.
void setDecodeHookForTesting(std::function<void()> hook);

} // namespace Platform::Pictures
