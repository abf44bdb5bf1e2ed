#pragma once
// What a picture from outside the program may cost, and the counting that
// tells it before anything is decoded: caps on bytes and pixels, an SVG's
// elements, text and path points (each <use> as what it draws), a JPEG's
// frame header. Counting only: nothing here hands a byte to an image, SVG
// or PDF decoder, so it may run in the program as well as in the decoding
// helper (platform/PictureDecoder.h, which alone decodes).

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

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

// A compressed SVG (or any gzip stream): its real size is known only once
// inflated.
bool isGzip(const QByteArrayView bytes);

// An SVG by its name's suffix (`hint`) or by its first bytes (an XML
// document whose first element is <svg>, as the plugin itself takes it).
bool looksLikeSvg(const QByteArray& bytes, const QByteArray& hint);

// What drawing an SVG costs, in units, counted before it is parsed for
// drawing: every element, every character of its text and every point of
// its data once, and each <use> once more for all it draws. False when it
// costs more than `maxCost`, nests deeper than a renderer should recurse,
// draws a picture, a part of a document or a style sheet from elsewhere,
// or is no well-formed XML.
bool svgWithinCaps(const QByteArray& bytes, int maxCost);

// The formats whose own claims of size are not to be trusted: read whole
// and looked into first.
bool needsLookInside(const QByteArray& format);

bool isJpeg(const QByteArray& format);

// The most bytes looked at for a JPEG's frame header.
inline constexpr qsizetype jpegHeadBytes = 1024 * 1024;

// Whether a JPEG whose first bytes are `bytes` is coded in one sequential
// pass: its frame header (the first SOFn marker) says so. A progressive
// one is decoded by holding every coefficient of the whole picture,
// whatever size it is decoded at; a frame header not found in the first
// `jpegHeadBytes` counts as progressive.
bool sequentialJpeg(QByteArrayView bytes);

// The suffix a name claims as the decoding helper takes it: at most 16
// lower-case letters and digits ("" for any other).
QByteArray formatHint(const QString& path);

} // namespace Platform::Pictures
