#pragma once
// Cells the file screens' rows have in common, in the house look:
//
//   nameCell:   name (system 13 medium, one line) with an optional green
//               "checkmark.seal.fill" badge and its tooltip, above the
//               display path (monospaced 11, secondary, cut in the middle);
//   sizeCell:   NumberText::humanSize (system 12 medium);
//   textCell:   any one-line text (system 12 or as given, secondary);
//   fileActions: the three small buttons "folder" (在 Finder 中打开),
//               "doc.on.doc" (复制路径) and "eye" (the preview tooltip),
//               emitted as actions 0, 1, 2 of the row.
//
// All texts are plain text.

#include "screens/kit/RowCells.h"

namespace Sweep::RowParts {

enum FileAction { reveal = 0, copy = 1, preview = 2 };

RowCell nameCell(const QString& name, const QString& display, bool badge, const QString& badgeTooltip,
                 const QFont& displayFont);
RowCell sizeCell(qint64 size);
RowCell textCell(const QString& text, const QFont& font, const QColor& color);
RowCell fileActions();
// Two link-style text buttons "打开" and "复制路径" (system 11), actions 0 and 1.
RowCell linkActions();

// The tooltip of the preview button.
QString previewTooltip();

// A tooltip that shows `text` as it stands: Qt takes a tooltip that looks
// like markup ("<b>", "&amp;") for rich text, so such a text is escaped.
QString plainTooltip(const QString& text);

} // namespace Sweep::RowParts
