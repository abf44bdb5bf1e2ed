#pragma once
// How the update document's values are read: a number counts only with a
// whole value within 64 bits (a string of digits or a boolean does not).

#include <QJsonValue>
#include <QString>
#include <optional>

namespace UpdateManager::UpdateJson {

inline std::optional<qint64> integralNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger() answers its default for anything that is not a whole
    // number in range; two different defaults tell that case apart.
    const qint64 a = value.toInteger(0);
    const qint64 b = value.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}

inline QString stringOrEmpty(const QJsonValue& value)
{
    return value.isString() ? value.toString() : QString();
}

// A string that is present and not empty.
inline std::optional<QString> nonEmptyString(const QJsonValue& value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace UpdateManager::UpdateJson
