#pragma once
// The large folders screen: the folders of the start-up disk that hold the
// most data, each classified (category, purpose, owning application, safe
// to remove), as cards. Pick a minimum size (the next scan uses it), tick
// folders or all safe ones at once, confirm, move to the Trash in batches,
// report to the main view (disk states read around the move itself),
// rescan. A scan may take minutes; it runs on the long-scan pool.

#include "app/ScreenHost.h"
#include "app/components/TCCBanner.h"
#include "model/FileRecords.h"
#include "screens/kit/CheckListModel.h"
#include "screens/kit/EnginePorts.h"
#include "screens/kit/ScreenFrame.h"
#include "screens/kit/SegmentedPicker.h"

#include <QList>
#include <QSet>
#include <QUuid>
#include <optional>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace Sweep {

class EmptyStateView;

class FolderCard;

class LargeFoldersTabView : public ScreenFrame {
    Q_OBJECT
public:
    struct Ports : FilePorts<LargeFolderScanResult, int> {
        // Of the paths, the folders in a protected place, which the move
        // always refuses: shown protected, never ticked. None when unset.
        std::function<QStringList(const QStringList& paths)> protectedAmong{};
        // The same for one path; when set, asked in place of protectedAmong.
        std::function<bool(const QString& path)> isProtected{};
    };
    // The large-folder engine (60 s per measured folder) and the desktop.
    static Ports enginePorts();

    static inline const QList<int> sizeOptions = {200, 500, 1000, 2000};
    // "200 MB" ... "2 GB".
    static QString sizeLabel(int minMB);

    LargeFoldersTabView(const ScreenContext& context, Ports ports = enginePorts(), QWidget* parent = nullptr);

    // --- State (for tests) ----------------------------------------------------
    int minMB() const { return m_minMB; }
    void setMinMB(int minMB);
    const std::optional<LargeFolderScanResult>& result() const { return m_result; }
    // A scan runs, or an action of this screen's mode (it rescans when done).
    bool isLoading() const { return m_loading || actionText().has_value(); }
    CheckListModel& model() { return m_model; }
    QList<LargeFolder> selectedFolders() const;
    // The safe folders that are not protected.
    QList<LargeFolder> safeItems() const;
    bool isProtected(const LargeFolder& folder) const { return m_protected.contains(folder.id); }
    // The cards built so far, in result order: those in view and a
    // screenful below; the rest are built as the list scrolls to them.
    QList<FolderCard*> cards() const { return m_cards; }
    // Cards built in one turn of the event loop.
    static constexpr int cardBatch = 3;
    EmptyStateView* emptyView() const { return m_empty; }
    bool showsEmpty() const;

    // --- Actions --------------------------------------------------------------
    void load();
    void toggle(const LargeFolder& folder);
    // Ticks exactly the safe folders and opens the confirmation.
    void tickSafeAndConfirm();
    void requestMove();
    void performMoveToTrash();

protected:
    void appeared() override { load(); }
    void actionChanged() override { render(); }

private:
    void render();
    void rebuildCards();
    // Builds the next `count` cards of the result.
    void addCards(int count);
    // Builds a batch more on the next turn when the built cards do not
    // reach a screenful below the visible part.
    void fillCards();
    void syncCards();
    void openMovePanel();

    ScreenContext m_context;
    Ports m_ports;
    int m_minMB = 200;
    std::optional<LargeFolderScanResult> m_result;
    bool m_loading = false;
    CheckListModel m_model;
    QSet<QUuid> m_protected;

    SegmentedPicker* m_picker;
    QWidget* m_loadingPage;
    QWidget* m_resultPage;
    StatCard* m_countCard;
    StatCard* m_totalCard;
    StatCard* m_timeCard;
    StatCard* m_scannedCard;
    QPushButton* m_safeButton;
    QPushButton* m_moveButton;
    QStackedWidget* m_listStack;
    QScrollArea* m_scroll;
    QWidget* m_cardHost;
    QVBoxLayout* m_cardColumn;
    EmptyStateView* m_empty;
    QList<FolderCard*> m_cards;
    bool m_fillQueued = false;
    TCCBanner* m_banner;
};

} // namespace Sweep
