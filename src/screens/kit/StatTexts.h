#pragma once
// The values of the stat cards the file screens share.

#include <QString>

namespace Sweep::StatTexts {

// "12 个"
inline QString count(qint64 n)
{
    return QStringLiteral("%1 个").arg(n);
}

// "3.2 秒", then "（2 个目录无权限）" when folders could not be read.
inline QString elapsed(double seconds, qint64 permissionErrors)
{
    QString text = QStringLiteral("%1 秒").arg(seconds, 0, 'f', 1);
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
