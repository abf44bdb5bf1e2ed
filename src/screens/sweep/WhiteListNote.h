#pragma once
// The note the panes that lean on the whitelist (caches, leftovers, the
// one-click cache stage) show above their rows when the whitelist could
// not be read: which file, why, and that nothing was ticked for the user.
// While it shows, a pane ticks nothing on its own (no select-all, no
// ticking of suspects); the user may still tick rows one by one.

#include <QLabel>

namespace Sweep {

class WhiteListNote : public QLabel {
    Q_OBJECT
public:
    explicit WhiteListNote(QWidget* parent = nullptr);

    // The scan's sentence (CacheScanResult::whitelistTrouble); hidden when
    // empty.
    void setTrouble(const QString& trouble);
    bool isRaised() const { return !text().isEmpty(); }
};

} // namespace Sweep
