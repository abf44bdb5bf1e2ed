#pragma once
// Number texts the screens and the report show: fixed decimals as
// printf's "%.Nf" writes them in the C locale (the exact binary value
// rounded, a tie going to the even digit: 1.125 gives "1.12"), and byte
// counts. Never depend on the locale; safe from any thread.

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

// A byte count: "0 B" below 1; otherwise B, KB, MB, GB, TB (steps of
// 1024, TB the last) with two decimals below 100 and one from 100 on:
// "1.50 KB", "150.0 MB".
QString humanSize(qint64 bytes);

} // namespace NumberText
