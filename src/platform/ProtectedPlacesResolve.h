#pragma once
// The protected places of this system resolved on disk: every link on
// their way read once, for a scan or for a batch of moves, into one value
// (model/ProtectedPlaceRecords.h) that everything judging a place asks,
// the checked move into the Trash included.

#include "model/ProtectedPlaceRecords.h"

#include <QString>
#include <QStringList>

namespace Platform {

// The protected folders of home (with alsoFolders), the key folders and
// the real place of every link found in one, the user folders, the home
// folder and the Trash folders, each as written and where it really leads,
// and the fixed rules as they stand.
ResolvedPlaces resolveProtectedPlaces(const QStringList& alsoFolders = {});

// The place (absolute, standardised; a real place written under the home
// folder) is, or holds, a protected folder as written or where it really
// lies, a user folder, the home folder or the Trash, or it lies in a key
// place: moving it would take that folder, or a key, along. A place that
// is not absolute holds everything.
bool holdsProtectedPlace(const QString& place, const ResolvedPlaces& resolved);
// The place lies in a key place (or is one).
bool liesInKeyPlace(const QString& place, const ResolvedPlaces& resolved);
// The path, as written, lies strictly inside a key folder as written
// (~/.ssh/id_rsa): a key named by its own name, not reached another way.
bool liesInKeyFolderAsWritten(const QString& path, const ResolvedPlaces& resolved);
// A real path written under the home folder as the system reports it, when
// it lies in the real home folder; otherwise as it is.
QString homeFormIn(const QString& realPath, const ResolvedPlaces& resolved);

} // namespace Platform
