#include "app/components/HintBanner.h"

#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/components/InlineMarks.h"
#include "app/components/Theme.h"
#include "app/components/WrapLabel.h"
#include "platform/PlaceTexts.h"

namespace Sweep {

namespace {

// The banner's text, laid out once per width: a rich-text label lays its
// whole document out again (twice) for every size question, and layouts
// ask many times per paint. The answers are kept until the text or the
// font changes.
class HintLabel : public WrapLabel {
public:
    explicit HintLabel(QWidget* parent) : WrapLabel(QString(), Qt::RichText, parent) {}

    void setHintText(const QString& html)
    {
        forget();
        setText(html);
    }

    int heightForWidth(int width) const override
    {
        const auto kept = m_heights.constFind(width);
        if (kept != m_heights.constEnd())
            return *kept;
        if (m_heights.size() >= 16)
            m_heights.clear();
        const int height = WrapLabel::heightForWidth(width);
        m_heights.insert(width, height);
        return height;
    }

    QSize sizeHint() const override
    {
        if (!m_natural.isValid())
            m_natural = QLabel::sizeHint();
        return QSize(m_natural.width(), heightForWidth(width() > 1 ? width() : m_natural.width()));
    }

    QSize minimumSizeHint() const override
    {
        if (!m_minimum.isValid())
            m_minimum = WrapLabel::minimumSizeHint();
        return m_minimum;
    }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            forget();
        WrapLabel::changeEvent(event);
    }

private:
    void forget()
    {
        m_heights.clear();
        m_natural = QSize();
        m_minimum = QSize();
    }

    mutable QHash<int, int> m_heights;
    mutable QSize m_natural;
    mutable QSize m_minimum;
};

} // namespace

HintBanner::HintBanner(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    m_label = new HintLabel(this);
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
    static_cast<HintLabel*>(m_label)->setHintText(InlineMarks::toHtml(m_text, Theme::monoFamily()));
    updateGeometry();
}

void HintBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor& brand = ThemeColors::brandPrimary();
    Theme::paintRoundedBox(painter, QRectF(rect()), 8, ThemeColors::withOpacity(brand, 0.06),
                           ThemeColors::withOpacity(brand, 0.2));
}

} // namespace Sweep
