#pragma once
// Removing a whole tree for good, the way the Trash empties: links are
// removed as themselves and never followed, a file system mounted
// somewhere below is never entered (a bind mount of a folder of the same
// disk included), and the depth of the tree costs no descriptors: one
// folder is held at a time, and the way back up is checked folder by
// folder against the way down. Each folder is listed once, so the work
// grows with the entries, also when many of them cannot be removed.

#include <QByteArray>

#include <cerrno>

namespace Platform {

struct TreeRemoval {
    int firstError = 0;  // the first error number the system gave; 0 when none
    bool metMount = false; // a mounted file system was met and left alone
    // A folder on the way was exchanged for another while it was removed
    // (its name, or the way back up, no longer led to the folder entered).
    bool replaced = false;
    // A folder that was emptied had new content when it was to go.
    bool refilled = false;
    qint64 kept = 0;     // entries below that could not be removed
    qint64 listings = 0; // folders listed along the way
    qint64 entriesRead = 0; // entries those listings gave ("." and ".." aside)
    bool removed() const { return firstError == 0 && !metMount && !replaced && !refilled && kept == 0; }
};

// Whether a failed rmdir of a folder the removal had emptied says that
// something new came into it meanwhile.
inline bool saysRefilled(int code)
{
    return code == ENOTEMPTY || code == EEXIST;
}

// Removes the entry `name` of the open folder parentFd and, when it is a
// folder, everything below it that lies on the folder's own mount.
TreeRemoval removeTreeAt(int parentFd, const QByteArray& name);

// Removes everything below the open folder folderFd that lies on the
// folder's own mount, the folder itself staying (the caller removes it,
// once it has made sure its name still leads to it). The descriptor stays
// open. A folder removed this way is the one the caller holds, whatever
// its name leads to meanwhile.
TreeRemoval removeContentsOf(int folderFd);

} // namespace Platform
