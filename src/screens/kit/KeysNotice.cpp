#include "screens/kit/KeysNotice.h"

#include "app/components/HintBanner.h"

#include <QStringList>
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
    // Each line in bold, above the banner's own text. The note names the
    // key folders and where they lead (the root folder, home or a folder
    // above it), never a name read from the disk.
    QStringList lines;
    for (const QString& line : notice.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.append(QStringLiteral("**") + line + QStringLiteral("**"));
    const QString shown = lines.isEmpty() ? ownText : lines.join(QLatin1Char('\n')) + QStringLiteral("\n") + ownText;
    if (hint->text() != shown)
        hint->setText(shown);
}

} // namespace Sweep
