#pragma once
// What starts by itself when the user logs in or the machine boots: the
// user's login items (asked of System Events through osascript) and the
// launchd property lists of ~/Library/LaunchAgents, /Library/LaunchAgents
// and /Library/LaunchDaemons. Only login items and the user's own launch
// agents can be disabled or removed; system items are listed but refused.
//
// On a freedesktop desktop (Platform::autostartStyle()) the same four
// sources are: no login items (their read succeeds with none); user agents
// = ~/.config/autostart entries and the user's enabled systemd units;
// system agents = /etc/xdg/autostart entries; system daemons = units
// enabled in /etc/systemd/system. Disabling an autostart entry writes
// Hidden=true into it, disabling a unit runs systemctl --user disable
// --now; removing moves the file to the Trash (a unit is disabled first).
// That road lives in AutostartDesktop.
//
// Every launchd and osascript command goes through AutostartRunner (temporary output files, a
// time-out, terminate then kill). The one piece of state kept between
// calls is the moment the login-item query last timed out: for 120 s after
// it, scans report the login items as unreadable without asking again.

#include "model/SweepRecords.h"
#include "platform/TrashMove.h"

#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace AutostartScanner {

// osascript runs (listing and removing login items).
inline constexpr double loginTimeoutSec = 4.0;
// Every launchctl run.
inline constexpr double launchctlTimeoutSec = 10.0;
// How long a timed-out login-item query suppresses the next ones.
inline constexpr double loginBackoffSec = 120.0;

// Login items first, then the user's agents, the system's agents and the
// system's daemons; within a source by name (runs of digits by value).
// Never throws; blocks for up to 4 s (login items) plus 10 s (launchctl).
AutostartScanResult scan();

// A user agent is booted out and disabled in the user's launchd domain; its
// property list stays. Login items and system items are refused. Success
// only when "launchctl disable" ran and exited 0.
AutostartActionResult disable(const AutostartItem& item);

// A login item is deleted through System Events (its name is handed to the
// script as an argument); a user agent is booted out and its property list
// moved to the Trash. System items are refused.
AutostartActionResult remove(const AutostartItem& item);

// What a removal of the item is held to: the entry and the user folder it
// lay in when the scan listed it (nothing for an item no scan made).
AsListed asListed(const AutostartItem& item);

// Why disabling or removing the item may not go on: the user folder it lay
// in (`folder`) or the entry itself is no longer what the scan listed; the
// text ends in `undone` (Platform::DesktopAutostart::notDisabled or
// notRemoved) and the path. Empty when it is, when it is gone (the action
// reports that), or when no scan listed it. The one check of both roads,
// made right before anything runs.
QString changedSinceListed(const AutostartItem& item, const QString& folder, const QString& undone);

// Whether the folder the entry at path really lies in may be acted in
// (placeIsSafe on the folder its path names). The real place is judged in
// its home form.
bool entryFolderIsSafe(const QString& path);

// The one place rule of both roads, on the path and on the item held: an
// entry `name` whose folder really lies at `realFolder` (home form) may be
// acted on when that is the user folder `folder` (or lies below it), or
// when neither that place nor the entry in it is protected (a user folder
// linked to ~/.ssh leads elsewhere).
bool placeIsSafe(const QString& realFolder, const QString& name, const QString& folder);

// The same for an item held by the move from `folder`.
bool heldPlaceIsSafe(const Platform::HeldItem& held, const QString& folder);

// Moves the listed item's file into the Trash from its user folder `root`
// on the engines' one road: held to what the scan listed and to `check` of
// the entry it holds; a path whose folder leads out of root is named after
// `outsidePrefix`. Empty when it moved, else "移入回收站失败：" and why.
QString moveListedToTrash(const AutostartItem& item, const QString& root,
                          const std::function<QString(const Platform::HeldItem& held)>& check,
                          const QString& outsidePrefix);

// "Finder order" of two names: case-insensitive, runs of digits compared by
// value ("item 2" before "item 10"). Negative, 0 or positive.
int standardCompare(const QString& a, const QString& b);

// Test hooks for the login-item back-off: how many seconds ago the last
// time-out happened (nothing when there is none), and setting that age.
std::optional<double> loginTimeoutAgeForTesting();
void setLoginTimeoutAgeForTesting(std::optional<double> secondsAgo);

} // namespace AutostartScanner
