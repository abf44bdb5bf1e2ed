#pragma once
// Voice control: while switched on, the microphone's audio goes to a
// speech recogniser for zh-CN, whose transcripts become commands (wake,
// scan, stop) for the main view. It never listens by itself; the header's
// button calls start() and stop().
//
// The controller talks to three narrow interfaces (SpeechRecognizer,
// AudioInput, PermissionSource); the platform's are made by
// VoicePlatform::makeBackends(). Everything here runs on the main thread.
// Every failure ends as an error status with its message; nothing is
// thrown, logged or shown elsewhere.

#include "voice/VoiceCommand.h"
#include "voice/VoicePlatform.h"
#include "voice/VoiceStatus.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace Sweep {

class VoiceController : public QObject {
    Q_OBJECT
    Q_PROPERTY(Sweep::VoiceStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
public:
    // The frames of each buffer handed from the microphone to the recogniser.
    static constexpr int tapFrames = 1024;

    // The platform's recogniser, microphone and permissions.
    explicit VoiceController(QObject* parent = nullptr);
    explicit VoiceController(VoiceBackends backends, QObject* parent = nullptr);
    ~VoiceController() override;

    VoiceStatus status() const { return m_status; }
    // True from a successful start until stop() or a loss of the
    // recogniser; it stays true after a recognition error.
    bool isActive() const { return m_isActive; }

    // Receives each new command, on the main thread; a repeat of the same
    // command is not delivered again until a final transcript.
    std::function<void(VoiceCommand)> onCommand;

    // Switches listening on: nothing while active; otherwise checks the recogniser and the
    // permissions and starts a session. Returns at once when a question
    // has to be put; the outcome then arrives later on the main thread.
    void start();
    // Ends the session: isActive false, status off. Nothing when not active
    // and no session runs.
    void stop();

signals:
    void statusChanged(const Sweep::VoiceStatus& status);
    void isActiveChanged(bool active);

private:
    struct StartError {
        QString description;
    };

    void setStatus(const VoiceStatus& status);
    void setActive(bool active);
    void stopRecognition();
    void ensureAuthorizations(std::function<void(bool)> completion);
    std::optional<StartError> startRecognition();
    void deliver(quint64 session, const SpeechDelivery& delivery);
    void handle(const QString& partialText, bool isFinal);
    void availabilityChanged(bool available);

    VoiceStatus m_status = VoiceStatus::off();
    bool m_isActive = false;
    std::unique_ptr<SpeechRecognizer> m_recognizer;
    std::unique_ptr<AudioInput> m_audio;
    std::unique_ptr<PermissionSource> m_permissions;
    std::shared_ptr<SpeechRequest> m_request;
    std::unique_ptr<SpeechTask> m_task;
    std::optional<VoiceCommand> m_lastCommand;
    bool m_hasTap = false;
    // Numbers each session; deliveries of an ended session are dropped.
    quint64 m_session = 0;
    // Tasks ended while one of them was delivering: freed after the delivery.
    int m_delivering = 0;
    QList<std::shared_ptr<SpeechTask>> m_endedTasks;
};

} // namespace Sweep
