#pragma once
// The home screen's entry cards without any widget: the default cards, the
// description line of each mode, and the stored card order under the
// user-defaults key "homeEntriesOrder".

#include "app/ScanMode.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Sweep {

namespace HomeEntries {

inline constexpr const char* orderKey = "homeEntriesOrder";

// largeFiles, installers, downloads, deepClean, trash (no one-click card).
const QList<ScanMode>& defaultEntries();

// The one-line description of a card.
QString description(ScanMode mode);

// The cards to show for a stored order: the defaults when nothing is
// stored or the stored value is not a list of texts; otherwise the one-click
// card first, then the stored modes in their stored order (unknown titles
// dropped), then the default modes the stored order lacked.
QList<ScanMode> orderFrom(const std::optional<QStringList>& stored);

// The cards to show from the settings as kept (GUI thread: the file is
// read on a worker): the defaults until the settings are read (the read is
// then started; Platform::UserDefaults::keptNotifier() tells when it is
// in).
QList<ScanMode> loadOrder();
// Whether loadOrder() gives the stored order (the settings are read).
bool orderKnown();

// Stores the titles of the list, in order, under the key (replacing it):
// kept at once, written on the settings writer.
void persist(const QList<ScanMode>& entries);

// The list with the card at index swapped with its neighbour above / below;
// nothing when the card has no such neighbour (or the index is out of range).
std::optional<QList<ScanMode>> movedUp(const QList<ScanMode>& entries, int index);
std::optional<QList<ScanMode>> movedDown(const QList<ScanMode>& entries, int index);

} // namespace HomeEntries

} // namespace Sweep
