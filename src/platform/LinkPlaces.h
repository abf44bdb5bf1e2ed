#pragma once
// Where links lead, read as the kernel follows them, and the links a
// folder holds. Used by the protected places (ProtectedPlacesResolve.h).

#include <QString>
#include <QStringList>

namespace Platform {

// Where an absolute path leads: its real place when it resolves whole;
// otherwise the path is walked one component at a time from "/", each link
// followed where it is met (so a ".." after a link climbs from where that
// link led, as the kernel does) and a name that cannot be looked at (a
// folder on the way at mode 000, a place not made yet) taken as written.
// Empty for a path that is not absolute or a loop: at most 256 links are
// followed. The answer may name a place that does not exist.
QString placeLeadsTo(const QString& path);

// How far linkPlacesBelow reads.
struct LinkReadBounds {
    int depth = 8;        // folder levels below the folder itself
    int entries = 1024;   // folders and links looked at, in all
    int names = 100000;   // names read, in all (a plain file costs no more)
};

// The real place (placeLeadsTo) of every link found in the folder and the
// folders below it, by their bytes, within the bounds; a link that leads
// to a folder is read in turn, as that folder really lies, each folder
// once. A folder that cannot be listed is skipped. `cutShort`, when given,
// is set when the bounds left a folder (or part of one) unread: a link
// there may lead anywhere.
QStringList linkPlacesBelow(const QString& folder, const LinkReadBounds& bounds = {}, bool* cutShort = nullptr);

} // namespace Platform
