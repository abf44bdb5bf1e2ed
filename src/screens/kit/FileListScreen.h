#pragma once
// The common road of the plain file-list screens (large files, installers,
// duplicates): one scan result whose `items` carry path, display and size,
// listed with tick boxes; tick, confirm, move to the Trash in batches,
// report to the main view, rescan. Each row reveals, copies the path or
// previews (button or double click).
//
// A screen derives from FileListScreen<MyScanResult[, ScanArgs...]>, builds
// its own rows in its constructor with the helpers below (addHint,
// rescanButton, addMoveActions, addListPages), ends the constructor with
// render(), and supplies load() (usually scanWith(m_ports.scan)) and
// render() (its stat cards, then renderMoveState(loadingText)).

#include "app/ScreenHost.h"
#include "app/components/ConfirmText.h"
#include "app/components/HintBanner.h"
#include "app/components/PreviewController.h"
#include "app/components/TCCBanner.h"
#include "screens/kit/CheckListModel.h"
#include "screens/kit/CheckListView.h"
#include "screens/kit/EnginePorts.h"
#include "screens/kit/KeysNotice.h"
#include "screens/kit/ListPanel.h"
#include "screens/kit/MoveFlow.h"
#include "screens/kit/RowParts.h"
#include "screens/kit/ScreenFrame.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <functional>
#include <optional>

namespace Sweep {

// The confirmation of moving `items` to the Trash: one line per item, the
// batch count from maxBatch, not destructive (the Trash gives back).
template <typename Item>
ConfirmSpec moveToTrashConfirm(const QString& noun, const QList<Item>& items, int maxBatch, std::function<void()> onConfirm)
{
    qint64 total = 0;
    QList<ConfirmItem> rows;
    rows.reserve(items.size());
    for (const Item& item : items) {
        total += item.size;
        rows.append(ConfirmItem{.size = item.size, .text = item.display});
    }
    return ConfirmSpec{
        .title = QStringLiteral("⚠ 最终确认"),
        .message = ConfirmText::moveToTrashMessage(noun, static_cast<int>(items.size()), total, maxBatch),
        .items = rows,
        .confirmTitle = QStringLiteral("✔ 确认移入回收站（可恢复）"),
        .destructive = false,
        .onConfirm = std::move(onConfirm),
    };
}

template <typename Item>
QStringList pathsOf(const QList<Item>& items)
{
    QStringList paths;
    paths.reserve(items.size());
    for (const Item& item : items)
        paths << item.path;
    return paths;
}

// The move of ticked `items` in batches, held to what the scan listed:
// an entry replaced at a ticked path since the scan (another file or
// folder, or the file written anew) is not what the user ticked: it is not
// passed to `move` and gets a failed line instead. The engine gets the
// scan's `roots` and the items' identities and checks both again when it
// acts.
template <typename Item>
std::function<BatchResult(const QStringList&)> moveAsListed(ListedMove<BatchMoveResult> move, const QList<Item>& items,
                                                            const QList<FolderIdentity>& roots)
{
    const AsListed listed = AsListed::of(roots, items);
    QHash<QString, qint64> listedSizes;
    for (const Item& item : items)
        listedSizes.insert(item.path, item.size);
    return [move = std::move(move), listed, listedSizes](const QStringList& batch) {
        return MoveFlow::runAsListed(
            [&move, &listed](const QStringList& passed) { return BatchResult(move(passed, listed)); },
            [&listed, &listedSizes](const QString& path) {
                return MoveFlow::stillAsListed(path, listed.entries.value(path), listedSizes.value(path));
            },
            QStringLiteral("文件在扫描后已变化，未移动："), batch);
    };
}

template <typename Result, typename... ScanArgs>
class FileListScreen : public ScreenFrame {
public:
    using Ports = FilePorts<Result, ScanArgs...>;
    using Item = typename decltype(Result::items)::value_type;

    // --- State (for tests) ----------------------------------------------------
    const std::optional<Result>& result() const { return m_result; }
    // A scan runs, or a move of the mode (it rescans when done).
    bool isLoading() const { return m_loading || this->actionText().has_value(); }
    CheckListModel& model() { return m_model; }
    QList<Item> selectedItems() const { return m_result ? tickedRecords(m_result->items, m_model) : QList<Item>(); }
    std::optional<QUrl> previewURL() const { return m_previewURL; }
    ListPanel* listPanel() const { return m_panel; }

    // --- Actions --------------------------------------------------------------
    virtual void load() = 0;

    void requestMove()
    {
        if (!this->isMoving() && m_model.tickedCount() > 0)
            openMovePanel();
    }

    void performMoveToTrash()
    {
        const auto items = selectedItems();
        const QStringList paths = pathsOf(items);
        if (paths.isEmpty())
            return;
        const DiskInfo before = m_context.diskSnapshot ? m_context.diskSnapshot() : DiskInfo::empty;
        this->startMove(m_model,
                        MoveRequest{
                            .paths = paths,
                            .maxBatch = m_ports.maxBatch,
                            .move = moveAsListed(m_ports.move, items, m_result->roots),
                            .readDisk = m_ports.desktop.readDisk,
                            .diskBefore = before,
                        },
                        m_context.onReport,
                        [noun = m_noun](const MoveOutcome& outcome) { return MoveFlow::moveMessage(outcome, noun); });
    }

    void preview(int row)
    {
        if (!m_result || row < 0 || row >= m_result->items.size())
            return;
        m_previewURL = QuickLookPreview::url(m_result->items.at(row).path);
        if (m_ports.desktop.preview)
            m_ports.desktop.preview(m_previewURL);
    }

protected:
    // noun: what the confirmation and the outcome line call one entry.
    FileListScreen(const ScreenContext& context, Ports ports, const QString& noun, QWidget* parent)
        : ScreenFrame(parent), m_context(context), m_ports(std::move(ports)), m_noun(noun)
    {
    }

    void appeared() override { load(); }
    // The mode's move began or ended: the wait, or the list and buttons.
    void actionChanged() override { render(); }
    virtual void render() = 0;

    // A finished scan. The default: show it, and close a panel still listing
    // the ticks that went with the old result.
    virtual void resultArrived(Result result)
    {
        takeResult(std::move(result));
        if (this->isConfirmVisible())
            closeConfirm();
    }

    void takeResult(Result result)
    {
        m_result = std::move(result);
        m_model.reset(recordIds(m_result->items));
        m_loading = false;
        showKeysNotice(this, m_result->keysNotice);
        render();
    }

    void scanWith(std::function<Result(const Platform::ScanStop&)> scan)
    {
        m_loading = true;
        setBar(std::nullopt);
        render();
        jobs().template scan<Result>(std::move(scan), [this](Result result) { resultArrived(std::move(result)); });
    }

    void openMovePanel()
    {
        openConfirm(moveToTrashConfirm(m_noun, selectedItems(), m_ports.maxBatch, [this] { performMoveToTrash(); }));
    }

    // --- Building blocks for the constructor ------------------------------------
    void addHint(const QString& text)
    {
        auto* hint = new HintBanner(text, this);
        hint->setObjectName(QStringLiteral("hint"));
        addRow(hint);
    }

    QPushButton* rescanButton()
    {
        auto* rescan = button(QStringLiteral(" 重新扫描"), QStringLiteral("rescanButton"), Theme::ButtonStyle::Bordered, {}, this);
        this->connect(rescan, &QPushButton::clicked, this, [this] { load(); });
        return rescan;
    }

    // The move button (caption set by renderMoveState) and refresh.
    void addMoveActions()
    {
        auto* actions = new QHBoxLayout();
        actions->setSpacing(10);
        m_moveButton = button(QString(), QStringLiteral("moveButton"), Theme::ButtonStyle::Prominent,
                              ThemeColors::systemRed(), this);
        this->connect(m_moveButton, &QPushButton::clicked, this, [this] { requestMove(); });
        actions->addWidget(m_moveButton);
        auto* refresh = button(QStringLiteral(" 刷新"), QStringLiteral("refreshButton"), Theme::ButtonStyle::Bordered, {}, this);
        this->connect(refresh, &QPushButton::clicked, this, [this] { load(); });
        actions->addWidget(refresh);
        actions->addStretch(1);
        addRow(actions);
    }

    // The content area: the list (rows drawn by `cells`) and the Full Disk
    // Access banner. Also orders out a preview left open by an earlier screen.
    void addListPages(const ListLayout& layout, const QString& emptyText, const QString& permissionText,
                      std::function<RowCells(const Item&)> cells)
    {
        addContent();

        m_panel = new ListPanel(layout, &m_model, this);
        if (!emptyText.isEmpty())
            m_panel->setEmptyText(emptyText);
        addPage(m_panel);
        m_model.setCells([this, cells = std::move(cells)](int row, bool) { return cells(m_result->items.at(row)); });
        this->connect(m_panel->view(), &CheckListView::actionTriggered, this, [this](int row, int action) { rowAction(row, action); });
        this->connect(m_panel->view(), &CheckListView::rowDoubleClicked, this, [this](int row) { preview(row); });
        this->connect(&m_model, &CheckListModel::tickedChanged, this, [this] { render(); });

        m_banner = permissionBanner(TCCBanner::AccessPlace::home, permissionText, [this] { m_ports.desktop.openSettings(); }, [this] { load(); }, this);
        this->addBanner(m_banner);

        if (m_ports.desktop.preview)
            m_ports.desktop.preview(std::nullopt);
    }

    // The move button from the ticks, then loading / banner / list / nothing.
    void renderMoveState(const QString& loadingText)
    {
        m_moveButton->setText(QStringLiteral(" 移入回收站（选中 %1）").arg(m_model.tickedCount()));
        m_moveButton->setEnabled(!this->isMoving() && m_model.tickedCount() > 0);
        if (const std::optional<QString> waiting = this->actionText())
            showLoading(*waiting);
        else if (m_loading)
            showLoading(loadingText);
        else if (m_result)
            this->showResult(m_panel, m_banner, m_result->permissionDenied, !m_result->items.isEmpty());
        else
            showNothing();
    }

    ScreenContext m_context;
    Ports m_ports;
    std::optional<Result> m_result;
    bool m_loading = false;
    CheckListModel m_model;
    std::optional<QUrl> m_previewURL;

    QPushButton* m_moveButton = nullptr;
    ListPanel* m_panel = nullptr;
    TCCBanner* m_banner = nullptr;

private:
    void rowAction(int row, int action)
    {
        if (!m_result || row < 0 || row >= m_result->items.size())
            return;
        const QString path = m_result->items.at(row).path;
        switch (action) {
        case RowParts::reveal:
            m_ports.desktop.reveal(path);
            break;
        case RowParts::copy:
            m_ports.desktop.copy(path);
            break;
        case RowParts::preview:
            preview(row);
            break;
        default:
            break;
        }
    }

    QString m_noun;
};

} // namespace Sweep
