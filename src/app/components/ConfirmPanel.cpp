#include "ConfirmPanel.h"

#include <QAbstractListModel>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

#include "InlineMarks.h"
#include "Theme.h"
#include "WrapLabel.h"
#include "safety/FileUtils.h"

namespace {

constexpr int kRowGap = 4;       // between rows
constexpr int kColumnGap = 8;    // between the size column and the text
constexpr int kListPadding = 2;  // around the rows, inside the scroll view

class ConfirmItemModel : public QAbstractListModel {
public:
    enum Roles { SizeTextRole = Qt::UserRole + 1 };
    explicit ConfirmItemModel(const QList<ConfirmItem>& items, QObject* parent)
        : QAbstractListModel(parent), m_items(items)
    {
        m_sizeTexts.reserve(items.size());
        for (const ConfirmItem& item : items)
            m_sizeTexts.append(FileUtils::humanSize(item.size));
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_items.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_items.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return m_items.at(index.row()).text;
        if (role == SizeTextRole)
            return m_sizeTexts.at(index.row());
        return {};
    }

private:
    QList<ConfirmItem> m_items;
    QStringList m_sizeTexts;
};

// One row: the size in a 92 px column, then the text on at most two lines.
class ConfirmItemDelegate : public QStyledItemDelegate {
public:
    ConfirmItemDelegate(QListView* view, bool destructive)
        : QStyledItemDelegate(view), m_view(view), m_destructive(destructive)
    {
        m_textFont = ThemeFont::system(12);
        m_sizeFont = ThemeFont::system(12, QFont::DemiBold);
    }

    int textWidth() const
    {
        return std::max(40, m_view->viewport()->width() - ConfirmPanel::sizeColumnWidth - kColumnGap);
    }

    static QString oneLine(QString s)
    {
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return s;
    }

    int lineCount(const QString& text) const
    {
        if (text.contains(QLatin1Char('\n')))
            return 2;
        return QFontMetrics(m_textFont).horizontalAdvance(text) > textWidth() ? 2 : 1;
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int lineHeight = QFontMetrics(m_textFont).height();
        const int lines = lineCount(index.data(Qt::DisplayRole).toString());
        const bool last = index.row() == index.model()->rowCount() - 1;
        return QSize(m_view->viewport()->width(), lines * lineHeight + (last ? 0 : kRowGap));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const QRect r = option.rect;
        const QFontMetrics fm(m_textFont);
        const int lineHeight = fm.height();

        painter->setFont(m_sizeFont);
        painter->setPen(m_destructive ? ThemeColors::systemRed() : ThemeColors::secondaryLabel());
        painter->drawText(QRect(r.left(), r.top(), ConfirmPanel::sizeColumnWidth, lineHeight),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(ConfirmItemModel::SizeTextRole).toString());

        const int x = r.left() + ConfirmPanel::sizeColumnWidth + kColumnGap;
        const int w = std::max(1, r.right() - x + 1);
        const QString text = index.data(Qt::DisplayRole).toString();
        painter->setFont(m_textFont);
        painter->setPen(ThemeColors::primaryLabel());

        // Lay the text out in lines; keep the first, elide the rest into
        // the second.
        QTextLayout layout(text, m_textFont);
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        QTextLine second;
        if (first.isValid()) {
            first.setLineWidth(w);
            second = layout.createLine();
            if (second.isValid())
                second.setLineWidth(w);
        }
        layout.endLayout();
        if (first.isValid()) {
            QString line1 = text.mid(first.textStart(), first.textLength());
            while (line1.endsWith(QLatin1Char('\n')))
                line1.chop(1);
            painter->drawText(QRect(x, r.top(), w, lineHeight), Qt::AlignLeft | Qt::TextSingleLine, line1);
            if (second.isValid()) {
                const QString rest = oneLine(text.mid(second.textStart()));
                painter->drawText(QRect(x, r.top() + lineHeight, w, lineHeight), Qt::AlignLeft | Qt::TextSingleLine,
                                  fm.elidedText(rest, Qt::ElideRight, w));
            }
        }
        painter->restore();
    }

private:
    QListView* m_view;
    bool m_destructive;
    QFont m_textFont;
    QFont m_sizeFont;
};

// The scroll view of the items: as high as its rows, at most 160 px.
class ConfirmListView : public QListView {
public:
    explicit ConfirmListView(QWidget* parent) : QListView(parent)
    {
        setViewportMargins(kListPadding, kListPadding, kListPadding, kListPadding);
    }

    int contentHeight() const
    {
        int h = 2 * kListPadding;
        const int rows = model() ? model()->rowCount() : 0;
        for (int row = 0; row < rows; ++row) {
            h += sizeHintForRow(row);
            if (h > ConfirmPanel::listMaxHeight)
                break;
        }
        return h;
    }
    QSize sizeHint() const override
    {
        return QSize(QListView::sizeHint().width(), std::min(contentHeight(), int(ConfirmPanel::listMaxHeight)));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QListView::resizeEvent(event);
        doItemsLayout();   // line counts depend on the width
        updateGeometry();
    }
};

class ListFrame : public QWidget {
public:
    explicit ListFrame(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        Theme::paintRoundedBox(p, QRectF(rect()), 8, ThemeColors::warmCard(), ThemeColors::warmBorder());
    }
};

} // namespace

ConfirmPanel::ConfirmPanel(const QString& title, const QString& message, const QList<ConfirmItem>& items,
                           const QString& confirmTitle, bool destructive, std::function<void()> onConfirm,
                           std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), m_destructive(destructive), m_onConfirm(std::move(onConfirm)), m_onCancel(std::move(onCancel))
{
    setFixedWidth(panelWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    setFocusPolicy(Qt::StrongFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    m_title = new WrapLabel(title, Qt::PlainText, this);
    m_title->setFont(ThemeFont::system(15, QFont::DemiBold));
    Theme::setTextColor(m_title, destructive ? ThemeColors::systemRed() : ThemeColors::primaryLabel());
    layout->addWidget(m_title);

    m_message = new WrapLabel(InlineMarks::toHtml(message, Theme::monoFamily()), Qt::RichText, this);
    m_message->setTextInteractionFlags(Qt::NoTextInteraction);
    m_message->setFont(ThemeFont::system(13));
    Theme::setTextColor(m_message, ThemeColors::primaryLabel());
    layout->addWidget(m_message);

    if (!items.isEmpty()) {
        auto* frame = new ListFrame(this);
        auto* frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(10, 10, 10, 10);
        auto* list = new ConfirmListView(frame);
        list->setFrameShape(QFrame::NoFrame);
        list->setAutoFillBackground(false);
        list->viewport()->setAutoFillBackground(false);
        list->setStyleSheet(QStringLiteral(
            "QListView { background: transparent; }"
            "QScrollBar:vertical { width: 8px; background: transparent; margin: 0; }"
            "QScrollBar::handle:vertical { background: rgba(0,0,0,0.28); border-radius: 3px; min-height: 24px;"
            " margin: 0 1px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setFocusPolicy(Qt::NoFocus);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->setMouseTracking(false);
        list->setModel(new ConfirmItemModel(items, list));
        list->setItemDelegate(new ConfirmItemDelegate(list, destructive));
        list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        frameLayout->addWidget(list);
        layout->addWidget(frame);
        m_list = list;
    }

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    buttons->addStretch(1);
    // Shown as written: a "&" is not a shortcut mark.
    m_confirm = new QPushButton(QString(confirmTitle).replace(QLatin1Char('&'), QStringLiteral("&&")), this);
    m_cancel = new QPushButton(QStringLiteral(" 取消"), this);
    // Enter must never act: neither button is a default button.
    for (QPushButton* b : {m_confirm, m_cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setFont(ThemeFont::system(13));
    }
    Theme::styleButton(m_confirm, Theme::ButtonStyle::Prominent,
                       destructive ? ThemeColors::systemRed() : ThemeColors::brandPrimary());
    Theme::styleButton(m_cancel, Theme::ButtonStyle::Bordered);
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    setFocusProxy(m_cancel);

    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (m_onConfirm)
            m_onConfirm();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_onCancel)
            m_onCancel();
    });

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 0);
    shadow->setColor(ThemeColors::withOpacity(Qt::black, 0.25));
    setGraphicsEffect(shadow);
}

QSize ConfirmPanel::sizeHint() const
{
    return QSize(panelWidth, heightForWidth(panelWidth));
}

QSize ConfirmPanel::minimumSizeHint() const
{
    return sizeHint();
}

void ConfirmPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Theme::paintRoundedBox(p, QRectF(rect()), ThemeRadius::card, ThemeColors::warmCard(), QColor());
}

bool ConfirmPanel::focusNextPrevChild(bool)
{
    QPushButton* target = m_cancel->hasFocus() ? m_confirm : m_cancel;
    target->setFocus(Qt::TabFocusReason);
    return true;
}

void ConfirmPanel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        if (m_onCancel)
            m_onCancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Swallowed: confirming takes a click.
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
