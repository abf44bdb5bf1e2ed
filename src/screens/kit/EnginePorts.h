#pragma once
// What a file screen asks of the world outside it, as plain functions.
//
// A screen takes one FilePorts<ScanResult> (by value) whose defaults are the
// real engines and desktop services; tests replace single members with
// fakes (a scan that blocks, a move that throws or records its batch sizes
// and calling thread, a disk reading with fixed figures, a recording
// reveal). Each screen offers `static Ports enginePorts()` with its engine
// filled in:
//
//   auto ports = LargeFilesTabView::enginePorts();
//   ports.move = [&](const QStringList& paths) { seen << paths.size(); return BatchMoveResult{}; };
//   LargeFilesTabView view(context, ports);
//
// `scan` gets the screen's stop token; an engine that does not take one yet
// ignores it. `move` takes one batch of at most `maxBatch` paths and may
// throw (an engine error or any std::exception): the move flow turns that
// into failed lines. The desktop members run on the GUI thread, `scan`,
// `move` and `readDisk` on a pool thread.

#include "engines/BatchMoveResult.h"
#include "engines/EngineError.h"
#include "model/DiskInfo.h"
#include "platform/ScanStop.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace Sweep {

// Desktop services every screen uses; the defaults are the real ones.
struct DesktopPorts {
    // The disk capacity now (read after a move, on a pool thread).
    std::function<DiskInfo()> readDisk = defaultReadDisk();
    // Reveal in the file manager / put the path on the clipboard.
    std::function<void(const QString&)> reveal = defaultReveal();
    std::function<void(const QString&)> copy = defaultCopy();
    // Open the Full Disk Access settings.
    std::function<void()> openSettings = defaultOpenSettings();
    // Show a file in the shared preview panel (no URL: order it out).
    std::function<void(const std::optional<QUrl>&)> preview = defaultPreview();

    static std::function<DiskInfo()> defaultReadDisk();
    static std::function<void(const QString&)> defaultReveal();
    static std::function<void(const QString&)> defaultCopy();
    static std::function<void()> defaultOpenSettings();
    static std::function<void(const std::optional<QUrl>&)> defaultPreview();
};

// ScanArgs: what the screen passes to its scan besides the stop token
// (the large files screen its minimum size, most screens nothing).
template <typename ScanResult, typename... ScanArgs>
struct FilePorts {
    std::function<ScanResult(ScanArgs..., const Platform::ScanStop&)> scan{};
    std::function<BatchMoveResult(const QStringList&)> move{};
    int maxBatch = 10;
    DesktopPorts desktop;
};

} // namespace Sweep
