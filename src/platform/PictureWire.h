#pragma once
// What the decoding helper is handed and hands back for pictures (the
// PDF page has PdfPageWire.h).
//
// The preview's picture: the helper reads the file open on its input and
// writes one answer. A screen's icons: its input is a file of requests,
// each a Request followed by `bytes` bytes of the icon file; it answers
// each in turn, as it is decoded, and ends after the last. An answer is
// this header, then, for a picture, width × height pixels of 32 bits in
// `format` (RGB32, ARGB32 or ARGB32_Premultiplied), row after row.

#include "platform/PdfPageWire.h"

#include <QImage>
#include <QtGlobal>

namespace Platform::Pictures::Wire {

inline constexpr char answerMagic[4] = {'S', 'W', 'P', 'I'};
inline constexpr char requestMagic[4] = {'S', 'W', 'I', 'R'};

struct Answer {
    char magic[4];
    quint32 status; // Pictures::Status
    quint32 format; // QImage::Format, for a picture
    quint32 width;  // 0 but for a picture
    quint32 height;
};
static_assert(sizeof(Answer) == 20);

struct Request {
    char magic[4];
    quint32 bytes;  // the icon file's bytes that follow
    char hint[16];  // the name's suffix, NUL-padded
};
static_assert(sizeof(Request) == 24);

// The pixel formats an answer may be in.
inline bool answerFormat(quint32 format)
{
    return format == quint32(QImage::Format_RGB32) || format == quint32(QImage::Format_ARGB32)
        || format == quint32(QImage::Format_ARGB32_Premultiplied);
}

// Exit statuses besides 0 (every answer written) and those of the PDF
// page (out of memory, failed).
inline constexpr int exitOutOfMemory = PdfPage::Wire::exitOutOfMemory;
inline constexpr int exitFailed = PdfPage::Wire::exitFailed;
inline constexpr int exitTooSlow = 6; // an icon passed its own deadline

} // namespace Platform::Pictures::Wire
