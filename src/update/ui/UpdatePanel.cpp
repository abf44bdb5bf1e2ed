#include "update/ui/UpdatePanel.h"

#include "app/components/Theme.h"
#include "app/components/WrapLabel.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace Sweep {

namespace {

// The logo drawn to fill its fixed square.
class PanelLogo : public QWidget {
public:
    PanelLogo(QPixmap pixmap, int size, QWidget* parent) : QWidget(parent), m_pixmap(std::move(pixmap))
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(rect(), m_pixmap);
    }

private:
    QPixmap m_pixmap;
};

} // namespace

UpdatePanel::UpdatePanel(const UpdateManager::UpdateInfo& info, std::function<void()> onDownload,
                         std::function<void()> onLater, QWidget* parent)
    : QWidget(parent), m_info(info), m_onDownload(std::move(onDownload)), m_onLater(std::move(onLater))
{
    setObjectName(QStringLiteral("updatePanel"));
    setFixedWidth(panelWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* header = new QHBoxLayout();
    header->setSpacing(10);
    if (const std::optional<QPixmap> logo = Theme::brandLogo()) {
        m_logo = new PanelLogo(*logo, logoSize, this);
        m_logo->setObjectName(QStringLiteral("updateLogo"));
        header->addWidget(m_logo, 0, Qt::AlignVCenter);
    }
    // The version comes from the update document: plain text, wrapped.
    m_title = new WrapLabel(QStringLiteral("发现新版本 v") + m_info.versionName, Qt::PlainText, this);
    m_title->setFont(ThemeFont::system(16, QFont::Bold));
    Theme::setTextColor(m_title, ThemeColors::ink());
    header->addWidget(m_title, 1, Qt::AlignVCenter);
    column->addLayout(header);

    // The release note is not signed: never anything but plain text.
    m_note = new WrapLabel(m_info.note, Qt::PlainText, this);
    m_note->setObjectName(QStringLiteral("updateNote"));
    m_note->setTextInteractionFlags(Qt::NoTextInteraction);
    m_note->setFont(ThemeFont::system(13));
    Theme::setTextColor(m_note, ThemeColors::textSecondary());
    column->addWidget(m_note);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_download = new QPushButton(QStringLiteral(" 立即下载"), this);
    m_later = new QPushButton(QStringLiteral("以后再说"), this);
    for (QPushButton* b : {m_download, m_later}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setFont(ThemeFont::system(13));
    }
    Theme::styleButton(m_download, Theme::ButtonStyle::Prominent, ThemeColors::brandPrimary());
    Theme::styleButton(m_later, Theme::ButtonStyle::Bordered);
    buttons->addWidget(m_download);
    buttons->addWidget(m_later);
    column->addLayout(buttons);

    connect(m_download, &QPushButton::clicked, this, [this] {
        if (m_onDownload)
            m_onDownload();
    });
    connect(m_later, &QPushButton::clicked, this, [this] {
        if (m_onLater)
            m_onLater();
    });

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 0);
    shadow->setColor(ThemeColors::withOpacity(Qt::black, 0.25));
    setGraphicsEffect(shadow);
}

QSize UpdatePanel::sizeHint() const
{
    return QSize(panelWidth, heightForWidth(panelWidth));
}

QSize UpdatePanel::minimumSizeHint() const
{
    return sizeHint();
}

void UpdatePanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Theme::paintRoundedBox(p, QRectF(rect()), ThemeRadius::card, ThemeColors::warmCard(), QColor());
}

} // namespace Sweep
