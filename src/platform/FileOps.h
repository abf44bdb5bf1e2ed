#pragma once
// Small file operations the engines need beyond what Qt offers.

#include <QByteArray>

namespace Platform {

// Renames from to to, never replacing an item already at to: on success
// true; otherwise false with errno set (EEXIST when to is taken). Uses the
// system's no-replace rename where the file system offers one, else a
// test followed by a plain rename.
bool renameNoReplace(const QByteArray& from, const QByteArray& to);

} // namespace Platform
