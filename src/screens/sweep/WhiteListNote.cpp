#include "screens/sweep/WhiteListNote.h"

#include "app/components/Theme.h"

namespace Sweep {

WhiteListNote::WhiteListNote(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("whiteListNote"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFont(ThemeFont::system(12, QFont::Medium));
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 8px; padding: 8px 12px; }")
                      .arg(ThemeColors::danger().name(), ThemeColors::withOpacity(ThemeColors::danger(), 0.06).name(QColor::HexArgb),
                           ThemeColors::withOpacity(ThemeColors::danger(), 0.3).name(QColor::HexArgb)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    hide();
}

void WhiteListNote::setTrouble(const QString& trouble)
{
    setText(trouble);
    setAccessibleName(trouble);
    setVisible(!trouble.isEmpty());
}

} // namespace Sweep
