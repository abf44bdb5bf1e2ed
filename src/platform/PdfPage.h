#pragma once
// The first page of a PDF, rendered in the decoding helper
// (DecodeHelper.h): it reads the PDF from the open file it is handed,
// under an address-space limit, and hands back the page as raw pixels over
// a pipe. It is killed (SIGKILL, then reaped) at its deadline, and at once
// when the caller's stop token is stopped (the preview is left, the
// program quits), so nobody waits on a PDF. A child that ends any other
// way than with a page hands back nothing that is shown. What comes back
// is bounded: no more is taken than a page of at most `maxSide` pixels on
// a side, and its header is checked before an image is made for it.
//
// Call from a worker thread.

#include "platform/ScanStop.h"

#include <QImage>
#include <QString>

namespace Platform::PdfPage {

// The most pixels on a side of a page handed back, the child's address
// space beyond what it holds once started, and its deadline.
inline constexpr int maxSide = 1200;
inline constexpr qint64 memoryLimit = 1024LL * 1024 * 1024;
inline constexpr int deadlineMs = 5000;

enum class End {
    page,       // the page is in `image`
    damaged,    // the reader could not load it as a PDF, or it has no page to show
    encrypted,  // it needs a password
    tooLarge,   // the child ran out of the memory it is allowed
    tooSlow,    // the child passed its deadline and was killed
    failed,     // the child died or handed back no valid page
    stopped,    // the caller stopped it
    noHelper,   // the helper could not be started
};

struct Rendered {
    End end = End::failed;
    QImage image;  // RGB32, on white
    int pages = 0; // the document's page count
};

// Renders the first page of the PDF open at `fd` (a regular file; read
// from its start by the child, which gets a copy of the descriptor and
// nothing else of the caller).
Rendered renderFirstPage(int fd, const ScanStop& stop = ScanStop());

// A short reason for the user when a page is not shown ("" for page and
// stopped).
QString reasonText(End end);

} // namespace Platform::PdfPage
