#include "screens/files/LargeFoldersTabView.h"

#include "app/components/ConfirmText.h"
#include "app/components/EmptyStateView.h"
#include "app/components/HintBanner.h"
#include "app/components/LoadingView.h"
#include "engines/LargeFolderScanner.h"
#include "model/NumberText.h"
#include "screens/files/FolderCard.h"
#include "screens/kit/FileListScreen.h"
#include "screens/kit/MoveFlow.h"
#include "screens/kit/StatTexts.h"
#include "platform/PlaceTexts.h"
#include "screens/kit/KeysNotice.h"

#include <QHash>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QStackedWidget>

#include <algorithm>
#include <memory>

namespace Sweep {

namespace {

const QString kHint = QStringLiteral(
    "全盘扫描（排除虚拟文件系统），基于 Spotlight 索引，通常 **5-15 秒**完成。\n"
    "自动识别每个文件夹的**功能用途**和**清理建议**，标记为**可安全处理**项（缓存/日志/临时等可再生内容）。");
const QString kLoading = QStringLiteral("正在扫描大文件夹并识别用途，预计 3-4 分钟，请稍候…");
const QString kLoadingNote = QStringLiteral("基于 Spotlight 索引聚合各目录占用，可能需要一些时间。");
const QString kPermission = QStringLiteral(
    "需要「完全磁盘访问」授权才能全盘扫描。请在系统设置中勾选本应用，然后点击「授权后重新扫描」。");
const QString kNoun = QStringLiteral("文件夹");
const QString kProtectedHelp = QStringLiteral("受保护目录，不可移入回收站");

// The long-scan loading page: a larger spinner over two lines.
QWidget* loadingPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("folderLoading"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 60, 0, 60);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(new Spinner(24, page), 0, Qt::AlignHCenter);
    auto* text = Theme::plainLabel(kLoading, ThemeFont::system(13), ThemeColors::ink2(), page);
    text->setObjectName(QStringLiteral("loadingText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto* note = Theme::plainLabel(Platform::placeText(kLoadingNote), ThemeFont::system(11), ThemeColors::ink2(), page);
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    column->addStretch(1);
    return page;
}

} // namespace

LargeFoldersTabView::Ports LargeFoldersTabView::enginePorts()
{
    Ports ports;
    ports.scan = [](int minMB, const Platform::ScanStop& stop) {
        return LargeFolderScanner::scan(minMB, LargeFolderScanner::timeoutPerDir, stop);
    };
    ports.move = [](const QStringList& paths, const AsListed& listed) { return LargeFolderScanner::moveToTrash(paths, listed); };
    ports.maxBatch = LargeFileScanner::maxBatch;
    ports.protectedAmong = [](const QStringList& paths) { return LargeFolderScanner::protectedAmong(paths); };
    return ports;
}

QString LargeFoldersTabView::sizeLabel(int minMB)
{
    return minMB < 1000 ? QStringLiteral("%1 MB").arg(minMB) : QStringLiteral("%1 GB").arg(minMB / 1000);
}

LargeFoldersTabView::LargeFoldersTabView(const ScreenContext& context, Ports ports, QWidget* parent)
    : ScreenFrame(parent), m_context(context), m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("largeFoldersTab"));

    auto* hint = new HintBanner(kHint, this);
    hint->setObjectName(QStringLiteral("hint"));
    addRow(hint);

    auto* pickerRow = new QHBoxLayout();
    pickerRow->setSpacing(16);
    pickerRow->addWidget(Theme::plainLabel(QStringLiteral("最小文件夹大小："), ThemeFont::system(13), ThemeColors::ink2(), this));
    QStringList labels;
    for (int option : sizeOptions)
        labels << sizeLabel(option);
    m_picker = new SegmentedPicker(labels, 0, [this](int index) { setMinMB(sizeOptions.value(index, 200)); }, this);
    m_picker->setFixedWidth(360);
    pickerRow->addWidget(m_picker);
    pickerRow->addStretch(1);
    auto* rescan = button(QStringLiteral(" 重新扫描"), QStringLiteral("rescanButton"), Theme::ButtonStyle::Bordered, {}, this);
    connect(rescan, &QPushButton::clicked, this, &LargeFoldersTabView::load);
    pickerRow->addWidget(rescan);
    addRow(pickerRow);

    addResultBar();
    addContent();

    m_loadingPage = loadingPage(this);
    addPage(m_loadingPage);

    // The result page: statistics, actions, then the cards or the empty state.
    m_resultPage = new QWidget(this);
    m_resultPage->setObjectName(QStringLiteral("folderResult"));
    auto* page = new QVBoxLayout(m_resultPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(12);
    m_countCard = new StatCard(QStringLiteral("找到文件夹"), StatTexts::count(0), m_resultPage);
    m_totalCard = new StatCard(QStringLiteral("总占用"), NumberText::humanSize(0), m_resultPage);
    m_timeCard = new StatCard(QStringLiteral("扫描耗时"), StatTexts::none(), m_resultPage);
    m_scannedCard = new StatCard(QStringLiteral("扫描文件数"), QStringLiteral("0"), m_resultPage);
    page->addLayout(statRow({m_countCard, m_totalCard, m_timeCard, m_scannedCard}));

    auto* actions = new QHBoxLayout();
    actions->setSpacing(10);
    m_safeButton = button(QString(), QStringLiteral("safeButton"), Theme::ButtonStyle::Prominent, ThemeColors::brandPrimary(),
                          m_resultPage);
    connect(m_safeButton, &QPushButton::clicked, this, &LargeFoldersTabView::tickSafeAndConfirm);
    actions->addWidget(m_safeButton);
    m_moveButton = button(QString(), QStringLiteral("moveButton"), Theme::ButtonStyle::Prominent, ThemeColors::systemRed(),
                          m_resultPage);
    connect(m_moveButton, &QPushButton::clicked, this, &LargeFoldersTabView::requestMove);
    actions->addWidget(m_moveButton);
    actions->addStretch(1);
    auto* refresh = button(QStringLiteral(" 刷新"), QStringLiteral("refreshButton"), Theme::ButtonStyle::Bordered, {}, m_resultPage);
    connect(refresh, &QPushButton::clicked, this, &LargeFoldersTabView::load);
    actions->addWidget(refresh);
    page->addLayout(actions);

    m_listStack = new QStackedWidget(m_resultPage);
    m_scroll = new QScrollArea(m_listStack);
    m_scroll->setObjectName(QStringLiteral("folderList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cardHost = new QWidget(m_scroll);
    m_cardColumn = new QVBoxLayout(m_cardHost);
    m_cardColumn->setContentsMargins(0, 2, 6, 2);
    m_cardColumn->setSpacing(10);
    m_cardColumn->addStretch(1);
    m_scroll->setWidget(m_cardHost);
    // More cards as the list grows or scrolls toward its end.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &LargeFoldersTabView::fillCards);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &LargeFoldersTabView::fillCards);
    m_listStack->addWidget(m_scroll);
    m_empty = new EmptyStateView(QString(), QString(), m_listStack);
    m_empty->setObjectName(QStringLiteral("emptyState"));
    m_listStack->addWidget(m_empty);
    page->addWidget(m_listStack, 1);
    addPage(m_resultPage);

    m_banner = permissionBanner(TCCBanner::AccessPlace::home, kPermission, [this] { m_ports.desktop.openSettings(); }, [this] { load(); }, this);
    addBanner(m_banner);

    m_model.setCheckable([this](int row) { return !m_protected.contains(m_model.idAt(row)); });
    connect(&m_model, &CheckListModel::toggleRefused, this,
            [this] { setBar(BarMessage{kProtectedHelp, BarKind::warn}); });
    connect(&m_model, &CheckListModel::tickedChanged, this, [this] {
        syncCards();
        render();
    });
    // A preview left open by an earlier screen goes away.
    if (m_ports.desktop.preview)
        m_ports.desktop.preview(std::nullopt);
    render();
}

void LargeFoldersTabView::setMinMB(int minMB)
{
    m_minMB = minMB;
    m_picker->setCurrent(static_cast<int>(sizeOptions.indexOf(minMB)));
    render();
}

QList<LargeFolder> LargeFoldersTabView::selectedFolders() const
{
    return m_result ? tickedRecords(m_result->items, m_model) : QList<LargeFolder>();
}

QList<LargeFolder> LargeFoldersTabView::safeItems() const
{
    QList<LargeFolder> out;
    if (m_result) {
        for (const LargeFolder& folder : m_result->items) {
            if (folder.safe && !m_protected.contains(folder.id))
                out.append(folder);
        }
    }
    return out;
}

bool LargeFoldersTabView::showsEmpty() const
{
    return m_listStack->currentWidget() == m_empty;
}

void LargeFoldersTabView::load()
{
    m_loading = true;
    setBar(std::nullopt);
    render();
    const int minMB = m_minMB;
    // Which listed folders are protected is judged with the scan, off the
    // GUI thread, with the protected places resolved once for all.
    struct Scanned {
        LargeFolderScanResult result;
        QSet<QUuid> protectedIds;
    };
    jobs().scan<Scanned>(
        [scan = m_ports.scan, protectedAmong = m_ports.protectedAmong, isProtected = m_ports.isProtected,
         minMB](const Platform::ScanStop& stop) {
            Scanned scanned{scan(minMB, stop), {}};
            if (isProtected) {
                for (const LargeFolder& folder : scanned.result.items) {
                    if (isProtected(folder.path))
                        scanned.protectedIds.insert(folder.id);
                }
            } else if (protectedAmong && !scanned.result.items.isEmpty()) {
                QStringList paths;
                for (const LargeFolder& folder : scanned.result.items)
                    paths.append(folder.path);
                const QStringList found = protectedAmong(paths);
                const QSet<QString> kept(found.cbegin(), found.cend());
                for (const LargeFolder& folder : scanned.result.items) {
                    if (kept.contains(folder.path))
                        scanned.protectedIds.insert(folder.id);
                }
            }
            return scanned;
        },
        [this](Scanned scanned) {
            m_result = std::move(scanned.result);
            m_loading = false;
            m_protected = std::move(scanned.protectedIds);
            showKeysNotice(this, m_result->keysNotice);
            rebuildCards();
            m_model.reset(recordIds(m_result->items));
            if (m_result->permissionDenied)
                setBar(BarMessage{Platform::placeText(QStringLiteral("扫描需要「完全磁盘访问」授权")), BarKind::err});
            render();
            if (isConfirmVisible())
                openMovePanel();
        });
}

void LargeFoldersTabView::toggle(const LargeFolder& folder)
{
    m_model.toggle(m_model.rowOf(folder.id));
}

void LargeFoldersTabView::tickSafeAndConfirm()
{
    const QList<LargeFolder> safe = safeItems();
    if (safe.isEmpty() || m_loading || isMoving())
        return;
    QSet<QUuid> ids;
    for (const LargeFolder& folder : safe)
        ids.insert(folder.id);
    m_model.setTicked(ids);
    openMovePanel();
    const int n = static_cast<int>(safe.size());
    if (n > m_ports.maxBatch)
        setBar(BarMessage{QStringLiteral("已自动勾选 %1 个安全文件夹，将分 %2 批移入回收站")
                              .arg(n)
                              .arg(ConfirmText::batchCount(n, m_ports.maxBatch)),
                          BarKind::warn});
}

void LargeFoldersTabView::requestMove()
{
    if (!isMoving() && m_model.tickedCount() > 0)
        openMovePanel();
}

void LargeFoldersTabView::openMovePanel()
{
    openConfirm(moveToTrashConfirm(kNoun, selectedFolders(), m_ports.maxBatch, [this] { performMoveToTrash(); }));
}

void LargeFoldersTabView::performMoveToTrash()
{
    const QList<LargeFolder> folders = selectedFolders();
    if (folders.isEmpty()) {
        // A panel drawn again from a new list that has nothing ticked:
        // confirming it closes it, as cancelling would.
        closeConfirm();
        return;
    }
    QStringList paths;
    QHash<QString, qint64> scanned;
    for (const LargeFolder& folder : folders) {
        paths << folder.path;
        scanned.insert(folder.path, folder.size);
    }
    // What a move frees is the size the scan found for each folder moved,
    // counted once: the list can hold a folder and one inside it (in either
    // order, the sizes come from different measures). `counted` holds the
    // moved folders not inside another moved one; the batches run one
    // after another on one thread.
    auto counted = std::make_shared<QStringList>();
    const AsListed listed = AsListed::of(m_result ? m_result->roots : QList<FolderIdentity>(), folders);
    auto move = [move = m_ports.move, listed, scanned, counted](const QStringList& batch) -> BatchResult {
        const auto inside = [](const QString& path, const QString& folder) {
            return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
        };
        BatchResult r = move(batch, listed);
        r.freed = 0;
        for (const ReportItem& line : r.results) {
            if (!line.ok)
                continue;
            const bool holderCounted = std::any_of(counted->cbegin(), counted->cend(),
                                                   [&](const QString& c) { return inside(line.path, c); });
            if (holderCounted)
                continue;
            for (qsizetype i = counted->size() - 1; i >= 0; --i) {
                if (inside(counted->at(i), line.path)) {
                    r.freed -= scanned.value(counted->at(i), 0);
                    counted->removeAt(i);
                }
            }
            counted->append(line.path);
            r.freed += scanned.value(line.path, 0);
        }
        return r;
    };
    startMove(m_model,
              MoveRequest{
                  .paths = paths,
                  .maxBatch = m_ports.maxBatch,
                  .move = move,
                  .readDisk = m_ports.desktop.readDisk,
                  .diskBeforeInTask = true,
              },
              m_context.onReport, [](const MoveOutcome& outcome) { return MoveFlow::moveMessage(outcome, kNoun); });
}

void LargeFoldersTabView::rebuildCards()
{
    for (FolderCard* card : m_cards)
        delete card;
    m_cards.clear();
    if (!m_result)
        return;
    m_scroll->verticalScrollBar()->setValue(0);
    addCards(cardBatch);
    fillCards();
}

void LargeFoldersTabView::addCards(int count)
{
    if (!m_result)
        return;
    const qsizetype end = std::min(m_result->items.size(), m_cards.size() + count);
    m_cardHost->setUpdatesEnabled(false);
    for (qsizetype i = m_cards.size(); i < end; ++i) {
        const LargeFolder& folder = m_result->items.at(i);
        const QUuid id = folder.id;
        const QString path = folder.path;
        auto* card = new FolderCard(
            folder, m_model.isTicked(id),
            [this, id] {
                m_model.toggle(m_model.rowOf(id));
            },
            [this, path] { m_ports.desktop.reveal(path); }, [this, path] { m_ports.desktop.copy(path); }, m_cardHost);
        card->setProtected(m_protected.contains(id));
        m_cardColumn->insertWidget(m_cardColumn->count() - 1, card);
        m_cards.append(card);
    }
    // The card list is never lower than three cards.
    const QMargins margins = m_cardColumn->contentsMargins();
    int least = margins.top() + margins.bottom();
    for (int i = 0; i < std::min<qsizetype>(3, m_cards.size()); ++i)
        least += m_cards.at(i)->sizeHint().height() + (i > 0 ? m_cardColumn->spacing() : 0);
    m_scroll->setMinimumHeight(least + 2 * m_scroll->frameWidth());
    m_cardHost->setUpdatesEnabled(true);
}

void LargeFoldersTabView::fillCards()
{
    if (m_fillQueued || !m_result || m_cards.size() >= m_result->items.size())
        return;
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    const int page = std::max(m_scroll->viewport()->height(), 1);
    // Built content below the visible bottom: maximum - value.
    if (bar->maximum() - bar->value() >= page)
        return;
    m_fillQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_fillQueued = false;
        addCards(cardBatch);
    });
}

void LargeFoldersTabView::syncCards()
{
    for (FolderCard* card : m_cards)
        card->setTicked(m_model.isTicked(card->folder().id));
}

void LargeFoldersTabView::render()
{
    const QList<LargeFolder> safe = safeItems();
    qint64 safeTotal = 0;
    for (const LargeFolder& folder : safe)
        safeTotal += folder.size;
    m_countCard->setValue(StatTexts::count(m_result ? m_result->count : 0));
    m_totalCard->setValue(NumberText::humanSize(m_result ? m_result->totalBytes : 0));
    m_timeCard->setValue(m_result ? QStringLiteral("%1 秒").arg(m_result->elapsedSec, 0, 'f', 1) : StatTexts::none());
    m_scannedCard->setValue(QString::number(m_result ? m_result->scannedCount : 0));
    m_safeButton->setText(QStringLiteral(" 一键处理安全文件夹（%1 个 · %2）").arg(safe.size()).arg(NumberText::humanSize(safeTotal)));
    m_safeButton->setEnabled(!safe.isEmpty() && !m_loading && !isMoving());
    m_moveButton->setText(QStringLiteral(" 移入回收站（选中 %1）").arg(m_model.tickedCount()));
    m_moveButton->setEnabled(!isMoving() && m_model.tickedCount() > 0);
    const QString emptyText = QStringLiteral("未找到 ≥ %1 的大文件夹").arg(sizeLabel(m_minMB));
    if (m_empty->text() != emptyText) {
        auto* empty = new EmptyStateView(QString(), emptyText, m_listStack);
        empty->setObjectName(QStringLiteral("emptyState"));
        const bool shown = showsEmpty();
        m_listStack->removeWidget(m_empty);
        m_empty->deleteLater();
        m_empty = empty;
        m_listStack->addWidget(m_empty);
        if (shown)
            m_listStack->setCurrentWidget(m_empty);
    }
    const bool hasItems = m_result && !m_result->items.isEmpty();
    m_listStack->setCurrentWidget(hasItems ? static_cast<QWidget*>(m_scroll) : m_empty);
    if (const std::optional<QString> waiting = actionText())
        showLoading(*waiting);
    else if (m_loading)
        showPage(m_loadingPage, Content::loading);
    else if (m_result)
        showResult(m_resultPage, m_banner, m_result->permissionDenied, hasItems);
    else
        showNothing();
}

} // namespace Sweep
