#pragma once
// The top of the application screens: the hint, the section title with its
// rescan button, and the action row with its refresh button and legend.
// Also the first two cells of their application rows. Each screen keeps
// its own texts and main button.

#include "screens/kit/RowCells.h"

#include <QString>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace Sweep::TabParts {

// The screen's hint banner (object name "hint").
QWidget* hint(const QString& text, QWidget* parent);

// The section title in the screens' heading font.
QLabel* title(const QString& text, QWidget* parent);

// The title, a stretch and " 重新扫描" (object name "rescanButton").
QHBoxLayout* titleRow(const QString& text, std::function<void()> onRescan, QWidget* parent);

// `main`, " 刷新" (object name "refreshButton"), a stretch and the legend.
QHBoxLayout* actionRow(QPushButton* main, std::function<void()> onRefresh, const QString& legend, QWidget* parent);

// The application's icon tile (its first letter when it has no icon).
RowCell iconCell(const std::optional<QString>& icon, const QString& name);
// The side of that icon's tile.
inline constexpr int iconSize = 26;

// Name above bundle identifier ("—" when it has none); a protected
// application wears a lock badge explaining `protectedHelp`.
RowCell nameCell(const QString& name, const std::optional<QString>& bundleIdentifier, bool isProtected,
                 const QString& protectedHelp);

} // namespace Sweep::TabParts
