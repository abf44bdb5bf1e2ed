#pragma once
// What the preview shows of a file, worked out on a worker (no widget):
// the kind told from the name and the first bytes read through the
// bounded reader (the system's MIME database is never asked: it would open
// files the user can write, unchecked), then the picture or the first page
// of a PDF (both decoded in the decoding helper, a child process under a
// memory limit and a deadline, which is handed the open file), or the
// first 64 KiB of text.

#include <QImage>
#include <QString>

#include "platform/ScanStop.h"

namespace Sweep::PreviewContent {

enum class Kind { None, Image, Pdf, Text, Generic };

inline constexpr qint64 textLimit = 64 * 1024;
// Pictures are decoded at most this many pixels on a side.
inline constexpr int maxPictureSide = 2400;

struct Content {
    Kind kind = Kind::Generic;
    QImage image; // Image, Pdf
    QString text; // Text
    QString info; // the line under the title (Generic: the file's size)
    QString reason; // Generic: why a picture or a page is not shown, if it is for its cost or a fault
};

// Reads and decodes the file at `path`, named by its bytes (any thread; a
// worker, never the GUI thread). Anything but a non-empty regular file it
// can read shows as Generic. Stopping `stop` ends the decoding helper at
// once (the answer is then Generic).
Content read(const QString& path, const Platform::ScanStop& stop = Platform::ScanStop());

} // namespace Sweep::PreviewContent
