#include "screens/files/FolderCard.h"

#include "app/components/Theme.h"
#include "app/components/TickBox.h"
#include "model/NumberText.h"
#include "platform/PathBytes.h"
#include "platform/PlaceTexts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QToolTip>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace Sweep {

namespace {

// One line of plain text, cut to the width it gets.
class ElidedLabel : public QWidget {
public:
    ElidedLabel(const QString& text, const QFont& font, const QColor& color, Qt::TextElideMode mode, QWidget* parent)
        : QWidget(parent), m_text(text), m_color(color), m_mode(mode)
    {
        setFont(font);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setToolTip(QString());
        setAccessibleName(text);
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override
    {
        return QSize(fontMetrics().horizontalAdvance(m_text), fontMetrics().height());
    }
    QSize minimumSizeHint() const override { return QSize(20, fontMetrics().height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(m_color);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(m_text, m_mode, width()));
    }

private:
    QString m_text;
    QColor m_color;
    Qt::TextElideMode m_mode;
};

// The folder's name (cut at the end) followed by the green seal when the
// folder holds only regenerable content; the seal has its own tooltip.
class NameLine : public QWidget {
public:
    static constexpr int kSeal = 11;
    static constexpr int kGap = 6;

    NameLine(const QString& name, bool safe, QWidget* parent) : QWidget(parent), m_name(name), m_safe(safe)
    {
        setAccessibleName(name);
        setFont(ThemeFont::system(14, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMouseTracking(true);
    }
    QSize sizeHint() const override { return QSize(textWidth(m_name) + sealRoom(), fontMetrics().height()); }
    QSize minimumSizeHint() const override { return QSize(20 + sealRoom(), fontMetrics().height()); }
    bool showsSeal() const { return m_safe; }
    void setSeal(bool shown)
    {
        if (shown == m_safe)
            return;
        m_safe = shown;
        updateGeometry();
        update();
    }
    QRect sealRect() const
    {
        if (!m_safe)
            return {};
        const int x = textWidth(shown()) + kGap;
        return QRect(x, (height() - kSeal) / 2, kSeal, kSeal);
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(e);
            if (m_safe && sealRect().adjusted(-3, -3, 3, 3).contains(help->pos()))
                QToolTip::showText(help->globalPos(), QStringLiteral("可安全处理：缓存/日志/临时/构建产物等可再生内容"), this);
            else
                QToolTip::hideText();
            return true;
        }
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(ThemeColors::ink());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown());
        if (m_safe)
            p.drawPixmap(sealRect(), Theme::symbolPixmap(QStringLiteral("checkmark.seal.fill"), ThemeColors::systemGreen(), kSeal,
                                                        devicePixelRatioF()));
    }

private:
    int sealRoom() const { return m_safe ? kGap + kSeal : 0; }
    int textWidth(const QString& text) const { return fontMetrics().horizontalAdvance(text); }
    QString shown() const { return fontMetrics().elidedText(m_name, Qt::ElideRight, std::max(0, width() - sealRoom())); }

    QString m_name;
    bool m_safe;
};

// The category text on its own colour at 0.15, in a capsule.
class CategoryBadge : public QWidget {
public:
    CategoryBadge(const QString& text, const QColor& color, QWidget* parent) : QWidget(parent), m_text(text), m_color(color)
    {
        setFont(ThemeFont::system(10, QFont::DemiBold));
        setFixedSize(fontMetrics().horizontalAdvance(m_text) + 16, fontMetrics().height() + 6);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ThemeColors::withOpacity(m_color, 0.15));
        const qreal r = height() / 2.0;
        p.drawRoundedRect(QRectF(rect()), r, r);
        p.setPen(m_color);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_color;
};

QLabel* symbolLabel(const QString& symbol, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(Theme::symbolPixmap(symbol, color, size, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

QPushButton* smallButton(const QString& text, const QString& symbol, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(Theme::symbol(symbol, ThemeColors::ink(), 11), text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setFont(ThemeFont::system(11));
    Theme::styleButton(b, Theme::ButtonStyle::Bordered);
    b->setIconSize(QSize(11, 11));
    return b;
}

} // namespace

QString FolderCard::categoryText(const QString& category)
{
    if (category == QLatin1String("cache"))
        return QStringLiteral("缓存");
    if (category == QLatin1String("app"))
        return QStringLiteral("应用数据");
    if (category == QLatin1String("dev"))
        return QStringLiteral("开发");
    if (category == QLatin1String("system"))
        return QStringLiteral("系统");
    if (category == QLatin1String("personal"))
        return QStringLiteral("个人数据");
    return QStringLiteral("未识别");
}

QColor FolderCard::categoryColor(const QString& category)
{
    if (category == QLatin1String("cache"))
        return ThemeColors::systemGreen();
    if (category == QLatin1String("app"))
        return ThemeColors::systemBlue();
    if (category == QLatin1String("dev"))
        return QColor(0xAF, 0x52, 0xDE);   // purple
    if (category == QLatin1String("system"))
        return ThemeColors::systemRed();
    if (category == QLatin1String("personal"))
        return ThemeColors::systemOrange();
    return QColor(0x8E, 0x8E, 0x93);       // gray
}

FolderCard::FolderCard(const LargeFolder& folder, bool ticked, std::function<void()> onToggle, std::function<void()> onOpen,
                       std::function<void()> onCopy, QWidget* parent)
    : QWidget(parent), m_folder(folder)
{
    setObjectName(QStringLiteral("folderCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);

    auto* top = new QHBoxLayout();
    top->setSpacing(10);
    m_box = new QCheckBox(this);
    m_box->setObjectName(QStringLiteral("folderTick"));
    TickBox::apply(m_box);
    m_box->setFixedWidth(22);
    connect(m_box, &QCheckBox::clicked, this, [this, onToggle = std::move(onToggle)] {
        if (onToggle)
            onToggle();
        // The box follows the state, whatever the click proposed.
        setTicked(m_ticked);
    });
    top->addWidget(m_box);
    top->addWidget(symbolLabel(QStringLiteral("folder"), ThemeColors::brandPrimary(), 16, this));
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    // A name's byte that is not text reads as "\xNN", as on every row.
    auto* name = new NameLine(Platform::shownPath(folder.name), folder.safe, this);
    name->setObjectName(QStringLiteral("folderName"));
    m_nameLine = name;
    names->addWidget(name);
    names->addWidget(new ElidedLabel(Platform::shownPath(folder.display), ThemeFont::system(11), ThemeColors::ink2(), Qt::ElideMiddle, this));
    top->addLayout(names, 1);
    top->addWidget(Theme::plainLabel(NumberText::humanSize(folder.size), ThemeFont::system(15, QFont::Bold),
                                     ThemeColors::brandPrimary(), this));
    column->addLayout(top);

    auto* middle = new QHBoxLayout();
    middle->setSpacing(8);
    auto* badge = new CategoryBadge(categoryText(folder.category), categoryColor(folder.category), this);
    badge->setObjectName(QStringLiteral("categoryBadge"));
    middle->addWidget(badge);
    m_protectedBadge = new CategoryBadge(QStringLiteral("受保护"), QColor(0x8E, 0x8E, 0x93), this);
    m_protectedBadge->setObjectName(QStringLiteral("protectedBadge"));
    m_protectedBadge->setToolTip(QStringLiteral("受保护目录，不可移入回收站"));
    m_protectedBadge->hide();
    middle->addWidget(m_protectedBadge);
    middle->addWidget(new ElidedLabel(folder.purpose, ThemeFont::system(11), ThemeColors::ink2(), Qt::ElideRight, this), 1);
    m_open = smallButton(Platform::placeText(QStringLiteral("Finder")), QStringLiteral("folder"), QStringLiteral("openButton"), this);
    connect(m_open, &QPushButton::clicked, this, [onOpen = std::move(onOpen)] {
        if (onOpen)
            onOpen();
    });
    middle->addWidget(m_open);
    m_copy = smallButton(QStringLiteral("复制路径"), QStringLiteral("doc.on.doc"), QStringLiteral("copyButton"), this);
    connect(m_copy, &QPushButton::clicked, this, [onCopy = std::move(onCopy)] {
        if (onCopy)
            onCopy();
    });
    middle->addWidget(m_copy);
    column->addLayout(middle);

    if (folder.appHint) {
        auto* hint = Theme::plainLabel(QStringLiteral(" 疑似应用：") + *folder.appHint, ThemeFont::system(11), ThemeColors::ink2(), this);
        hint->setObjectName(QStringLiteral("appHint"));
        column->addWidget(hint);
    }
    setTicked(ticked);
}

void FolderCard::setProtected(bool isProtected)
{
    m_protected = isProtected;
    m_box->setEnabled(!isProtected);
    m_protectedBadge->setVisible(isProtected);
    // A folder that cannot be moved is not offered as safe to remove.
    static_cast<NameLine*>(m_nameLine)->setSeal(m_folder.safe && !isProtected);
    setTicked(m_ticked);
}

bool FolderCard::showsSafeSeal() const
{
    return static_cast<const NameLine*>(m_nameLine)->showsSeal();
}

void FolderCard::setTicked(bool ticked)
{
    const bool changed = ticked != m_ticked;
    m_ticked = ticked;
    const QSignalBlocker block(m_box);
    m_box->setChecked(ticked);
    if (m_protected)
        m_box->setToolTip(QStringLiteral("受保护目录，不可移入回收站"));
    else
        m_box->setToolTip(ticked ? QStringLiteral("已勾选，将移入回收站") : QStringLiteral("勾选后可移入回收站"));
    if (changed)
        update();
}

void FolderCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = m_ticked ? ThemeColors::withOpacity(ThemeColors::accent(), 0.08) : ThemeColors::warmCard();
    // A tinted card sits on white: paint the white under the tint.
    if (m_ticked)
        Theme::paintRoundedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ThemeRadius::card, ThemeColors::warmCard(), QColor());
    Theme::paintRoundedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ThemeRadius::card, fill, ThemeColors::warmBorder());
}

} // namespace Sweep
