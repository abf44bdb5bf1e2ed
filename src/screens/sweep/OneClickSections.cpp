/*
 * Builds the result card of the one-click screen. OneClickResults stacks three OneClickSection
 * widgets, with a thin rule between each pair, and puts a word-wrapped footnote under them. Each
 * section has a header row that takes in the caller's action buttons, a banner that stays hidden
 * until text is set, and a stacked widget that switches between the row list, an empty line and a
 * busy view. showRows is the one place that picks the visible page and fixes the stack's height,
 * so a section's height follows only the row count and the list's hint, never the page on show.
 */
#include "screens/sweep/OneClickSections.h"

#include "app/components/HintBanner.h"
#include "app/components/LoadingView.h"
#include "app/components/Theme.h"
#include "platform/PlaceTexts.h"
#include "screens/kit/ScreenFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace Sweep {

namespace {

// The footnote text under the three sections; it goes through Platform::placeText before it is
// shown.
const QString kFootnote = QStringLiteral(
    "处置口径：缓存条目仅移入回收站（可恢复），系统缓存 com.apple.* 与白名单路径受保护不提供勾选；结束进程不删除文件，"
    "系统关键守护进程与 Tolvra 自身受保护；用户级 LaunchAgent 禁用执行 launchctl bootout + disable（plist 保留可恢复），"
    "登录项不支持单独禁用请用「移除」，系统级 /Library/LaunchAgents、/Library/LaunchDaemons 只展示、不可操作。");

// A one-pixel line with 10 px above and below it. It sits in a holder widget so the margins belong
// to a layout and the line itself keeps its fixed height. Its colour is ink3 at 12% opacity, set
// on the Window role.
QWidget* rule(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 10, 0, 10);
    auto* line = new QWidget(holder);
    line->setFixedHeight(1);
    // Without autoFillBackground a plain QWidget does not paint its Window colour, and the line
    // would not show.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, ThemeColors::withOpacity(ThemeColors::ink3(), 0.12));
    line->setPalette(p);
    column->addWidget(line);
    return holder;
}

} // namespace

OneClickSection::OneClickSection(const OneClickSectionSpec& spec, const QList<QPushButton*>& actions, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(8);
    // The stretch after the summary pushes select-all and the action buttons to the right edge.
    // The summary label starts empty until setSummary fills it.
    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    header->addWidget(Theme::plainLabel(spec.heading, ThemeFont::section(), ThemeColors::ink(), this));
    m_summary = Theme::plainLabel(QString(), ThemeFont::body(11.5), ThemeColors::ink3(), this);
    header->addWidget(m_summary);
    header->addStretch(1);
    m_selectAll = ScreenFrame::button(spec.selectAllText, spec.selectAllName, Theme::ButtonStyle::Bordered, {}, this);
    header->addWidget(m_selectAll);
    for (QPushButton* action : actions) {
        // The buttons are reparented into the section, so they are now destroyed with it, whoever
        // created them.
        action->setParent(this);
        header->addWidget(action);
    }
    column->addLayout(header);
    m_banner = new HintBanner(QString(), this);
    m_banner->hide();
    column->addWidget(m_banner);
    m_stack = new QStackedWidget(this);
    // The list gets the spec's detail-line count and height bound. The stack's pages are, in
    // order, the list, the empty line and the busy view.
    m_list = new OneClickList(spec.lineCount, spec.maxHeight, m_stack);
    m_list->setObjectName(spec.listName);
    m_stack->addWidget(m_list);
    m_empty = Theme::plainLabel(spec.emptyText, ThemeFont::body(11.5), ThemeColors::ink3(), m_stack);
    m_empty->setContentsMargins(0, 8, 0, 8);
    m_empty->setObjectName(QStringLiteral("emptyLine"));
    m_stack->addWidget(m_empty);
    m_busy = new LoadingView(QString(), m_stack);
    m_busy->setObjectName(QStringLiteral("busy"));
    // The fixed 96 px also sets the busy view's minimum height, which showRows uses as the floor
    // of the stack's height whenever there are rows.
    m_busy->setFixedHeight(96);
    m_stack->addWidget(m_busy);
    // The pages' own heights never size the stack: showRows() fixes it.
    for (QWidget* page : {static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_empty), static_cast<QWidget*>(m_busy)})
        page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    column->addWidget(m_stack);
}

void OneClickSection::setSummary(const QString& text)
{
    m_summary->setText(text);
}

void OneClickSection::setBanner(const std::optional<QString>& text)
{
    // With no text the old text is left in place but hidden.
    if (text)
        m_banner->setText(*text);
    m_banner->setVisible(text.has_value());
}

void OneClickSection::showRows(int count, OneClickRowModel::Look look, const std::optional<QString>& busyText)
{
    const bool empty = count == 0;
    // The rows are set even while the busy view is on show, so the list is already current when
    // the act ends and the list page comes back.
    m_list->setRows(count, std::move(look));
    if (busyText) {
        m_busy->setText(*busyText);
        m_stack->setCurrentWidget(m_busy);
    } else {
        // The empty line is chosen only when the count is zero; otherwise the list shows.
        m_stack->setCurrentWidget(empty ? static_cast<QWidget*>(m_empty) : m_list);
    }
    // The section keeps one height for one result: the list's room (the
    // busy view takes the same place), or the empty line. Ticks, panels and
    // acts never move what lies below.
    m_stack->setFixedHeight(empty ? m_empty->sizeHint().height() : std::max(m_list->sizeHint().height(), m_busy->minimumHeight()));
}

OneClickResults::OneClickResults(const QList<QPushButton*>& cacheActions, const QList<QPushButton*>& processActions,
                                 const QList<QPushButton*>& autostartActions, QWidget* parent)
    : QuenlaCard(false, ThemeRadius::card, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(0);
    // Creates a section with its spec and buttons, gives it an object name so it can be found by
    // name, and appends it to the card's column.
    const auto section = [&](const OneClickSectionSpec& spec, const QList<QPushButton*>& actions, const QString& name) {
        auto* part = new OneClickSection(spec, actions, this);
        part->setObjectName(name);
        layout->addWidget(part);
        return part;
    };
    // The cache and process sections show one detail line per row, with bounds of 220 and 240. The
    // autostart section further down shows two detail lines, with a bound of 260.
    m_cache = section({.heading = QStringLiteral("① 缓存文件"),
                       .selectAllText = QStringLiteral("全选可清理"),
                       .selectAllName = QStringLiteral("cacheSelectAll"),
                       .listName = QStringLiteral("cacheList"),
                       .emptyText = QStringLiteral("未发现缓存条目"),
                       .lineCount = 1,
                       .maxHeight = 220},
                      cacheActions, QStringLiteral("cacheSection"));
    layout->addWidget(rule(this));
    m_process = section({.heading = QStringLiteral("② 后台运行程序"),
                         .selectAllText = QStringLiteral("全选可结束"),
                         .selectAllName = QStringLiteral("processSelectAll"),
                         .listName = QStringLiteral("processList"),
                         .emptyText = QStringLiteral("未获取到进程数据"),
                         .lineCount = 1,
                         .maxHeight = 240},
                        processActions, QStringLiteral("processSection"));
    layout->addWidget(rule(this));
    m_autostart = section({.heading = QStringLiteral("③ 开机自启动项"),
                           .selectAllText = QStringLiteral("全选用户级"),
                           .selectAllName = QStringLiteral("autostartSelectAll"),
                           .listName = QStringLiteral("autostartList"),
                           .emptyText = QStringLiteral("未发现开机自启动项"),
                           .lineCount = 2,
                           .maxHeight = 260},
                          autostartActions, QStringLiteral("autostartSection"));
    // 10 px of space separate the last section from the footnote.
    layout->addSpacing(10);
    auto* footnote = Theme::plainLabel(Platform::placeText(kFootnote), ThemeFont::body(10.5), ThemeColors::ink3(), this);
    footnote->setWordWrap(true);
    footnote->setObjectName(QStringLiteral("footnote"));
    layout->addWidget(footnote);
}

} // namespace Sweep
