#include "app/ReportView.h"

#include "app/MarkdownReportWriter.h"
#include "app/components/QuenlaCard.h"
#include "app/components/ResultBar.h"
#include "app/components/SizeTextList.h"
#include "app/components/Theme.h"
#include "platform/DesktopServices.h"
#include "platform/MainQueue.h"
#include "screens/kit/ScreenJobs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace Sweep {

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
    // The action's icon text takes exactly its own width (none when empty,
    // the row's spacing still follows it).
    auto* icon = Theme::plainLabel(m_report.actionIcon(), ThemeFont::system(20), ThemeColors::primaryLabel(), this);
    icon->setObjectName(QStringLiteral("actionIcon"));
    icon->setFixedWidth(icon->fontMetrics().horizontalAdvance(icon->text()));
    header->addWidget(icon);
    auto* title = Theme::plainLabel(QStringLiteral(" 清理报告"), ThemeFont::system(16, QFont::DemiBold),
                                    ThemeColors::primaryLabel(), this);
    title->setObjectName(QStringLiteral("reportTitle"));
    header->addWidget(title);
    header->addStretch(1);
    m_closeTop = new QPushButton(QStringLiteral("关闭"), this);
    m_closeTop->setFont(ThemeFont::system(13));
    Theme::styleButton(m_closeTop, Theme::ButtonStyle::Bordered);
    header->addWidget(m_closeTop);
    m_layout->addLayout(header);

    // 2. Freed space.
    auto* freed = new RoundedBox(ThemeRadius::card, ThemeColors::withOpacity(ThemeColors::brandPrimary(), 0.06),
                               ThemeColors::withOpacity(ThemeColors::brandPrimary(), 0.3), this);
    auto* freedRow = new QHBoxLayout(freed);
    freedRow->setContentsMargins(14, 14, 14, 14);
    freedRow->addWidget(Theme::plainLabel(QStringLiteral("本次释放空间"), ThemeFont::system(13), ThemeColors::secondaryLabel(), freed),
                        0, Qt::AlignVCenter);
    freedRow->addStretch(1);
    auto* freedValue = Theme::plainLabel(ReportTexts::freedText(m_report), ThemeFont::system(26, QFont::Bold),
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
        auto* title = Theme::plainLabel(row.title, ThemeFont::system(12), ThemeColors::secondaryLabel(), this);
        title->setFixedWidth(100);
        title->setObjectName(QStringLiteral("summaryTitle"));
        auto* value = Theme::plainLabel(row.value, ThemeFont::system(12),
                                 row.danger ? ThemeColors::systemRed() : ThemeColors::primaryLabel(), this);
        value->setObjectName(QStringLiteral("summaryValue"));
        line->addWidget(title, 0, Qt::AlignTop);
        line->addWidget(value, 0, Qt::AlignTop);
        line->addStretch(1);
        summary->addLayout(line);
    }
    m_layout->addLayout(summary);

    // 4. List title.
    auto* listTitle = Theme::plainLabel(ReportTexts::listTitle(m_report), ThemeFont::system(13, QFont::DemiBold),
                                 ThemeColors::primaryLabel(), this);
    listTitle->setObjectName(QStringLiteral("listTitle"));
    m_layout->addWidget(listTitle);

    // 5. Per-path list, at most 180 high, padded by 10.
    auto* listFrame = new RoundedBox(12, ThemeColors::warmCard(), ThemeColors::separator(), this);
    auto* frameLayout = new QVBoxLayout(listFrame);
    frameLayout->setContentsMargins(10, 10, 10, 10);
    QList<SizeTextRow> rows;
    for (const ReportTexts::DetailLine& line : ReportTexts::detailLines(m_report))
        rows.append({line.sizeText, line.text, line.failed});
    const SizeTextListStyle style{
        .sizeColumn = 86,
        .rowGap = 3,
        .padding = 4,
        .sizeFont = ThemeFont::system(11, QFont::DemiBold),
        .textFont = ThemeFont::mono(11),
        .maxHeight = listMaxHeight,
        .fitContent = false,
    };
    auto* list = new SizeTextList(rows, style, listFrame);
    list->setLayoutMode(QListView::Batched);
    m_list = list;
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
    // Written on a worker: the Downloads folder is the user's, and the GUI
    // thread never waits on a file system. A press while a save is under
    // way adds nothing.
    if (m_saving)
        return;
    m_saving = true;
    QPointer<ReportView> self(this);
    Jobs::start(Jobs::JobKind::read, [self, report = m_report] {
        std::optional<QString> saved = MarkdownReportWriter::write(report);
        Platform::postToMain([self, saved = std::move(saved)] {
            if (self)
                self->showSaved(saved);
        });
    });
}

void ReportView::showSaved(const std::optional<QString>& saved)
{
    m_saving = false;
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

} // namespace Sweep
