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
#include "model/IdentityRecords.h"
#include "platform/ScanStop.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <type_traits>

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

// A move port: one batch of paths, held to what the scan listed (the
// engines refuse an entry or a folder that is not as listed). A function
// of the paths alone, such as a test's fake, is taken too; it never sees
// the expectation.
template <typename Result>
class ListedMove {
public:
    ListedMove() = default;
    ListedMove(std::nullptr_t) {} // NOLINT: implicit on purpose
    template <typename F>
        requires std::is_invocable_r_v<Result, F&, const QStringList&, const AsListed&>
    ListedMove(F f) : m_fn(std::move(f)) // NOLINT: implicit on purpose
    {
    }
    template <typename F>
        requires(!std::is_invocable_v<F&, const QStringList&, const AsListed&>
                 && std::is_invocable_r_v<Result, F&, const QStringList&>)
    ListedMove(F f) // NOLINT: implicit on purpose
        : m_fn([f = std::move(f)](const QStringList& paths, const AsListed&) mutable { return f(paths); })
    {
    }

    Result operator()(const QStringList& paths, const AsListed& listed = {}) const { return m_fn(paths, listed); }
    explicit operator bool() const { return bool(m_fn); }

private:
    std::function<Result(const QStringList&, const AsListed&)> m_fn;
};

// ScanArgs: what the screen passes to its scan besides the stop token
// (the large files screen its minimum size, most screens nothing).
template <typename ScanResult, typename... ScanArgs>
struct FilePorts {
    std::function<ScanResult(ScanArgs..., const Platform::ScanStop&)> scan{};
    ListedMove<BatchMoveResult> move{};
    int maxBatch = 10;
    DesktopPorts desktop;
};

} // namespace Sweep
