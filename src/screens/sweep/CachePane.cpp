#include "screens/sweep/CachePane.h"

#include "engines/CacheScanner.h"
#include "model/NumberText.h"
#include "platform/PathBytes.h"
#include "platform/PlaceTexts.h"
#include "screens/kit/RowParts.h"
#include "screens/sweep/PaneParts.h"
#include "screens/kit/KeysNotice.h"

#include <QCheckBox>

namespace Sweep {

namespace {

const QString kNoTick = QStringLiteral("请先勾选要清理的缓存条目");

} // namespace

QString protectedWord(ProtectedBecause because)
{
    switch (because) {
    case ProtectedBecause::systemOwn:
        return QStringLiteral("系统自有");
    case ProtectedBecause::whitelisted:
        return QStringLiteral("白名单");
    case ProtectedBecause::kept:
        return QStringLiteral("系统保留");
    case ProtectedBecause::userFolder:
        return QStringLiteral("用户文件夹");
    case ProtectedBecause::protectedPlace:
        return QStringLiteral("含受保护目录");
    case ProtectedBecause::realPlace:
        return QStringLiteral("受保护目录的实际位置");
    case ProtectedBecause::notProtected:
        break;
    }
    return QString();
}

QString protectedSentence(ProtectedBecause because, bool isLeftover, const QString& folder)
{
    switch (because) {
    case ProtectedBecause::systemOwn:
        return isLeftover ? QStringLiteral("系统或本程序自有的目录受保护，不可清理")
                          : QStringLiteral("系统缓存受保护，不可清理");
    case ProtectedBecause::whitelisted:
        return QStringLiteral("白名单路径受保护，不可清理");
    case ProtectedBecause::kept:
        return QStringLiteral("桌面环境或本程序保留的缓存受保护，不可清理");
    case ProtectedBecause::userFolder:
        return QStringLiteral("用户文件夹（桌面、下载、音乐等）或包含用户文件夹的目录受保护，不可清理");
    case ProtectedBecause::protectedPlace:
        return QStringLiteral("受保护目录（如 ~/.ssh、~/.gnupg）的实际位置在其中，不可清理");
    case ProtectedBecause::realPlace:
        if (folder.isEmpty())
            return QStringLiteral("这里是受保护目录的实际位置，不可清理");
        return QStringLiteral("这里是受保护目录 %1 的实际位置，不可清理")
            .arg(Platform::shownPath(Platform::PlaceTexts::homeForm(folder)));
    case ProtectedBecause::notProtected:
        break;
    }
    return isLeftover ? QStringLiteral("系统目录 / 白名单路径受保护，不可清理")
                      : QStringLiteral("系统缓存 / 白名单路径受保护，不可清理");
}

ListLayout CacheRow::layout()
{
    return ListLayout{
        .columns = {
            ListColumn{.title = QStringLiteral("缓存名称"), .width = 0, .align = Qt::AlignLeft},
            ListColumn{.title = QStringLiteral("类型"), .width = 100, .align = Qt::AlignLeft},
            ListColumn{.title = QStringLiteral("大小"), .width = 90, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("状态"), .width = 110, .align = Qt::AlignRight},
            ListColumn{.title = QStringLiteral("操作"), .width = 80, .align = Qt::AlignRight, .keep = true},
        },
        .padV = 7,
    };
}

RowCells CacheRow::cells(const CacheItem& item)
{
    RowCell state;
    RowCell size = RowParts::sizeCell(item.size);
    QString why;
    if (item.isProtected) {
        state = PaneParts::stateCell(QStringLiteral(" 受保护"), ThemeColors::secondaryLabel());
        PaneParts::explainState(state, protectedWord(item.protectedBecause));
        why = protectedSentence(item.protectedBecause, false, item.protectedFolder);
        state.tooltip = why;
    } else if (item.isUnreadable) {
        // Its size is not known: no figure rather than 0 B.
        state = PaneParts::unreadableState();
        PaneParts::unreadableSize(size);
        why = PaneParts::unreadableSentence();
    } else {
        state = PaneParts::stateCell(QStringLiteral("可清理"), ThemeColors::brandPrimary());
    }
    return RowCells{.cells = {
                        PaneParts::nameCell(item.name, item.path),
                        PaneParts::stateCell(item.kind, ThemeColors::secondaryLabel()),
                        size,
                        state,
                        PaneParts::openCell(),
                    },
                    .tickTooltip = why};
}

CachePane::Ports CachePane::enginePorts()
{
    return Ports{
        .scan = [](const Platform::ScanStop&) { return CacheScanner::scan(); },
        .move = [](const QStringList& paths, const AsListed& listed) { return CacheScanner::moveToTrash(paths, listed); },
        .maxBatch = CacheScanner::maxBatch,
        .desktop = {},
    };
}

CachePane::CachePane(const ScreenContext& context, Ports ports, QWidget* parent)
    : ScreenFrame(parent, Scrolling::none), m_context(context), m_ports(std::move(ports))
{
    PaneParts::setUpFrame(this, QStringLiteral("cachePane"));
    setActionPart(QStringLiteral("cache"));

    m_countCard = new StatCard(QStringLiteral("缓存条目"), QStringLiteral("0 个"), this);
    m_sizeCard = new StatCard(QStringLiteral("占用空间"), NumberText::humanSize(0), this);
    m_cleanableCard = new StatCard(QStringLiteral("可清理"), QStringLiteral("0 个"), this);
    addRow(statRow({m_countCard, m_sizeCard, m_cleanableCard}, 10));

    auto* actions = new QHBoxLayout();
    actions->setSpacing(10);
    auto* scanButton = PaneParts::scanButton(QStringLiteral("扫描缓存"), this);
    scanButton->setFont(ThemeFont::system(12, QFont::DemiBold));
    connect(scanButton, &QPushButton::clicked, this, &CachePane::load);
    actions->addWidget(scanButton);
    actions->addStretch(1);
    m_cleanButton = button(QString(), QStringLiteral("cleanButton"), Theme::ButtonStyle::Bordered, {}, this);
    m_cleanButton->setFont(ThemeFont::system(12, QFont::DemiBold));
    connect(m_cleanButton, &QPushButton::clicked, this, &CachePane::requestMove);
    actions->addWidget(m_cleanButton);
    addRow(actions);
    // Above the rows: the whitelist could not be read.
    m_whiteListNote = new WhiteListNote(this);
    addRow(m_whiteListNote);

    addContent();
    m_panel = new ListPanel(CacheRow::layout(), &m_model, this);
    m_panel->setEmptyText(QStringLiteral("未发现缓存条目"));
    addPage(m_panel);
    m_model.setCells([this](int row, bool) { return CacheRow::cells(m_result->items.at(row)); });
    m_model.setCheckable([this](int row) { return m_result && m_result->items.at(row).isCleanable(); });
    connect(&m_model, &CheckListModel::tickedChanged, this, &CachePane::render);
    connect(&m_model, &CheckListModel::toggleRefused, this, [this](int row) {
        if (!m_result || row < 0 || row >= m_result->items.size())
            return;
        const CacheItem& item = m_result->items.at(row);
        setBar(BarMessage{item.isUnreadable ? PaneParts::unreadableSentence()
                                            : protectedSentence(item.protectedBecause, false, item.protectedFolder),
                          BarKind::warn});
    });
    // Select-all replaces every tick, earlier scans' included.
    connect(m_panel->header()->checkBox(), &QCheckBox::clicked, this, [this] {
        m_stale.clear();
        render();
    });
    const auto open = [this](int row) {
        if (m_result && row >= 0 && row < m_result->items.size())
            m_ports.desktop.reveal(m_result->items.at(row).path);
    };
    PaneParts::connectOpen(m_panel, this, open);

    m_banner = permissionBanner(TCCBanner::AccessPlace::caches, QStringLiteral("无法读取缓存目录，请检查磁盘访问权限。"),
                                [this] { m_ports.desktop.openSettings(); }, [this] { load(); }, this);
    addBanner(m_banner);
    render();
}

int CachePane::selectedCount() const
{
    return m_model.tickedCount() + static_cast<int>(m_stale.size());
}

QList<CacheItem> CachePane::selectedItems() const
{
    return m_result ? tickedRecords(m_result->items, m_model) : QList<CacheItem>();
}

void CachePane::load()
{
    scan(false);
}

void CachePane::scan(bool keepBar)
{
    m_loading = true;
    if (!keepBar)
        setBar(std::nullopt);
    render();
    jobs().scan<CacheScanResult>(m_ports.scan, [this](CacheScanResult result) {
        m_stale.unite(m_model.ticked());
        m_result = std::move(result);
        m_model.reset(recordIds(m_result->items));
        m_whiteListNote->setTrouble(m_result->whitelistTrouble);
        m_loading = false;
        showKeysNotice(this, m_result->keysNotice);
        if (m_result->count >= 1)
            setBar(BarMessage{QStringLiteral("扫描完成：找到 %1 个缓存条目，共 %2").arg(m_result->count).arg(NumberText::humanSize(m_result->totalBytes)),
                              BarKind::ok});
        render();
    });
}

void CachePane::requestMove()
{
    if (isMoving())
        return;
    if (selectedCount() == 0) {
        setBar(BarMessage{kNoTick, BarKind::warn});
        return;
    }
    openConfirm(PaneParts::moveConfirm(selectedItems(), QStringLiteral("缓存条目"), m_ports.maxBatch,
                                       [this, listed = m_model.ticked()] { performMoveToTrash(listed); }));
}

void CachePane::performMoveToTrash(const QSet<QUuid>& listed)
{
    // Only what the panel listed: a tick made under it (the keyboard still
    // reaches the list) is not acted on.
    const QStringList paths = PaneParts::listedPaths(selectedItems(), listed);
    const AsListed asListed = AsListed::of(m_result ? m_result->roots : QList<FolderIdentity>(), selectedItems());
    if (paths.isEmpty()) {
        // Only ticks of an earlier scan: nothing listed to act on.
        closeConfirm();
        m_stale.clear();
        setBar(BarMessage{kNoTick, BarKind::warn});
        render();
        return;
    }
    if (!PaneParts::startMove(this, m_model, paths, m_ports.maxBatch, m_ports.move, asListed, m_context.onReport,
                              QStringLiteral("缓存条目")))
        return;
    m_stale.clear();
    render();
}

void CachePane::render()
{
    qint64 cleanable = 0;
    if (m_result) {
        for (const CacheItem& item : m_result->items)
            cleanable += item.isCleanable() ? 1 : 0;
    }
    m_countCard->setValue(QStringLiteral("%1 个").arg(m_result ? m_result->count : 0));
    m_sizeCard->setValue(NumberText::humanSize(m_result ? m_result->totalBytes : 0));
    m_cleanableCard->setValue(QStringLiteral("%1 个").arg(cleanable));
    m_cleanButton->setText(QStringLiteral(" 清理选中（%1）").arg(selectedCount()));
    m_cleanButton->setEnabled(!isMoving() && selectedCount() > 0);
    // Rows the whitelist would spare may show as cleanable: nothing is
    // ticked all at once while it cannot be read.
    m_panel->header()->checkBox()->setEnabled(!m_whiteListNote->isRaised());
    PaneParts::showState(this, m_loading, QStringLiteral("正在扫描缓存目录…"), m_result, m_banner, m_panel);
}

} // namespace Sweep
