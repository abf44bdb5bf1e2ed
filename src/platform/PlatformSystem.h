#pragma once
// What Platform.cpp needs from the system-specific half (PlatformLinux.cpp
// or PlatformMac.cpp). Internal to the platform layer.

#include <QString>

namespace Platform {

// The running executable as the system reports it; empty when unknown.
// The engines ask for it from their worker threads, so it is not taken
// from QCoreApplication, whose cached copy is filled in without a lock.
QString readRunningExecutable();
// The application bundle that holds the executable; the executable itself
// where there is none.
QString bundleOfExecutable(const QString& executable);
QString lsofPath();

} // namespace Platform
