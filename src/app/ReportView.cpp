#include "app/ReportView.h"

#include "app/MarkdownReportWriter.h"
#include "app/components/ResultBar.h"
#include "app/components/Theme.h"
#include "platform/DesktopServices.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kSizeColumn = 86;
constexpr int kColumnGap = 8;
constexpr int kRowGap = 3;
constexpr int kListPadding = 4;

class DetailModel : public QAbstractListModel {
public:
    enum Roles { SizeTextRole = Qt::UserRole + 1, FailedRole };
    DetailModel(QList<ReportTexts::DetailLine> lines, QObject* parent)
        : QAbstractListModel(parent), m_lines(std::move(lines)) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_lines.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_lines.size())
            return {};
        const ReportTexts::DetailLine& line = m_lines.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return line.text;
        case SizeTextRole:
            return line.sizeText;
        case FailedRole:
            return line.failed;
        default:
            return {};
        }
    }

private:
    QList<ReportTexts::DetailLine> m_lines;
};

// One line: the size in an 86 px column, then the path (monospaced) on at
// most two lines, the rest elided. Drawn as plain text.
class DetailDelegate : public QStyledItemDelegate {
public:
    explicit DetailDelegate(QListView* view) : QStyledItemDelegate(view), m_view(view)
    {
        m_textFont = ThemeFont::mono(11);
        m_sizeFont = ThemeFont::system(11, QFont::DemiBold);
    }

    int textWidth() const
    {
        return std::max(40, m_view->viewport()->width() - kSizeColumn - kColumnGap);
    }

    int lineCount(const QString& text) const
    {
        if (text.contains(QLatin1Char('\n')))
            return 2;
        return QFontMetrics(m_textFont).horizontalAdvance(text) > textWidth() ? 2 : 1;
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int lineHeight = std::max(QFontMetrics(m_textFont).height(), QFontMetrics(m_sizeFont).height());
        const int lines = lineCount(index.data(Qt::DisplayRole).toString());
        const bool last = index.row() == index.model()->rowCount() - 1;
        return QSize(m_view->viewport()->width(), lines * lineHeight + (last ? 0 : kRowGap));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const QRect r = option.rect;
        const QFontMetrics fm(m_textFont);
        const int lineHeight = std::max(fm.height(), QFontMetrics(m_sizeFont).height());
        const bool failed = index.data(DetailModel::FailedRole).toBool();

        painter->setFont(m_sizeFont);
        painter->setPen(failed ? ThemeColors::systemRed() : ThemeColors::secondaryLabel());
        painter->drawText(QRect(r.left(), r.top(), kSizeColumn, lineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(DetailModel::SizeTextRole).toString());

        const int x = r.left() + kSizeColumn + kColumnGap;
        const int w = std::max(1, r.right() - x + 1);
        const QString text = index.data(Qt::DisplayRole).toString();
        painter->setFont(m_textFont);
        painter->setPen(ThemeColors::primaryLabel());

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
            painter->drawText(QRect(x, r.top(), w, lineHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              line1);
            if (second.isValid()) {
                QString rest = text.mid(second.textStart());
                rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
                painter->drawText(QRect(x, r.top() + lineHeight, w, lineHeight),
                                  Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                  fm.elidedText(rest, Qt::ElideRight, w));
            }
        }
        painter->restore();
    }

private:
    QListView* m_view;
    QFont m_textFont;
    QFont m_sizeFont;
};

class DetailListView : public QListView {
public:
    explicit DetailListView(QWidget* parent) : QListView(parent) {}
    void setPadding(int padding) { setViewportMargins(padding, padding, padding, padding); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QListView::resizeEvent(event);
        doItemsLayout();   // line counts depend on the width
    }
};

// A rounded, tinted or plain box behind a group of widgets.
class BoxFrame : public QWidget {
public:
    BoxFrame(qreal radius, QColor fill, QColor stroke, QWidget* parent)
        : QWidget(parent), m_radius(radius), m_fill(std::move(fill)), m_stroke(std::move(stroke)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Theme::paintRoundedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_fill, m_stroke);
    }

private:
    qreal m_radius;
    QColor m_fill;
    QColor m_stroke;
};

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    Theme::setTextColor(label, color);
    return label;
}

} // namespace

ReportView::ReportView(const CleanupReport& report, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_report(report), m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("reportView"));
    setFixedSize(viewSize, viewSize);
    setAttribute(Qt::WA_StyledBackground, false);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(24, 24, 24, 24);
    m_layout->setSpacing(14);

    // 1. Header.
    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    header->addWidget(plainLabel(m_report.actionIcon(), ThemeFont::system(20), ThemeColors::primaryLabel(), this));
    header->addWidget(
        plainLabel(QStringLiteral(" 清理报告"), ThemeFont::system(16, QFont::DemiBold), ThemeColors::primaryLabel(), this));
    header->addStretch(1);
    m_closeTop = new QPushButton(QStringLiteral("关闭"), this);
    m_closeTop->setFont(ThemeFont::system(13));
    Theme::styleButton(m_closeTop, Theme::ButtonStyle::Bordered);
    header->addWidget(m_closeTop);
    m_layout->addLayout(header);

    // 2. Freed space.
    auto* freed = new BoxFrame(ThemeRadius::card, ThemeColors::withOpacity(ThemeColors::brandPrimary(), 0.06),
                               ThemeColors::withOpacity(ThemeColors::brandPrimary(), 0.3), this);
    auto* freedRow = new QHBoxLayout(freed);
    freedRow->setContentsMargins(14, 14, 14, 14);
    freedRow->addWidget(plainLabel(QStringLiteral("本次释放空间"), ThemeFont::system(13), ThemeColors::secondaryLabel(), freed),
                        0, Qt::AlignVCenter);
    freedRow->addStretch(1);
    auto* freedValue = plainLabel(ReportTexts::freedText(m_report), ThemeFont::system(26, QFont::Bold),
                                  ThemeColors::brandPrimary(), freed);
    freedValue->setObjectName(QStringLiteral("freedValue"));
    freedRow->addWidget(freedValue, 0, Qt::AlignVCenter);
    m_layout->addWidget(freed);

    // 3. Summary.
    auto* summary = new QVBoxLayout();
    summary->setSpacing(8);
    for (const ReportTexts::SummaryRow& row : ReportTexts::summaryRows(m_report)) {
        auto* line = new QHBoxLayout();
        line->setSpacing(8);
        auto* title = plainLabel(row.title, ThemeFont::system(12), ThemeColors::secondaryLabel(), this);
        title->setFixedWidth(100);
        title->setObjectName(QStringLiteral("summaryTitle"));
        auto* value = plainLabel(row.value, ThemeFont::system(12),
                                 row.danger ? ThemeColors::systemRed() : ThemeColors::primaryLabel(), this);
        value->setObjectName(QStringLiteral("summaryValue"));
        line->addWidget(title, 0, Qt::AlignTop);
        line->addWidget(value, 0, Qt::AlignTop);
        line->addStretch(1);
        summary->addLayout(line);
    }
    m_layout->addLayout(summary);

    // 4. List title.
    auto* listTitle = plainLabel(ReportTexts::listTitle(m_report), ThemeFont::system(13, QFont::DemiBold),
                                 ThemeColors::primaryLabel(), this);
    listTitle->setObjectName(QStringLiteral("listTitle"));
    m_layout->addWidget(listTitle);

    // 5. Per-path list, at most 180 high, padded by 10.
    auto* listFrame = new BoxFrame(12, ThemeColors::warmCard(), ThemeColors::separator(), this);
    auto* frameLayout = new QVBoxLayout(listFrame);
    frameLayout->setContentsMargins(10, 10, 10, 10);
    auto* list = new DetailListView(listFrame);
    list->setPadding(kListPadding);
    m_list = list;
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setLayoutMode(QListView::Batched);
    m_list->setModel(new DetailModel(ReportTexts::detailLines(m_report), m_list));
    m_list->setItemDelegate(new DetailDelegate(m_list));
    m_list->setMaximumHeight(listMaxHeight);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    frameLayout->addWidget(m_list);
    m_layout->addWidget(listFrame, 1);

    // 6. The save message (added on the first save, above the buttons).
    // 7. Buttons.
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_download = new QPushButton(QStringLiteral(" 下载 Markdown 报告"), this);
    m_closeBottom = new QPushButton(QStringLiteral(" 关闭"), this);
    for (QPushButton* b : {m_download, m_closeBottom, m_closeTop}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setFont(ThemeFont::system(13));
        b->setCursor(Qt::PointingHandCursor);
    }
    Theme::styleButton(m_download, Theme::ButtonStyle::Prominent);
    Theme::styleButton(m_closeBottom, Theme::ButtonStyle::Bordered);
    buttons->addWidget(m_download);
    buttons->addWidget(m_closeBottom);
    m_layout->addLayout(buttons);

    connect(m_download, &QPushButton::clicked, this, &ReportView::downloadMarkdown);
    auto close = [this] {
        if (m_onClose)
            m_onClose();
    };
    connect(m_closeTop, &QPushButton::clicked, this, close);
    connect(m_closeBottom, &QPushButton::clicked, this, close);
}

void ReportView::downloadMarkdown()
{
    const std::optional<QString> saved = MarkdownReportWriter::write(m_report);
    m_message = ReportTexts::saveMessage(saved);
    const BarKind kind = m_message->failed ? BarKind::err : BarKind::ok;
    if (!m_bar) {
        m_bar = new ResultBar(m_message->text, kind, this);
        m_bar->setObjectName(QStringLiteral("saveMessage"));
        m_layout->insertWidget(m_layout->count() - 1, m_bar);
    } else {
        m_bar->setMessage(m_message->text, kind);
    }
    if (saved) {
        m_lastSaved = saved;
        Platform::DesktopServices::instance().revealInFileManager(*saved);
    }
}

void ReportView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ThemeColors::warmCard());
}
