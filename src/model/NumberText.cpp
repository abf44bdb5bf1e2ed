#include "model/NumberText.h"

namespace NumberText {

QString humanSize(qint64 bytes)
{
    if (bytes < 1)
        return QStringLiteral("0 B");
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    constexpr int lastUnit = 4;
    double value = double(bytes);
    int unit = 0;
    if (value >= 1024.0) {
        value *= 1.0 / 1024.0;
        unit = 1;
        while (value >= 1024.0 && unit < lastUnit) {
            value *= 1.0 / 1024.0;
            ++unit;
        }
    }
    const int decimals = value < 100.0 ? 2 : 1;
    return fixed(value, decimals) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

} // namespace NumberText
