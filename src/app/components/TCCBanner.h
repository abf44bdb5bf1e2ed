#pragma once
// The request to grant Full Disk Access: the title "需要磁盘访问授权", the
// screen's own status sentence, and two buttons: "打开系统设置" calls
// onOpenSettings, "授权后重新扫描" calls onRetry. Each button calls only its
// own action.
//
// Where no settings pane grants access to folders (Linux), the banner
// names instead, each time it is shown, which folders of the place its
// screen reads cannot be read and why ("无法读取：~/X（没有权限）", looked
// at on a worker), and offers no settings button: the button is hidden,
// as it could open nothing.

#include "platform/PlaceTexts.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QPushButton;
class QLabel;

namespace Sweep {

class TCCBanner : public QWidget {
    Q_OBJECT
public:
    using AccessPlace = Platform::PlaceTexts::AccessPlace;

    TCCBanner(AccessPlace place, const QString& statusText, std::function<void()> onOpenSettings,
              std::function<void()> onRetry, QWidget* parent = nullptr);
    // The usual form: "打开系统设置" opens the Full Disk Access settings
    // (TCCService::openSettings()).
    TCCBanner(AccessPlace place, const QString& statusText, std::function<void()> onRetry, QWidget* parent = nullptr);

    QPushButton* openSettingsButton() const { return m_open; }
    QPushButton* retryButton() const { return m_retry; }
    QString statusText() const;
    // The lines naming the folders that could not be read when the banner
    // was last shown (empty where the settings button is offered instead).
    // Each show looks at the folders again on a worker (refreshing() until
    // the answer is back).
    QStringList unreadableLines() const { return m_lines; }
    bool refreshing() const { return m_refreshing; }
    // Reads the folders again on the calling thread (not the GUI thread's
    // to call in the program) and shows what cannot be read now.
    void refreshUnreadable();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showLines(const QStringList& lines);

    QLabel* m_status;
    QLabel* m_reasons;
    QPushButton* m_open;
    QPushButton* m_retry;
    std::function<void()> m_onOpenSettings;
    std::function<void()> m_onRetry;
    AccessPlace m_place;
    bool m_namesFolders = false; // no settings pane: the banner names the folders
    QStringList m_lines;
    quint64 m_generation = 0;
    bool m_refreshing = false;
};

// A screen's banner asking for access to `place`, with the object names
// tests look for ("permissionBanner", "openSettingsButton", "retryButton").
TCCBanner* permissionBanner(TCCBanner::AccessPlace place, const QString& text, std::function<void()> openSettings,
                            std::function<void()> retry, QWidget* parent);

} // namespace Sweep
