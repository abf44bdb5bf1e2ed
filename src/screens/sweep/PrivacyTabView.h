#pragma once
// The privacy check screen: every finding of the local privacy check with
// its level, category, description, advice and path (never the contents
// of what was found); the cleanable findings can be ticked and, after a
// confirmation in the screen's own panel (its dark backdrop ignores
// clicks), moved into the Trash in one call, on a pool thread as the
// mode's action (a screen built meanwhile shows "正在移入回收站…"). Every
// stored result starts the ticks afresh; a scan is never doubled.

#include "app/ScreenHost.h"
#include "app/components/StatCard.h"
#include "model/SweepRecords.h"
#include "screens/kit/CheckListModel.h"
#include "screens/kit/ListPanel.h"
#include "screens/kit/ScreenFrame.h"
#include "screens/sweep/SweepPorts.h"

#include <QPointer>
#include <optional>

class QLabel;

namespace Sweep {

// One finding: level, category, description over advice, path.
struct PrivacyRow {
    static ListLayout layout();
    static RowCells cells(const PrivacyRiskItem& item);
};

// The screen's own confirmation: "清理确认", the count, one line per
// finding ("· [高] /path"), "取消" and "确认移入回收站".
class PrivacyConfirmPanel : public QWidget {
    Q_OBJECT
public:
    PrivacyConfirmPanel(const QList<PrivacyRiskItem>& items, std::function<void()> onConfirm, std::function<void()> onCancel,
                        QWidget* parent = nullptr);

    static constexpr int panelWidth = 480;
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* messageLabel() const { return m_message; }
    QStringList lines() const { return m_lines; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_message;
    QStringList m_lines;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
};

class PrivacyTabView : public ScreenFrame {
    Q_OBJECT
public:
    using Ports = PrivacyPorts;
    static Ports enginePorts() { return Ports{}; }

    explicit PrivacyTabView(const ScreenContext& context = {}, Ports ports = enginePorts(), QWidget* parent = nullptr);
    ~PrivacyTabView() override;

    const std::optional<PrivacyScanResult>& result() const { return m_result; }
    bool isLoading() const { return m_loading; }
    CheckListModel& model() { return m_model; }
    QList<PrivacyRiskItem> selectedItems() const;
    const QList<PrivacyRiskItem>& pendingClean() const { return m_pending; }
    bool isPanelVisible() const { return !m_overlay.isNull(); }
    PrivacyConfirmPanel* panel() const { return m_panel; }
    QWidget* overlay() const { return m_overlay; }
    ListPanel* listPanel() const { return m_list; }

    void load();
    void requestClean();
    void cancelClean();
    void confirmClean();

protected:
    void appeared() override { load(); }
    void actionChanged() override { render(); }

private:
    void render();
    void closePanel();

    ScreenContext m_context;
    Ports m_ports;
    std::optional<PrivacyScanResult> m_result;
    bool m_loading = false;
    CheckListModel m_model;
    QList<PrivacyRiskItem> m_pending;
    QPointer<QWidget> m_overlay;
    QPointer<PrivacyConfirmPanel> m_panel;

    StatCard* m_countCard;
    StatCard* m_highCard;
    StatCard* m_mediumCard;
    StatCard* m_cleanableCard;
    QPushButton* m_moveButton;
    ListPanel* m_list;
};

} // namespace Sweep
