#pragma once
// What the shared process helpers need from the system-specific half
// (ProcessesLinux.cpp or ProcessesMac.cpp). Internal to the platform layer.

namespace Platform {

// A pipe whose two ends are closed on exec; false when none could be made.
bool openToolPipe(int fds[2]);

} // namespace Platform
