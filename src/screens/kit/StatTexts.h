#pragma once
// The values of the stat cards the file screens share.

#include <QString>

#include <cstdio>

namespace Sweep::StatTexts {

// "12 个"
inline QString count(qint64 n)
{
    return QStringLiteral("%1 个").arg(n);
}

// "3.2 秒" (printf's "%.1f", so 1.25 gives 1.2), then "（2 个目录无权限）"
// when folders could not be read.
inline QString elapsed(double seconds, qint64 permissionErrors)
{
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.1f", seconds);
    // The decimal mark is a point whatever the process locale says.
    QString text = QString::fromLatin1(digits).replace(QLatin1Char(','), QLatin1Char('.')) + QStringLiteral(" 秒");
    if (permissionErrors >= 1)
        text += QStringLiteral("（%1 个目录无权限）").arg(permissionErrors);
    return text;
}

// The value shown before the first result.
inline QString none()
{
    return QStringLiteral("—");
}

} // namespace Sweep::StatTexts
