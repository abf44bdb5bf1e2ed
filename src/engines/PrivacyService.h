#pragma once
// The privacy check: the home folder against a fixed catalogue of risks
// (data of local AI tools, plain-text keys and credentials, the user's and
// the system's launch agents, loose permissions of credential folders, a
// Git repository in the home folder itself), and the move of chosen
// findings into the user's Trash folder.

#include "model/SweepRecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace PrivacyService {

struct MoveFailure {
    QString path;     // as passed
    QString reason;
};

struct MoveResult {
    int ok = 0;
    int fail = 0;
    QList<MoveFailure> failures;   // in input order
};

// Findings ordered by level, high first; check order within a level. Only
// existence, folder listings and permissions are read, never contents.
// Never throws.
PrivacyScanResult scan();

// Moves each path into the Trash folder under its own name, or under
// "stem N.ext" (N = 1, 2, ...) when that name is taken; an entry already in
// the Trash is never replaced. Only paths that a scan made at this call
// reports as cleanable are moved. On Linux the item's .trashinfo is written
// so that the desktop can restore it. Any number of paths; never throws.
// With listed in force, only entries listed there, in the home folder the
// scan looked at, are moved.
MoveResult moveToTrash(const QStringList& paths, const AsListed& listed = {});

} // namespace PrivacyService
