#pragma once
// The cache pane of the deep clean screen: the top-level entries of the
// user's cache folder with their kind, size and state (protected entries
// and folders that cannot be read cannot be ticked); tick, confirm, move to the Trash in batches, report to
// the main view, rescan. A row opens its entry ("打开" or a double click).
//
// Ticks are kept by entry identity through a rescan the user starts; the
// new entries have new identities, so such ticks still count in the
// clean button but match no listed entry. A confirmation with no listed
// entry to act on closes with the pane's warning and drops those ticks.

#include "app/ScreenHost.h"
#include "app/components/StatCard.h"
#include "app/components/TCCBanner.h"
#include "model/CacheRecords.h"
#include "screens/kit/CheckListModel.h"
#include "screens/kit/EnginePorts.h"
#include "screens/kit/ListPanel.h"
#include "screens/kit/ScreenFrame.h"
#include "screens/sweep/WhiteListNote.h"

#include <QSet>
#include <optional>

namespace Sweep {

// One entry: name above path, kind, size, state, "打开". A protected
// entry's state says why in a word below " 受保护"; a folder that cannot be
// read shows "无法读取" and "—" for its size.
struct CacheRow {
    static ListLayout layout();
    static RowCells cells(const CacheItem& item);
};

// Why an entry is protected: a word for its row, and the sentence the bar
// shows when its tick is refused. isLeftover: a leftover folder (whose
// names of the system's own include this program's).
// `folder`: with realPlace, the protected folder as written.
QString protectedWord(ProtectedBecause because);
QString protectedSentence(ProtectedBecause because, bool isLeftover, const QString& folder = QString());

class CachePane : public ScreenFrame {
    Q_OBJECT
public:
    using Ports = FilePorts<CacheScanResult>;
    static Ports enginePorts();

    CachePane(const ScreenContext& context, Ports ports = enginePorts(), QWidget* parent = nullptr);

    const std::optional<CacheScanResult>& result() const { return m_result; }
    bool isLoading() const { return m_loading; }
    CheckListModel& model() { return m_model; }
    // The ticked identities, also those of an earlier scan.
    int selectedCount() const;
    QList<CacheItem> selectedItems() const;
    ListPanel* listPanel() const { return m_panel; }
    WhiteListNote* whiteListNote() const { return m_whiteListNote; }

    void load();
    void requestMove();
    void performMoveToTrash(const QSet<QUuid>& listed);

protected:
    void appeared() override { load(); }
    void actionChanged() override { render(); }

private:
    void scan(bool keepBar);
    void render();
    void toggleAll();

    ScreenContext m_context;
    Ports m_ports;
    std::optional<CacheScanResult> m_result;
    bool m_loading = false;
    CheckListModel m_model;
    QSet<QUuid> m_stale;   // ticks of entries no longer listed

    StatCard* m_countCard;
    StatCard* m_sizeCard;
    StatCard* m_cleanableCard;
    QPushButton* m_cleanButton;
    ListPanel* m_panel;
    TCCBanner* m_banner;
    WhiteListNote* m_whiteListNote;
};

} // namespace Sweep
