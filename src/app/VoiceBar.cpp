#include "app/VoiceBar.h"

#include "app/components/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace Sweep {

namespace {

constexpr int kPadX = 12;
constexpr int kPadY = 6;
constexpr int kSymbolGap = 6;
constexpr int kSymbolSize = 12;

QFont buttonFont()
{
    return ThemeFont::system(12, QFont::DemiBold);
}

} // namespace

// The status, right-aligned, always whole: on one line when the header has
// the room, else wrapped onto more lines (the header grows). It gives way
// to no less than kStatusLeast pixels; the hint below it elides first.
namespace {
constexpr int kStatusLeast = 120;
} // namespace

class VoiceBar::StatusLine : public QWidget {
public:
    explicit StatusLine(QWidget* parent) : QWidget(parent)
    {
        setFont(ThemeFont::system(12, QFont::Medium));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void set(const QString& text, const QColor& color)
    {
        m_text = text;
        m_color = color;
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }
    QColor color() const { return m_color; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QFontMetrics fm(font());
        return std::max(fm.height(), fm.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), flags(), shown()).height());
    }
    QSize sizeHint() const override
    {
        const int line = QFontMetrics(font()).horizontalAdvance(shown()) + 1;
        return QSize(line, heightForWidth(line));
    }
    QSize minimumSizeHint() const override
    {
        const int least = std::min(sizeHint().width(), kStatusLeast);
        return QSize(least, heightForWidth(least));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(m_color);
        p.drawText(rect(), flags(), shown());
    }

private:
    static int flags() { return Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap; }
    // Line breaks of a message are shown as blanks: the status wraps only
    // where the width asks for it.
    QString shown() const
    {
        QString line = m_text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return line;
    }

    QString m_text;
    QColor m_color;
};

namespace {

// The hint under the status: right-aligned, elided with "…" when the status
// needs the room.
class ElidedHint : public QLabel {
public:
    ElidedHint(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setFont(ThemeFont::body(10));
        Theme::setTextColor(this, ThemeColors::ink3());
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize minimumSizeHint() const override { return QSize(0, fontMetrics().height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

} // namespace

VoiceToggleButton::VoiceToggleButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(buttonFont());
    setToolTip(VoiceBar::helpText());
    setListening(false);
}

void VoiceToggleButton::setListening(bool on)
{
    m_on = on;
    setText(on ? QStringLiteral("关闭语音") : QStringLiteral("开启语音"));
    setAccessibleName(text());
    update();
}

QString VoiceToggleButton::symbolName() const
{
    return m_on ? QStringLiteral("mic.fill") : QStringLiteral("mic.slash.fill");
}

QColor VoiceToggleButton::fillColor() const
{
    return m_on ? ThemeColors::brandPrimary() : ThemeColors::surface();
}

QColor VoiceToggleButton::contentColor() const
{
    return m_on ? QColor(Qt::white) : ThemeColors::ink();
}

QColor VoiceToggleButton::strokeColor() const
{
    return m_on ? QColor() : ThemeColors::lineStrong();
}

QSize VoiceToggleButton::sizeHint() const
{
    // Wide enough for either caption, so the bar does not jump.
    const QFontMetrics fm(font());
    const int caption = std::max(fm.horizontalAdvance(QStringLiteral("开启语音")),
                                 fm.horizontalAdvance(QStringLiteral("关闭语音")));
    return QSize(2 * kPadX + kSymbolSize + kSymbolGap + caption, 2 * kPadY + std::max(fm.height(), kSymbolSize));
}

void VoiceToggleButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = fillColor();
    if (isDown())
        fill = m_on ? ThemeColors::brandDeep() : ThemeColors::surfaceMuted();
    Theme::paintRoundedBox(p, box, ThemeRadius::control, fill, strokeColor());
    if (hasFocus()) {
        QPen pen(ThemeColors::withOpacity(m_on ? QColor(Qt::white) : ThemeColors::brandPrimary(), 0.7));
        pen.setWidthF(1.0);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), ThemeRadius::control - 1.5, ThemeRadius::control - 1.5);
    }

    const QFontMetrics fm(font());
    const int caption = fm.horizontalAdvance(text());
    const int content = kSymbolSize + kSymbolGap + caption;
    const int left = (width() - content) / 2;
    const QPixmap symbol = Theme::symbolPixmap(symbolName(), contentColor(), kSymbolSize, devicePixelRatioF());
    p.drawPixmap(QRect(left, (height() - kSymbolSize) / 2, kSymbolSize, kSymbolSize), symbol);
    p.setFont(font());
    p.setPen(contentColor());
    p.drawText(QRect(left + kSymbolSize + kSymbolGap, 0, caption + 1, height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

VoiceBar::VoiceBar(VoiceController* voice, QWidget* parent) : QWidget(parent), m_voice(voice)
{
    setObjectName(QStringLiteral("voiceBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto* column = new QVBoxLayout();
    column->setSpacing(3);
    m_status = new StatusLine(this);
    m_status->setObjectName(QStringLiteral("voiceStatus"));
    column->addWidget(m_status);
    QLabel* hint = new ElidedHint(hintText(), this);
    hint->setObjectName(QStringLiteral("voiceHint"));
    hint->setToolTip(hintText());
    column->addWidget(hint);
    row->addLayout(column, 1);

    m_button = new VoiceToggleButton(this);
    m_button->setObjectName(QStringLiteral("voiceToggle"));
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    connect(m_button, &QAbstractButton::clicked, this, &VoiceBar::toggleTapped);

    if (voice) {
        connect(voice, &VoiceController::statusChanged, this, &VoiceBar::refresh);
        connect(voice, &VoiceController::isActiveChanged, this, &VoiceBar::refresh);
    }
    refresh();
}

QString VoiceBar::statusText(const VoiceStatus& status)
{
    switch (status.kind()) {
    case VoiceStatus::Kind::recognized:
        return QStringLiteral("已识别：") + status.text();
    case VoiceStatus::Kind::error:
        return QStringLiteral("⚠ ") + status.text();
    case VoiceStatus::Kind::listening:
        return QStringLiteral("监听中…（说「啾嘟」）");
    case VoiceStatus::Kind::off:
        break;
    }
    return QStringLiteral("语音控制：关闭");
}

QColor VoiceBar::statusColor(const VoiceStatus& status)
{
    switch (status.kind()) {
    case VoiceStatus::Kind::recognized:
        return ThemeColors::brandPrimary();
    case VoiceStatus::Kind::error:
        return ThemeColors::systemRed();
    case VoiceStatus::Kind::listening:
        return ThemeColors::systemGreen();
    case VoiceStatus::Kind::off:
        break;
    }
    return ThemeColors::textSecondary();
}

QString VoiceBar::hintText()
{
    return QStringLiteral("说「啾嘟，清理电脑」自动扫描");
}

QString VoiceBar::helpText()
{
    return QStringLiteral("语音控制：说「啾嘟」唤醒，说「清理电脑 / 清理 / 扫描 / 开始」自动扫描，说「停止」中止");
}

QString VoiceBar::statusLineText() const
{
    return m_status->text();
}

QColor VoiceBar::statusLineColor() const
{
    return m_status->color();
}

void VoiceBar::refresh()
{
    const VoiceStatus status = m_voice ? m_voice->status() : VoiceStatus::off();
    m_status->set(statusText(status), statusColor(status));
    m_button->setListening(m_voice && m_voice->isActive());
}

} // namespace Sweep
