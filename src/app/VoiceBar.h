#pragma once
// The voice bar at the trailing end of the window's header: a status line
// saying what voice control is doing, the hint "说「啾嘟，清理电脑」自动扫描"
// below it, and the button that switches listening on and off. It redraws
// whenever the controller's status or isActive changes; a press only
// emits toggleTapped() (the main view decides what it does).

#include "voice/VoiceController.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>

namespace Sweep {

// "开启语音" with "mic.slash.fill" on white while listening is off,
// "关闭语音" with "mic.fill" in white on the brand orange while it is on.
class VoiceToggleButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit VoiceToggleButton(QWidget* parent = nullptr);

    void setListening(bool on);
    bool listening() const { return m_on; }
    QString symbolName() const;
    QColor fillColor() const;
    QColor contentColor() const;
    // Invalid when there is no outline.
    QColor strokeColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_on = false;
};

class VoiceBar : public QWidget {
    Q_OBJECT
public:
    explicit VoiceBar(VoiceController* voice, QWidget* parent = nullptr);

    // The status line for a status, and its colour.
    static QString statusText(const VoiceStatus& status);
    static QColor statusColor(const VoiceStatus& status);
    static QString hintText();
    static QString helpText();

    // What the bar shows now.
    QString statusLineText() const;
    QColor statusLineColor() const;
    VoiceToggleButton* toggleButton() const { return m_button; }

signals:
    void toggleTapped();

private:
    class StatusLine;
    void refresh();

    QPointer<VoiceController> m_voice;
    StatusLine* m_status;
    VoiceToggleButton* m_button;
};

} // namespace Sweep
