/*
 * Builds the RowCells that the file screens' rows share, with the theme's fonts and colours. Each
 * call makes a fresh plain value for a row to paint. In the two action cells, the order of the
 * RowAction list gives each button its action index.
 */
#include "screens/kit/RowParts.h"

#include "app/components/Theme.h"
#include "model/NumberText.h"
#include "platform/PathBytes.h"
#include "platform/PlaceTexts.h"

#include <QTextDocument>

namespace Sweep::RowParts {

RowCell nameCell(const QString& name, const QString& display, bool badge, const QString& badgeTooltip,
                 const QFont& displayFont)
{
    RowCell cell;
    // Name and display path both pass through shownPath, so a byte that is not text shows in
    // readable form and the cell stays one line.
    cell.text = Platform::shownPath(name);
    cell.font = ThemeFont::system(13, QFont::Medium);
    cell.color = ThemeColors::ink();
    cell.elide = Qt::ElideRight;
    cell.sub = Platform::shownPath(display);
    cell.subFont = displayFont;
    cell.subColor = ThemeColors::ink2();
    cell.subElide = Qt::ElideMiddle;
    // Without a badge the badge fields stay empty.
    if (badge) {
        cell.badgeSymbol = QStringLiteral("checkmark.seal.fill");
        cell.badgeColor = ThemeColors::systemGreen();
        cell.badgeTooltip = badgeTooltip;
    }
    return cell;
}

RowCell sizeCell(qint64 size)
{
    return textCell(NumberText::humanSize(size), ThemeFont::system(12, QFont::Medium), ThemeColors::ink());
}

RowCell textCell(const QString& text, const QFont& font, const QColor& color)
{
    RowCell cell;
    cell.text = text;
    cell.font = font;
    cell.color = color;
    return cell;
}

namespace {

// The reveal action's tooltip. Rows are drawn from cells built afresh on
// every paint: the fixed wording is placed once.
const QString& revealTooltip()
{
    // A function-local static, so placeText runs once, on the first call; C++ makes that first
    // initialisation thread-safe. previewTooltip works the same way.
    static const QString text = Platform::placeText(QStringLiteral("在 Finder 中打开"));
    return text;
}

} // namespace

QString previewTooltip()
{
    static const QString text = Platform::placeText(QStringLiteral("QuickLook 大图预览（图片/视频/PDF/文档）"));
    return text;
}

RowCell fileActions()
{
    RowCell cell;
    cell.font = ThemeFont::system(11);
    // The order must match FileAction: reveal 0, copy 1, preview 2.
    cell.actions = {
        RowAction{.symbol = QStringLiteral("folder"), .tooltip = revealTooltip(), .name = QStringLiteral("reveal")},
        RowAction{.symbol = QStringLiteral("doc.on.doc"), .tooltip = QStringLiteral("复制路径"), .name = QStringLiteral("copy")},
        RowAction{.symbol = QStringLiteral("eye"), .tooltip = previewTooltip(), .name = QStringLiteral("preview")},
    };
    return cell;
}

RowCell linkActions()
{
    RowCell cell;
    cell.font = ThemeFont::system(11);
    // The same indices as the first two FileAction values; there is no preview button.
    cell.actions = {
        RowAction{.text = QStringLiteral("打开"), .tooltip = revealTooltip(), .name = QStringLiteral("reveal")},
        RowAction{.text = QStringLiteral("复制路径"), .tooltip = QStringLiteral("复制路径"), .name = QStringLiteral("copy")},
    };
    return cell;
}

QString plainTooltip(const QString& text)
{
    // mightBeRichText is Qt's guess at markup. When it says yes, the text becomes escaped HTML
    // with normal white space, so the tooltip shows the characters as written. Otherwise the text
    // goes back unchanged.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

} // namespace Sweep::RowParts
