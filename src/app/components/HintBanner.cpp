#include "app/components/HintBanner.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/components/InlineMarks.h"
#include "app/components/Theme.h"
#include "app/components/WrapLabel.h"
#include "platform/PlaceTexts.h"

namespace Sweep {

HintBanner::HintBanner(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    m_label = new WrapLabel(QString(), Qt::RichText, this);
    m_label->setOpenExternalLinks(false);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    m_label->setFont(ThemeFont::system(12));
    Theme::setTextColor(m_label, ThemeColors::secondaryLabel());
    layout->addWidget(m_label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    setText(text);
}

void HintBanner::setText(const QString& text)
{
    m_text = Platform::placeText(text);
    m_label->setText(InlineMarks::toHtml(m_text, Theme::monoFamily()));
}

void HintBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor& brand = ThemeColors::brandPrimary();
    Theme::paintRoundedBox(painter, QRectF(rect()), 8, ThemeColors::withOpacity(brand, 0.06),
                           ThemeColors::withOpacity(brand, 0.2));
}

} // namespace Sweep
