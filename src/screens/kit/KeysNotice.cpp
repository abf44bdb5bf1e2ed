#include "screens/kit/KeysNotice.h"

#include "app/components/HintBanner.h"

#include <QVariant>
#include <QWidget>

namespace Sweep {

void showKeysNotice(QWidget* pane, const QString& notice)
{
    // The nearest banner: the pane's own, or its screen's (a pane of a
    // screen with a picker shares the screen's banner).
    HintBanner* hint = nullptr;
    for (QWidget* at = pane; at && !hint; at = at->parentWidget())
        hint = at->findChild<HintBanner*>(QStringLiteral("hint"));
    if (!hint)
        return;
    const char* own = "sweepOwnText";
    if (!hint->property(own).isValid())
        hint->setProperty(own, hint->text());
    const QString ownText = hint->property(own).toString();
    const QString shown = notice.isEmpty() ? ownText : notice + QStringLiteral("\n") + ownText;
    if (hint->text() != shown)
        hint->setText(shown);
}

} // namespace Sweep
