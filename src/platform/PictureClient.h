#pragma once
// Pictures from outside the program, as the program asks for them: the
// decoding helper (DecodeHelper.h) decodes them, and this side only opens
// the files and checks what comes back. The file is opened as a regular
// file only (never a FIFO or a device) and, for icons, read through the
// bounded reader; the helper gets the open file or the bytes read, never
// a name. An answer's header is checked before an image is made for it,
// and no more is taken than a picture of the size asked for. The caps
// that count what a picture costs (PictureCaps.h) refuse in the helper
// before it decodes; what they cannot count ends at the helper's memory
// cap or deadline, and costs only the picture it was decoding.
//
// Call from a worker thread.

#include "platform/PictureCaps.h"
#include "platform/ScanStop.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Platform::Pictures {

// How the helper's work on a picture ended.
enum class End {
    answered, // `picture` holds its answer (also a refusal or no picture)
    tooLarge, // it ran out of the memory it is allowed
    tooSlow,  // it passed its deadline and was killed
    failed,   // it died or handed back no valid answer
    stopped,  // the caller stopped it
    noHelper, // the helper could not be started
};

struct Shown {
    End end = End::failed;
    Picture picture;
};

// The picture in the regular file open at `fd` (named `path`, whose
// suffix the helper takes for a hint), at most `side` pixels on a side,
// within the preview's caps.
Shown decodePreview(int fd, const QString& path, int side, const ScanStop& stop = ScanStop());

// A short reason for the user when a picture is not shown because its
// helper ended ("" for answered and stopped).
QString reasonText(End end);

// The icons in the image files `files`, `side` pixels square at most,
// within the icons' caps, all through one helper (a new one goes on after
// an icon its helper died on). For each file, its picture (a null image
// for none: refused, blank, unreadable, or the helper ended on it), or
// nothing when it was not decoded (stopped, or the batch's time was up).
QList<std::optional<QImage>> decodeIcons(const QStringList& files, int side, const ScanStop& stop = ScanStop());

// All of one decodeIcons() call takes at most this long; the icons not
// reached by then are not decoded.
inline constexpr int iconBatchBudgetMs = 10000;

// For tests: called on the calling thread before each file is read or
// handed to the helper.
void setDecodeHookForTesting(std::function<void()> hook);

} // namespace Platform::Pictures
