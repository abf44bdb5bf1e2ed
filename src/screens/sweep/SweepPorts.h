#pragma once
// What the one-click, deep clean and privacy screens ask of the world
// outside them, as plain functions whose defaults are the real engines.
// Tests replace single members with fakes.
//
// Threads: the scans, the one-click actions and the privacy move run on
// pool threads; the whitelist ports are called on the GUI thread and use
// the settings as kept (read and written on workers).

#include "engines/EngineError.h"
#include "engines/PrivacyService.h"
#include "model/SweepRecords.h"
#include "platform/ScanStop.h"
#include "screens/kit/EnginePorts.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace Sweep {

struct OneClickPorts {
    // Receives (fraction, stage) from any thread.
    using Progress = std::function<void(double, OneClickStage)>;

    // The three-stage scan; blocks its pool thread until the result is in.
    std::function<OneClickScanResult(Progress, const Platform::ScanStop&)> scan = defaultScan();
    // One batch of at most maxBatch cache paths, held to what the scan
    // listed; may throw.
    ListedMove<BatchMoveResult> cleanCaches = defaultCleanCaches();
    int maxBatch = 10;
    // Ends all the ticked processes as the scan listed them in one call
    // (the engine reads the session once for all of them), true for each
    // one a signal was sent to.
    std::function<QList<bool>(const QList<ProcessPortItem>&)> endProcesses = defaultEndProcesses();
    // Where set (a test's fake), ends one process in place of endProcesses.
    std::function<bool(const ProcessPortItem&)> endProcess{};
    std::function<AutostartActionResult(const AutostartItem&)> disableAutostart = defaultDisable();
    std::function<AutostartActionResult(const AutostartItem&)> removeAutostart = defaultRemove();

    static std::function<OneClickScanResult(Progress, const Platform::ScanStop&)> defaultScan();
    static ListedMove<BatchMoveResult> defaultCleanCaches();
    static std::function<QList<bool>(const QList<ProcessPortItem>&)> defaultEndProcesses();
    static std::function<AutostartActionResult(const AutostartItem&)> defaultDisable();
    static std::function<AutostartActionResult(const AutostartItem&)> defaultRemove();
};

// The user's whitelist (GUI thread).
struct WhiteListPorts {
    // The entries; nothing while the settings are being read (the pane
    // then says so, and asks again when Platform::UserDefaults::
    // keptNotifier() tells).
    std::function<std::optional<QStringList>()> list = defaultList();
    std::function<void(const QString&)> add = defaultAdd();
    std::function<void(const QString&)> remove = defaultRemove();
    // The sentence to show when the whitelist cannot be read; nothing when
    // it can (or when this is not set).
    std::function<std::optional<QString>()> trouble = defaultTrouble();

    static std::function<std::optional<QStringList>()> defaultList();
    static std::function<std::optional<QString>()> defaultTrouble();
    static std::function<void(const QString&)> defaultAdd();
    static std::function<void(const QString&)> defaultRemove();
};

struct PrivacyPorts {
    std::function<PrivacyScanResult(const Platform::ScanStop&)> scan = defaultScan();
    // All paths in one call, on a pool thread as the mode's action, held to
    // what the scan listed.
    ListedMove<PrivacyService::MoveResult> move = defaultMove();
    DesktopPorts desktop{};

    static std::function<PrivacyScanResult(const Platform::ScanStop&)> defaultScan();
    static ListedMove<PrivacyService::MoveResult> defaultMove();
};

} // namespace Sweep
