#pragma once
// What the decoding helper hands back for a PDF's first page on its output: this header, then
// width × height pixels of 32 bits (0xffRRGGBB), row after row; and how it
// ends.

#include <QtGlobal>

namespace Platform::PdfPage::Wire {

inline constexpr char magic[4] = {'S', 'W', 'P', 'G'};

struct Header {
    char magic[4];
    quint32 width;
    quint32 height;
    quint32 pages;
};
static_assert(sizeof(Header) == 16);

// Exit statuses besides 0 (a page handed back).
inline constexpr int exitDamaged = 2;     // no PDF the reader takes, or no page
inline constexpr int exitEncrypted = 3;   // a PDF that needs a password
inline constexpr int exitOutOfMemory = 4; // an allocation failed at the limit
inline constexpr int exitFailed = 5;      // anything else

} // namespace Platform::PdfPage::Wire
