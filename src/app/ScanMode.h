#pragma once
// The thirteen screens of the window. The raw value of each mode is its
// Chinese title: it is the chip text, the home card title and the stored
// form of the home card order, so the titles must never change.

#include "model/RawValue.h"

#include <QList>
#include <QString>
#include <cstddef>
#include <optional>

namespace Sweep {

enum class ScanMode {
    home,
    oneClick,
    trash,
    largeFiles,
    largeFolders,
    duplicates,
    installers,
    downloads,
    runningApps,
    installedApps,
    deepClean,
    monitor,
    privacy,
};

// The Chinese title.
QString rawValue(ScanMode mode);

} // namespace Sweep

// Exact, case-sensitive match of the whole text against the titles.
template <>
std::optional<Sweep::ScanMode> fromRawValue<Sweep::ScanMode>(const QString& raw);
// Every mode in declaration order (the order of the strip).
template <>
QList<Sweep::ScanMode> allCases<Sweep::ScanMode>();

namespace Sweep {

namespace ScanModes {

// The identity of a mode: its title.
inline QString id(ScanMode mode) { return rawValue(mode); }
// The one-character glyph drawn on the home entry cards.
QString icon(ScanMode mode);

} // namespace ScanModes

// Hashing feeds the title, like the identity.
size_t qHash(ScanMode mode, size_t seed = 0) noexcept;

} // namespace Sweep
