#pragma once
// The autostart engine's road on a freedesktop desktop
// (Platform::autostartStyle()): the platform's autostart entries and
// systemd units as autostart items, and their disabling and removal.
//
// User agents are the entries of ~/.config/autostart and the user's
// enabled systemd units; system agents the entries of /etc/xdg/autostart;
// system daemons the units enabled in /etc/systemd/system. Disabling an
// entry writes Hidden=true into it, disabling a unit runs systemctl --user
// disable --now (its exit status checked); removing moves the file to the
// Trash, a unit disabled first. Only files of the user's own folders are
// ever written or moved, judged from the item's path again.

#include "model/SweepRecords.h"

#include <QList>

namespace AutostartDesktop {

bool isInUse();

// User entries, then user units, then system entries and system units.
QList<AutostartItem> items();

// For user agents only; the caller refuses system items and login items.
AutostartActionResult disable(const AutostartItem& item);
AutostartActionResult remove(const AutostartItem& item);

} // namespace AutostartDesktop
