#pragma once
// A scan's note that a key folder leads to the root folder or to home
// (nothing was offered), said first in the screen's hint banner.

class QString;
class QWidget;

namespace Sweep {

// The hint banner (object name "hint") of the screen that holds `pane`
// says `notice` above its own text; an empty notice gives it back its own
// text alone.
void showKeysNotice(QWidget* pane, const QString& notice);

} // namespace Sweep
