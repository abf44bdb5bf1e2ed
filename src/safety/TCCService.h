#pragma once
// The link to the system's Full Disk Access settings.

#include <QString>

namespace TCCService {

inline const QString settingsLink =
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles");

// Asks the desktop to open the settings link; the answer is ignored.
void openSettings();

} // namespace TCCService
