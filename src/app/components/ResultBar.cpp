#include "app/components/ResultBar.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/components/Theme.h"
#include "app/components/WrapLabel.h"

namespace Sweep {

QColor barKindColor(BarKind kind)
{
    switch (kind) {
    case BarKind::ok:
        return ThemeColors::brandDeep();
    case BarKind::warn:
        return ThemeColors::systemOrange();
    case BarKind::err:
        return ThemeColors::systemRed();
    }
    return ThemeColors::brandDeep();
}

ResultBar::ResultBar(const QString& text, BarKind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    m_label = new WrapLabel(QString(), Qt::PlainText, this);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setFont(ThemeFont::system(12));
    layout->addWidget(m_label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    setMessage(text, kind);
}

QString ResultBar::text() const { return m_label->text(); }

void ResultBar::setMessage(const QString& text, BarKind kind)
{
    m_kind = kind;
    m_label->setText(text);
    Theme::setTextColor(m_label, ThemeColors::withOpacity(barKindColor(kind), 0.9));
    update();
}

void ResultBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Theme::paintRoundedBox(painter, QRectF(rect()), 8, ThemeColors::withOpacity(barKindColor(m_kind), 0.08), QColor());
}

} // namespace Sweep
