#pragma once
// The request to grant Full Disk Access: the title "需要磁盘访问授权", the
// screen's own status sentence, and two buttons: "打开系统设置" calls
// onOpenSettings, "授权后重新扫描" calls onRetry. Each button calls only its
// own action.

#include <QString>
#include <QWidget>
#include <functional>

class QPushButton;
class QLabel;

namespace Sweep {

class TCCBanner : public QWidget {
    Q_OBJECT
public:
    TCCBanner(const QString& statusText, std::function<void()> onOpenSettings, std::function<void()> onRetry,
              QWidget* parent = nullptr);
    // The usual form: "打开系统设置" opens the Full Disk Access settings
    // (TCCService::openSettings()).
    TCCBanner(const QString& statusText, std::function<void()> onRetry, QWidget* parent = nullptr);

    QPushButton* openSettingsButton() const { return m_open; }
    QPushButton* retryButton() const { return m_retry; }
    QString statusText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_status;
    QPushButton* m_open;
    QPushButton* m_retry;
    std::function<void()> m_onOpenSettings;
    std::function<void()> m_onRetry;
};

} // namespace Sweep
