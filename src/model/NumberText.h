#pragma once
// Fixed-decimal number texts as printf's "%.Nf" writes them in the C
// locale: the exact binary value rounded, a tie going to the even digit
// (1.125 gives "1.12"). Never depends on the locale; safe from any thread.

#include <QString>

#include <charconv>

namespace NumberText {

inline QString fixed(double value, int decimals)
{
    // Room for the largest double written out in full.
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (written.ec != std::errc())
        return QString::number(value, 'f', decimals);
    return QString::fromLatin1(buffer, int(written.ptr - buffer));
}

} // namespace NumberText
