#pragma once
// The decoding helper's picture work (the helper's main is in
// PdfPageHelper.cpp): the preview's picture, from the file open on its
// input, and a screen's icons, from the requests on its input, decoded
// through the one picture decoder and written to its output as
// PictureWire.h says. Runs only in the helper.

#include <cstddef>

namespace Platform::PictureHelper {

enum class Kind { none, pdfPage, picture, icons };

struct Mode {
    Kind kind = Kind::none;
    char hint[17] = {};  // picture: the name's suffix
    int side = 0;        // picture, icons: the most pixels on a side
};

// The mode the helper's arguments ask for: "--first-page",
// "--picture HINT SIDE" or "--icons SIDE"; none for anything else.
Mode modeOf(int argc, char** argv);

// Does what `mode` asks (a PDF's page through `renderPage`) on a thread
// of Qt's pool; the helper's exit status. Called on the main thread once
// the helper has limited itself.
int runAll(const Mode& mode, int (*renderPage)());

// Writes exactly `size` bytes to the output, retrying where interrupted;
// false when it cannot (the reader gone).
bool writeAll(const char* data, size_t size);

// An icon that takes longer than this ends the helper (the next helper
// goes on after it).
inline constexpr int iconDeadlineMs = 500;

} // namespace Platform::PictureHelper
