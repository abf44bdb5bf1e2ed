/*
 * Lists the Trash, lets the user permanently delete ticked entries or empty everything the listing
 * shows, and reports each outcome. load runs the scan on the job pool, stores the result, resets
 * the tick model to the listed ids, and calls render, which picks the page to show. requestConfirm
 * records a ConfirmKind, and openPanel builds the confirmation from the current listing.
 * Confirming calls run, which closes the panel and starts either performDeleteSelected (batched
 * through startMove) or performEmptyAll (one startAction job). Each action turns the engine's
 * result into a bar message and, when something was attempted, a CleanupReport for the context's
 * onReport.
 */
#include "screens/files/TrashTabView.h"

#include "platform/PathBytes.h"

#include "app/components/HintBanner.h"
#include "model/NumberText.h"
#include "screens/kit/MoveResultText.h"
#include "screens/kit/RowParts.h"
#include "screens/kit/StatTexts.h"

#include <algorithm>
#include <QSet>
#include <exception>
#include <stdexcept>

namespace Sweep {

namespace {

const QString kHint = QStringLiteral(
    "你可以**勾选特定文件**进行永久删除（支持全选），也可以点\"立即清除回收站\"一次性清空。\n"
    "⚠ 回收站内的删除操作**不可恢复**，请谨慎。");
const QString kLoading = QStringLiteral("正在读取回收站…");
const QString kDeleting = QStringLiteral("正在删除选中条目…");
const QString kEmptying = QStringLiteral("正在清空回收站…");
const QString kEmptyAll = QStringLiteral(" 立即清除回收站（全部）");
const QString kAllClear = QStringLiteral("✓ 回收站已清空");

QString freedText(qint64 freed)
{
    return NumberText::humanSize(freed);
}

// The outcome line of a deletion in batches.
BarMessage deleteMessage(const MoveOutcome& outcome)
{
    // Every batch threw, so nothing was attempted: the bar is an error carrying only the last
    // thrown reason. With no batches at all this test fails and the shared wording is used. For
    // example, 3 batches with 3 thrown gives this error; 3 batches with 1 thrown goes to
    // MoveResultText with distinct reasons and the last error.
    if (!outcome.batchSizes.isEmpty() && outcome.thrownBatches == outcome.batchSizes.size())
        return {QStringLiteral("删除失败：") + outcome.lastError.value_or(QString()), BarKind::err};
    // A batch refused as a whole has no line of its own: its reason follows.
    return MoveResultText::message(outcome, MoveResultText::Wording{
                                                .done = QStringLiteral("已永久删除 %1 个条目（释放 %2）"),
                                                .reasons = MoveResultText::Reasons::distinct,
                                                .lastError = true,
                                            });
}

// The outcome line of emptying the Trash: a success only when everything
// listed went (or was gone already) and nothing is left in the Trash; a
// Trash not empty is a warning, a failed entry an error.
BarMessage emptyMessage(const TrashService::EmptyResult& r)
{
    const qint64 failed = r.failures.size();
    // Result lines that are not failures count as removed; for example, 12 results with 2 failures
    // gives 10.
    const qint64 ok = r.results.size() - failed;
    // Entries another program removed first: neither removed nor failed.
    const QString gone = r.gone.isEmpty() ? QString()
                                          : QStringLiteral("；%1 个条目已不在回收站中").arg(r.gone.size());
    // Success needs all three conditions: no failure, nothing remaining, and a successful read of
    // the Trash afterwards. A Trash that could not be re-read is never called empty.
    if (failed == 0 && r.remaining == 0 && r.readAfter)
        return {QStringLiteral("✓ 回收站已清空（释放 %1）").arg(freedText(r.freed)) + gone, BarKind::ok};
    QString text = failed > 0 ? MoveResultText::partial(ok, failed, r.freed, r.results, MoveResultText::Reasons::distinct)
                              : QStringLiteral("已永久删除 %1 个条目（释放 %2）").arg(ok).arg(freedText(r.freed));
    text += gone;
    // At most one trailing clause is added, tested in this order: an unreadable Trash, then
    // entries left with no failure (they were not in the confirmed listing), then entries left
    // alongside failures. For example, failed 0, readAfter true and remaining 4 gives a warning
    // about 4 unlisted entries.
    if (!r.readAfter)
        text += QStringLiteral("；无法读取回收站，不能确认已清空");
    else if (failed == 0)
        text += QStringLiteral("；回收站未清空：另有 %1 个条目不在确认的列表中，未删除").arg(r.remaining);
    else if (r.remaining > 0)
        text += QStringLiteral("；回收站未清空：仍有 %1 个条目").arg(r.remaining);
    // Any failure makes the line an error. Otherwise it is a warning, because the full-success
    // case already returned above.
    return {text, failed > 0 ? BarKind::err : BarKind::warn};
}

} // namespace

// Column order here must match the cell order built in cells below, since each row is painted
// column by column.
ListLayout TrashRow::layout()
{
    return ListLayout{
        .columns = {
            ListColumn{.title = QStringLiteral("文件名"), .width = 0, .align = Qt::AlignLeft},
            ListColumn{.title = QStringLiteral("类型"), .width = 90, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("大小"), .width = 90, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("修改日期"), .width = 150, .align = Qt::AlignRight},
        },
        .dividerInset = 12,
    };
}

RowCells TrashRow::cells(const TrashItem& item)
{
    // The name goes through Platform::shownPath before display and is cut in the middle, so both
    // its start and its extension stay visible in a narrow column.
    RowCell name = RowParts::textCell(Platform::shownPath(item.name), ThemeFont::system(13), ThemeColors::ink());
    name.elide = Qt::ElideMiddle;
    return RowCells{.cells = {
                        name,
                        RowParts::textCell(item.kind, ThemeFont::system(12), ThemeColors::ink2()),
                        RowParts::sizeCell(item.size),
                        RowParts::textCell(item.date, ThemeFont::system(12), ThemeColors::ink2()),
                    }};
}

TrashTabView::Ports TrashTabView::enginePorts()
{
    return Ports{
        .scan = [] { return TrashService::scan(); },
        .deleteBatch =
            [](const QStringList& paths, const AsListed& listed) {
                // The engine's DeleteResult is repacked into the shared BatchResult (results,
                // freed, removed), so the batch mover can treat this screen like the others.
                TrashService::DeleteResult r = TrashService::deleteSelected(paths, listed);
                BatchResult out;
                out.results = std::move(r.results);
                out.freed = r.freed;
                out.removed = std::move(r.removed);
                return out;
            },
        .emptyTrash = [](const AsListed& listed) { return TrashService::emptyTrash(listed); },
        .maxBatch = TrashService::maxBatch,
        .desktop = {},
    };
}

// Builds the rows top to bottom: stat cards, hint, result bar, action buttons, then the content
// pages (list and access banner).
TrashTabView::TrashTabView(const ScreenContext& context, Ports ports, QWidget* parent)
    : ScreenFrame(parent), m_context(context), m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("trashTab"));

    m_countCard = new StatCard(QStringLiteral("条目数"), QStringLiteral("0"), this);
    m_sizeCard = new StatCard(QStringLiteral("占用空间"), NumberText::humanSize(0), this);
    m_timeCard = new StatCard(QStringLiteral("扫描时间"), StatTexts::none(), this);
    addRow(statRow({m_countCard, m_sizeCard, m_timeCard}));

    auto* hint = new HintBanner(kHint, this);
    hint->setObjectName(QStringLiteral("hint"));
    addRow(hint);

    addResultBar();

    auto* actions = new QHBoxLayout();
    actions->setSpacing(10);
    m_deleteButton = button(QString(), QStringLiteral("deleteButton"), Theme::ButtonStyle::Prominent,
                            ThemeColors::systemRed(), this);
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { requestConfirm(ConfirmKind::deleteSelected); });
    actions->addWidget(m_deleteButton);
    m_emptyButton = button(kEmptyAll, QStringLiteral("emptyAllButton"), Theme::ButtonStyle::Bordered, {}, this);
    connect(m_emptyButton, &QPushButton::clicked, this, [this] { requestConfirm(ConfirmKind::emptyAll); });
    actions->addWidget(m_emptyButton);
    auto* refresh = button(QStringLiteral(" 刷新"), QStringLiteral("refreshButton"), Theme::ButtonStyle::Bordered, {}, this);
    connect(refresh, &QPushButton::clicked, this, &TrashTabView::load);
    actions->addWidget(refresh);
    actions->addStretch(1);
    addRow(actions);

    addContent();

    m_panel = new ListPanel(TrashRow::layout(), &m_model, this);
    m_panel->setEmptyText(QStringLiteral("回收站是空的"));
    addPage(m_panel);
    m_banner = permissionBanner(TCCBanner::AccessPlace::trash, TrashServiceError::noAccess().description(),
                                [this] { m_ports.desktop.openSettings(); }, [this] { load(); }, this);
    addBanner(m_banner);
    // The cell callback indexes m_result by row; load sets m_result before resetting the model to
    // the same items, so both stay in step.
    m_model.setCells([this](int row, bool) { return TrashRow::cells(m_result->items.at(row)); });
    connect(&m_model, &CheckListModel::tickedChanged, this, &TrashTabView::render);
    connect(this, &ScreenFrame::confirmVisibleChanged, this, [this](bool visible) {
        // Any close of the confirmation forgets the kind, so a later rescan in load does not
        // reopen a panel the user dismissed.
        if (!visible)
            m_confirmKind.reset();
    });
    // A preview left open by an earlier screen goes away.
    if (m_ports.desktop.preview)
        m_ports.desktop.preview(std::nullopt);
    // The first render has no result yet: zero counts, no scan time, nothing shown in the content
    // area.
    render();
}

QList<TrashItem> TrashTabView::selectedItems() const
{
    // Without a listing nothing can be ticked; otherwise this returns the listed items whose ids
    // are ticked in the model.
    return m_result ? tickedRecords(m_result->items, m_model) : QList<TrashItem>();
}

QString TrashTabView::scanTimeText() const
{
    return m_scannedAt ? m_scannedAt->toString(QStringLiteral("HH:mm:ss")) : StatTexts::none();
}

void TrashTabView::load()
{
    m_loading = true;
    setBar(std::nullopt);
    render();
    jobs().run<TrashScanResult>(m_ports.scan, [this](TrashScanResult result) {
        // The new listing replaces the old one whole, and the model is reset to its ids. The scan
        // time is the moment the result arrives, not when scanning began.
        m_result = std::move(result);
        m_scannedAt = QDateTime::currentDateTime();
        m_model.reset(recordIds(m_result->items));
        m_loading = false;
        render();
        // An open panel follows the new listing; emptying a Trash now
        // listed as empty is no longer offered.
        if (m_confirmKind == ConfirmKind::emptyAll && !canEmptyAll())
            closeConfirm();
        else if (m_confirmKind)
            openPanel();
    });
}

bool TrashTabView::canEmptyAll() const
{
    return !m_loading && !isMoving() && m_result && m_result->count > 0;
}

bool TrashTabView::isAllClear() const
{
    // inRemoval must also be zero, so a Trash whose count is 0 but still has entries being removed
    // is not called clear; a denied read never is.
    return m_result && !m_result->permissionDenied && m_result->count == 0 && m_result->inRemoval == 0;
}

void TrashTabView::requestConfirm(ConfirmKind kind)
{
    // One deletion or emptying of the Trash at a time.
    if (isMoving())
        return;
    // A deletion needs at least one tick, and emptying needs canEmptyAll; otherwise the request is
    // ignored and no panel opens.
    if (kind == ConfirmKind::deleteSelected && m_model.tickedCount() == 0)
        return;
    if (kind == ConfirmKind::emptyAll && !canEmptyAll())
        return;
    // Set before openPanel, which does nothing without a kind.
    m_confirmKind = kind;
    openPanel();
}

void TrashTabView::openPanel()
{
    if (!m_confirmKind)
        return;
    // Copied to a local before openConfirm, which can reset m_confirmKind; the copy is written
    // back at the end.
    const ConfirmKind kind = *m_confirmKind;
    if (kind == ConfirmKind::deleteSelected) {
        const QList<TrashItem> items = selectedItems();
        qint64 total = 0;
        QList<ConfirmItem> rows;
        rows.reserve(items.size());
        for (const TrashItem& item : items) {
            // The total is the sum of the ticked entries' sizes; for example, entries of 1, 2 and
            // 3 MB show 6 MB.
            total += item.size;
            rows.append(ConfirmItem{.size = item.size, .text = item.name});
        }
        openConfirm(ConfirmSpec{
            .title = QStringLiteral("⚠ 最终确认（仅删除选中）"),
            .message = QStringLiteral("以下 **%1** 个条目（共 **%2**）将被**永久删除**，不可恢复：")
                           .arg(items.size())
                           .arg(NumberText::humanSize(total)),
            .items = rows,
            .confirmTitle = QStringLiteral("✔ 确认删除"),
            .destructive = true,
            .onConfirm = [this] { run(ConfirmKind::deleteSelected); },
        });
    } else {
        // The whole-Trash panel lists no rows; its count and size come from the scan, or 0 without
        // one.
        openConfirm(ConfirmSpec{
            .title = QStringLiteral("⚠ 最终确认（全部清空）"),
            .message = QStringLiteral("以下 **%1** 个条目（共 **%2**）将被**永久删除**，不可恢复。")
                           .arg(m_result ? m_result->count : 0)
                           .arg(NumberText::humanSize(m_result ? m_result->totalBytes : 0)),
            .items = {},
            .confirmTitle = QStringLiteral("✔ 确认清除"),
            .destructive = true,
            .onConfirm = [this] { run(ConfirmKind::emptyAll); },
        });
    }
    // openConfirm closes an open panel first, which clears the kind.
    m_confirmKind = kind;
}

void TrashTabView::run(ConfirmKind kind)
{
    // Closing first also clears m_confirmKind through confirmVisibleChanged, so the rescan after
    // the action does not reopen the panel.
    closeConfirm();
    if (kind == ConfirmKind::deleteSelected)
        performDeleteSelected();
    else
        performEmptyAll();
}

void TrashTabView::performDeleteSelected()
{
    QStringList paths;
    const QList<TrashItem> items = selectedItems();
    for (const TrashItem& item : items)
        paths << item.path;
    // Nothing ticked means no move, no bar and no report.
    if (paths.isEmpty())
        return;
    // The engine gets the listing's roots and the chosen items, so it can check that each path
    // still names what the scan listed.
    const AsListed asListed = AsListed::of(m_result ? m_result->roots : QList<FolderIdentity>(), items);
    // The disk state before the move is taken for the report; DiskInfo::empty is used when the
    // context offers no snapshot.
    const DiskInfo before = m_context.diskSnapshot ? m_context.diskSnapshot() : DiskInfo::empty;
    // The selection is on its way (its ticks cleared): it cannot be
    // confirmed a second time.
    startMove(m_model,
                    MoveRequest{
                        .paths = paths,
                        .maxBatch = m_ports.maxBatch,
                        // The engine judges each entry against the listing,
                        // a folder by its identity, as emptying does.
                        .move =
                            [deleteBatch = m_ports.deleteBatch, asListed](const QStringList& batch) {
                                // A missing engine becomes a thrown batch, counted in
                                // thrownBatches like any batch the engine refused.
                                if (!deleteBatch)
                                    throw std::runtime_error("no engine");
                                return deleteBatch(batch, asListed);
                            },
                        .readDisk = m_ports.desktop.readDisk,
                        .diskBefore = before,
                        .action = ReportActionType::deleteTrashItems,
                        // A deletion refused as a whole in every batch
                        // attempted nothing: no report.
                        .reportIf = [](const MoveOutcome& o) { return o.thrownBatches < o.batchSizes.size(); },
                    },
                    m_context.onReport, [](const MoveOutcome& outcome) { return deleteMessage(outcome); }, kDeleting);
}

void TrashTabView::performEmptyAll()
{
    // Refuses a second emptying while an action runs, and refuses to empty without a listing to
    // hold the engine to.
    if (!m_result || isMoving())
        return;
    const DiskInfo before = m_context.diskSnapshot ? m_context.diskSnapshot() : DiskInfo::empty;
    struct Done {
        BarMessage message;
        std::optional<CleanupReport> report;
    };
    // The confirmation showed this listing: the engine empties only it.
    const TrashScanResult shown = *m_result;
    // The listing is captured by value, so a rescan that replaces m_result cannot change what this
    // job empties.
    startAction<std::shared_ptr<Done>>(
        kEmptying, 0,
        [empty = m_ports.emptyTrash, readDisk = m_ports.desktop.readDisk, before, shown] {
            TrashService::EmptyResult r;
            // A throw from the engine becomes an error bar with no report.
            try {
                if (!empty)
                    throw std::runtime_error("no engine");
                r = empty(AsListed::of(shown.roots, shown.items));
            } catch (const std::exception& e) {
                return std::make_shared<Done>(
                    Done{{QStringLiteral("清空回收站失败：") + QString::fromUtf8(e.what()), BarKind::err}, std::nullopt});
            }
            // The bar and the report tell the engine's own lines: what went,
            // and why each entry that stayed did.
            const DiskInfo after = readDisk ? readDisk() : DiskInfo::empty;
            return std::make_shared<Done>(
                Done{emptyMessage(r), CleanupReport(ReportActionType::emptyTrash, r.freed, r.results, r.removed, before, after)});
        },
        [onReport = m_context.onReport](const std::shared_ptr<Done>& done) -> std::optional<BarMessage> {
            // Runs when the job finishes. A report goes to onReport only when the engine returned;
            // the message is what the action shows in the result bar.
            if (done->report && onReport)
                onReport(*done->report);
            return done->message;
        });
}

void TrashTabView::render()
{
    // A Trash that could not be read was not counted: no figure, not 0.
    const bool uncounted = m_result && m_result->permissionDenied;
    // A denied read shows the none text on both count and size, rather than a 0 that was never
    // counted.
    m_countCard->setValue(uncounted ? StatTexts::none() : QString::number(m_result ? m_result->count : 0));
    m_sizeCard->setValue(uncounted ? StatTexts::none() : NumberText::humanSize(m_result ? m_result->totalBytes : 0));
    m_timeCard->setValue(scanTimeText());
    m_deleteButton->setText(QStringLiteral(" 删除选中（%1）").arg(m_model.tickedCount()));
    // The label always shows the tick count, but the button is enabled only with at least one tick
    // and no action running.
    m_deleteButton->setEnabled(m_model.tickedCount() > 0 && !isMoving());
    m_emptyButton->setText(isAllClear() ? kAllClear : kEmptyAll);
    m_emptyButton->setEnabled(canEmptyAll());
    // Page priority: a running action's text, then the scan's loading text, then the access banner
    // for a denied read, then the list, and with no result yet, nothing.
    if (const std::optional<QString> waiting = actionText())
        showLoading(*waiting);
    else if (m_loading)
        showLoading(kLoading);
    else if (m_result && m_result->permissionDenied)
        showBanner(m_banner);
    else if (m_result)
        showList(m_panel);
    else
        showNothing();
}

} // namespace Sweep
