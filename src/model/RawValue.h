#pragma once
// Enumerations with a text raw value. Each enumeration declares
//   QString rawValue(E)                                  (overload per type)
//   template <> std::optional<E> fromRawValue<E>(const QString&)
// fromRawValue accepts exactly the raw values (case-sensitive) and yields
// nothing for any other text, the empty one included.

#include <QList>
#include <QString>
#include <optional>

template <typename E>
std::optional<E> fromRawValue(const QString& raw);

// The cases of an enumeration in declaration order (only for the
// enumerations that offer it).
template <typename E>
QList<E> allCases();
