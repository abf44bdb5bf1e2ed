#pragma once
// The main view's update state and what shows it: the check among the
// start-up actions, the offer laid over the whole window above every other
// layer (black at 35 %, a tap on it withdraws the offer without
// downloading), the download started from the offer, and the "更新失败"
// alert for a download that failed with a message.
//
// It hangs off the main view (a child object) and uses its hooks only: an
// appear action and an overlay layer at the update rank.

#include "app/ContentView.h"
#include "app/OverlayLayer.h"
#include "update/UpdateManager.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <optional>

namespace Sweep {

class UpdatePanel;

class UpdateFlow : public QObject {
    Q_OBJECT
public:
    explicit UpdateFlow(ContentView* view,
                        const UpdateManager::Settings& settings = UpdateManager::Settings::built());

    static constexpr double backdropOpacity = 0.35;

    // --- State -----------------------------------------------------------
    // The pending offer; present while the offer is up.
    const std::optional<UpdateManager::UpdateInfo>& updateInfo() const { return m_info; }
    // The message of a failed download; present while the alert is up.
    const std::optional<QString>& updateError() const { return m_error; }

    void setUpdateInfo(const std::optional<UpdateManager::UpdateInfo>& info);
    void setUpdateError(const std::optional<QString>& error);

    // --- Actions ---------------------------------------------------------
    // The start-up check: an offer that arrives is stored and shown.
    void check();
    // The panel's buttons. The offer stays up while its download runs; the
    // download's end withdraws it (and raises the alert on a failure with a
    // message). A press while a download runs does nothing. "Later" (or a
    // tap on the dimmed layer) withdraws the offer and ends its download,
    // which then says nothing.
    void onDownload();
    void onLater();

    // --- Parts, for tests --------------------------------------------------
    OverlayLayer* layer() const { return m_layer; }
    UpdatePanel* panel() const;
    QMessageBox* alert() const { return m_alert; }

signals:
    void updateInfoChanged();
    void updateErrorChanged();

private:
    void downloadEnded(bool ok, const std::optional<QString>& message);

    QPointer<ContentView> m_view;
    UpdateManager::Settings m_settings;
    std::optional<UpdateManager::UpdateInfo> m_info;
    std::optional<QString> m_error;
    QPointer<OverlayLayer> m_layer;
    QPointer<QMessageBox> m_alert;
    // The downloads this flow started, and whether the last one still runs.
    quint64 m_downloads = 0;
    bool m_downloading = false;
};

} // namespace Sweep
