#pragma once
// The decoder of pictures from outside the program (application icons and
// previews). It runs only in the decoding helper, a child process held to
// an address-space cap and a deadline (sweepbarrow-decode, PictureHelper.h);
// the program asks for pictures through platform/PictureClient.h and
// never links this.
//
// A picture costs what it really holds, not what it claims: its size comes
// from its own header (also inside an .ico or .icns, whose directories
// only claim sizes), a raster picture larger than the caps is refused
// before a pixel is decoded, and it is decoded at the size shown where the
// format can. An SVG is read whole within a byte cap of its own and
// counted (platform/PictureCaps.h) before it is drawn; one that draws a
// picture or a part of a document from elsewhere, a compressed SVG and an
// XML error are refused. The caps are the quick refusal; what they cannot
// count (an arc's radius, a JPEG's scans) the helper's limits end.

#include "platform/PictureCaps.h"

#include <QByteArray>
#include <QImage>

namespace Platform::Pictures {

// The picture in `bytes` (`formatHint`: the name's suffix; the bytes
// decide when it is wrong).
Picture decodeBytes(QByteArray bytes, const QByteArray& formatHint, const Caps& caps);

// The same for the regular file open at `fd`, read from its start (it
// stays open): read whole within the caps, or, for a larger raster
// picture where the caps allow it, decoded as it is read.
Picture decodeFd(int fd, const QByteArray& formatHint, const Caps& caps);

// Whether `image` has no visible pixel (every pixel fully transparent).
bool isBlank(const QImage& image);

} // namespace Platform::Pictures
