/*
 * HomeTabView is a scroll area that shows a hint banner and, inside one card, one HomeEntryCard
 * for each mode in m_entries. The constructor takes its order from HomeEntries::loadOrder(). While
 * the settings are unread, it listens on the kept notifier, and takeStoredOrder() rebuilds the
 * cards once the stored order is in. The arrows go through moveUp/moveDown, then
 * HomeEntries::movedUp/movedDown, then persist(). That clears m_awaitsOrder so a late read cannot
 * undo the user's move, relabels the existing cards, and stores the list.
 */
#include "app/HomeTabView.h"
#include "app/components/ThemeFocusRing.h"

#include "app/HomeEntries.h"
#include "app/components/HintBanner.h"
#include "app/components/QuenlaCard.h"
#include "app/components/Theme.h"
#include "platform/UserDefaults.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Sweep {

namespace {

// The glyph of a mode on a muted 30 × 30 tile.
class GlyphTile : public QLabel {
public:
    explicit GlyphTile(QWidget* parent) : QLabel(parent)
    {
        setFixedSize(30, 30);
        setAlignment(Qt::AlignCenter);
        setTextFormat(Qt::PlainText);
        setFont(ThemeFont::mono(13, QFont::DemiBold));
        Theme::setTextColor(this, ThemeColors::ink2());
    }

protected:
    // The box is painted in its own scope so that this painter ends before QLabel::paintEvent
    // opens its own painter and draws the glyph on top; Qt allows one active painter per widget.
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            Theme::paintRoundedBox(p, QRectF(rect()), ThemeRadius::control,
                                   ThemeColors::surfaceMuted(), ThemeColors::line());
        }
        QLabel::paintEvent(event);
    }
};

QToolButton* arrowButton(const QString& symbol, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setFixedSize(24, 24);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    QIcon icon;
    const QColor ink = ThemeColors::ink();
    // Pixmaps at device pixel ratios 1 and 2 for both states, so the disabled arrow (the first
    // card's up, the last card's down) shows at 30 % ink on normal and high-density screens.
    for (qreal dpr : {1.0, 2.0}) {
        icon.addPixmap(Theme::symbolPixmap(symbol, ink, 11, dpr), QIcon::Normal);
        icon.addPixmap(Theme::symbolPixmap(symbol, ThemeColors::withOpacity(ink, 0.3), 11, dpr), QIcon::Disabled);
    }
    button->setIcon(icon);
    button->setIconSize(QSize(11, 11));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; outline: none; }"
                                         "QToolButton:hover:enabled { background: rgba(18,20,23,0.06);"
                                         " border-radius: 4px; }"));
    FocusRing::attach(button, 4);
    return button;
}

} // namespace

HomeEntryCard::HomeEntryCard(ScanMode mode, bool isFirst, bool isLast, std::function<void()> onMoveUp,
                             std::function<void()> onMoveDown, std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("homeEntryCard"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);

    m_glyph = new GlyphTile(this);
    row->addWidget(m_glyph, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(3);
    m_title = Theme::plainLabel(QString(), ThemeFont::body(12.5, QFont::DemiBold), ThemeColors::ink(), this);
    m_description = Theme::plainLabel(QString(), ThemeFont::body(11), ThemeColors::ink3(), this);
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    row->addLayout(texts, 1);

    auto* arrows = new QHBoxLayout();
    arrows->setSpacing(4);
    m_up = arrowButton(QStringLiteral("arrow.up"), this);
    m_up->setObjectName(QStringLiteral("moveUp"));
    m_up->setToolTip(QStringLiteral("上移"));
    m_down = arrowButton(QStringLiteral("arrow.down"), this);
    m_down->setObjectName(QStringLiteral("moveDown"));
    m_down->setToolTip(QStringLiteral("下移"));
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);
    row->addLayout(arrows);

    m_open = new QPushButton(QStringLiteral("进入"), this);
    m_open->setObjectName(QStringLiteral("open"));
    m_open->setAutoDefault(false);
    m_open->setCursor(Qt::PointingHandCursor);
    m_open->setFont(ThemeFont::body(11.5, QFont::DemiBold));
    // 12 px beside and 5 px above and below the word, the 1 px frame
    // included (it is drawn on the button's edge).
    m_open->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: %4px;"
                       " padding: 4px 11px; outline: none; }"
                       "QPushButton:hover { background: %5; }"
                       "QPushButton:pressed { background: %6; }")
            .arg(ThemeColors::ink().name(), ThemeColors::surface().name(), ThemeColors::lineStrong().name())
            .arg(ThemeRadius::control)
            .arg(ThemeColors::surfaceMuted().name(), ThemeColors::line().name()));
    // The keyboard focus shows as the theme's ring, as on every button.
    FocusRing::attach(m_open, ThemeRadius::control);
    row->addWidget(m_open, 0, Qt::AlignVCenter);

    // Each callback is moved into its lambda and called only when it is set, so an empty
    // std::function turns that button into a no-op.
    connect(m_up, &QToolButton::clicked, this, [cb = std::move(onMoveUp)] { if (cb) cb(); });
    connect(m_down, &QToolButton::clicked, this, [cb = std::move(onMoveDown)] { if (cb) cb(); });
    connect(m_open, &QPushButton::clicked, this, [cb = std::move(onOpen)] { if (cb) cb(); });

    // The constructor and a later swap fill the labels and arrow states through the same
    // setEntry() path.
    setEntry(mode, isFirst, isLast);
}

void HomeEntryCard::setEntry(ScanMode mode, bool isFirst, bool isLast)
{
    m_mode = mode;
    m_glyph->setText(ScanModes::icon(mode));
    m_title->setText(rawValue(mode));
    m_description->setText(HomeEntries::description(mode));
    // The first card cannot move up and the last cannot move down; HomeEntries::movedUp/movedDown
    // would also give nothing there.
    m_up->setEnabled(!isFirst);
    m_down->setEnabled(!isLast);
}

QString HomeEntryCard::titleText() const
{
    return m_title->text();
}

QString HomeEntryCard::descriptionText() const
{
    return m_description->text();
}

void HomeEntryCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card's own box is two pixels rounder than the controls inside it.
    Theme::paintRoundedBox(p, QRectF(rect()), ThemeRadius::control + 2,
                           ThemeColors::surface(), ThemeColors::line());
}

HomeTabView::HomeTabView(const std::optional<DiskInfo>& diskInfo, std::function<void(ScanMode)> onNavigate,
                         QWidget* parent)
    : QScrollArea(parent), m_diskInfo(diskInfo), m_onNavigate(std::move(onNavigate))
{
    // The order is read on a worker (the settings file may lie on a file
    // system that does not answer): the default order shows until then.
    // Listening starts before the read can.
    Platform::UserDefaults::KeptNotifier* kept = Platform::UserDefaults::keptNotifier();
    // Asked before loadOrder(), which starts the read when the settings are not read yet; when
    // they are already known, no connection is made and the stored order is used at once.
    m_awaitsOrder = !HomeEntries::orderKnown();
    m_entries = HomeEntries::loadOrder();
    if (m_awaitsOrder)
        connect(kept, &Platform::UserDefaults::KeptNotifier::changed, this, &HomeTabView::takeStoredOrder);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("Sweep--HomeTabView { background: transparent; }"));
    Theme::styleScrollBars(this);

    auto* content = new QWidget(this);
    content->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(14);
    // hintText is a UTF-8 char literal, hence fromUtf8.
    stack->addWidget(new HintBanner(QString::fromUtf8(hintText), content));

    auto* card = new QuenlaCard(false, ThemeRadius::card, content);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(14, 14, 14, 14);
    cardLayout->setSpacing(8);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(4, 0, 4, 0);
    auto* title = Theme::plainLabel(QStringLiteral("清理入口"), ThemeFont::section(), ThemeColors::ink(), card);
    auto* note = Theme::plainLabel(QStringLiteral("排序自动保存"), ThemeFont::body(11), ThemeColors::ink3(), card);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(note);
    cardLayout->addLayout(header);

    m_list = new QVBoxLayout();
    m_list->setSpacing(10);
    // Kept as the parent of the cards that buildCards() makes now and again when the stored order
    // arrives.
    m_listCard = card;
    buildCards();
    cardLayout->addLayout(m_list);
    stack->addWidget(card);
    stack->addStretch(1);
    setWidget(content);
    content->setAutoFillBackground(false);   // setWidget() turns it on
}

void HomeTabView::buildCards()
{
    // Old cards leave the layout and are hidden at once but deleted only later through
    // deleteLater(), after the current event has been handled.
    for (HomeEntryCard* old : std::as_const(m_cards)) {
        m_list->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_cards.clear();
    const int count = int(m_entries.size());
    for (int i = 0; i < count; ++i) {
        // Each card captures its index, not its mode. The open callback reads m_entries at click
        // time. Example: [largeFiles, installers] moved down at 0 becomes [installers,
        // largeFiles]; card 0 is relabelled and now opens installers. The bounds check guards an
        // index beyond a list that has become shorter.
        auto* entry = new HomeEntryCard(
            m_entries.at(i), i == 0, i == count - 1, [this, i] { moveUp(i); }, [this, i] { moveDown(i); },
            [this, i] {
                if (m_onNavigate && i < m_entries.size())
                    m_onNavigate(m_entries.at(i));
            },
            m_listCard);
        m_list->addWidget(entry);
        m_cards.append(entry);
    }
}

void HomeTabView::takeStoredOrder()
{
    // Does nothing once the user has moved a card (persist() cleared the flag) or while the
    // settings are still unread, because the notifier may fire before the order is known.
    if (!m_awaitsOrder || !HomeEntries::orderKnown())
        return;
    m_awaitsOrder = false;
    // Drops every connection from the notifier to this view, so the stored order is taken at most
    // once.
    disconnect(Platform::UserDefaults::keptNotifier(), nullptr, this, nullptr);
    const QList<ScanMode> stored = HomeEntries::loadOrder();
    // When the stored order matches the defaults already on show, the cards stay as built.
    if (stored == m_entries)
        return;
    m_entries = stored;
    buildCards();
}

int HomeTabView::fullHeight() const
{
    // The content's preferred height plus the frame on top and bottom; 0 before any content widget
    // is set.
    return widget() ? widget()->sizeHint().height() + 2 * frameWidth() : 0;
}

void HomeTabView::moveUp(int index)
{
    // When movedUp gives nothing (the first card, or an index out of range), neither the list nor
    // the settings change.
    if (const auto moved = HomeEntries::movedUp(m_entries, index))
        persist(*moved);
}

void HomeTabView::moveDown(int index)
{
    if (const auto moved = HomeEntries::movedDown(m_entries, index))
        persist(*moved);
}

void HomeTabView::persist(const QList<ScanMode>& entries)
{
    // The order the user made stands, whatever the settings read later say.
    m_awaitsOrder = false;
    m_entries = entries;
    // A swap keeps the list's length, so the cards on show are relabelled in place rather than
    // rebuilt.
    refreshCards();
    HomeEntries::persist(m_entries);
}

void HomeTabView::refreshCards()
{
    const int count = int(m_entries.size());
    // Bounded by both lists, so a length mismatch can never index past either one.
    for (int i = 0; i < m_cards.size() && i < count; ++i)
        m_cards.at(i)->setEntry(m_entries.at(i), i == 0, i == count - 1);
}

} // namespace Sweep
