#include "voice/VoiceController.h"

#include "platform/MainQueue.h"

#include <QPointer>

namespace Sweep {

namespace {

QString unavailableMessage()
{
    return QStringLiteral("语音识别不可用：系统未提供中文(zh-CN)识别或服务未就绪");
}

QString permissionMessage()
{
    return QStringLiteral("缺少「语音识别」或「麦克风」授权，请在系统设置中允许");
}

} // namespace

VoiceController::VoiceController(QObject* parent) : VoiceController(VoicePlatform::makeBackends(), parent)
{
}

VoiceController::VoiceController(VoiceBackends backends, QObject* parent)
    : QObject(parent),
      m_recognizer(std::move(backends.recognizer)),
      m_audio(std::move(backends.audioInput)),
      m_permissions(std::move(backends.permissions))
{
    if (m_recognizer) {
        QPointer<VoiceController> self(this);
        m_recognizer->setAvailabilityHandler([self](bool available) {
            if (self)
                self->availabilityChanged(available);
        });
    }
}

VoiceController::~VoiceController()
{
    if (m_recognizer)
        m_recognizer->setAvailabilityHandler({});
    stopRecognition();
}

void VoiceController::setStatus(const VoiceStatus& status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(m_status);
}

void VoiceController::setActive(bool active)
{
    if (active == m_isActive)
        return;
    m_isActive = active;
    emit isActiveChanged(m_isActive);
}

void VoiceController::start()
{
    if (m_isActive)
        return;
    if (!m_recognizer || !m_recognizer->isAvailable()) {
        setStatus(VoiceStatus::error(unavailableMessage()));
        return;
    }
    ensureAuthorizations([this](bool granted) {
        if (!granted) {
            setStatus(VoiceStatus::error(permissionMessage()));
            return;
        }
        if (const std::optional<StartError> failure = startRecognition())
            setStatus(VoiceStatus::error(QStringLiteral("启动麦克风失败：") + failure->description));
    });
}

void VoiceController::stop()
{
    if (!m_isActive && !m_task)
        return;
    stopRecognition();
    setActive(false);
    setStatus(VoiceStatus::off());
}

void VoiceController::stopRecognition()
{
    // Deliveries of the session that ends here are dropped from now on.
    ++m_session;
    if (m_task) {
        m_task->cancel();
        std::shared_ptr<SpeechTask> ended(std::move(m_task));
        if (m_delivering > 0)
            m_endedTasks.append(std::move(ended));
    }
    if (m_request) {
        m_request->endAudio();
        m_request.reset();
    }
    if (m_audio && m_audio->isRunning())
        m_audio->stop();
    if (m_hasTap) {
        if (m_audio)
            m_audio->removeTap();
        m_hasTap = false;
    }
}

// The completion runs on the main thread: at once when no question had to
// be put, else from the main queue when the last answer arrives. It is
// dropped when the controller is gone by then.
void VoiceController::ensureAuthorizations(std::function<void(bool)> completion)
{
    PermissionSource* permissions = m_permissions.get();
    if (!permissions) {
        completion(true);
        return;
    }
    QPointer<VoiceController> self(this);
    // The microphone is asked whatever the speech answer was.
    auto microphone = [self, completion](bool speechGranted) {
        if (!self)
            return;
        PermissionSource* source = self->m_permissions.get();
        switch (source->microphoneStatus()) {
        case Authorization::authorized:
            completion(speechGranted);
            return;
        case Authorization::denied:
        case Authorization::restricted:
            completion(false);
            return;
        case Authorization::notDetermined:
            break;
        }
        source->requestMicrophone([self, completion, speechGranted](bool granted) {
            Platform::postToMain([self, completion, speechGranted, granted] {
                if (self)
                    completion(speechGranted && granted);
            });
        });
    };
    if (permissions->speechStatus() == Authorization::authorized) {
        microphone(true);
        return;
    }
    permissions->requestSpeech([microphone](Authorization answer) {
        Platform::postToMain([microphone, answer] { microphone(answer == Authorization::authorized); });
    });
}

std::optional<VoiceController::StartError> VoiceController::startRecognition()
{
    if (!m_recognizer)
        return StartError{QStringLiteral("无语音识别器")};
    stopRecognition();

    m_request = m_recognizer->makeRequest(SpeechRequestOptions{.partialResults = true, .addsPunctuation = false});
    const AudioFormat format = m_audio ? m_audio->inputFormat() : AudioFormat{};
    if (!format.isUsable())
        return StartError{QStringLiteral("无法获取麦克风输入格式")};

    // The tap runs on the audio thread and holds the request weakly.
    const std::weak_ptr<SpeechRequest> request = m_request;
    m_audio->installTap(tapFrames, format, [request](const AudioBuffer& buffer) {
        if (const std::shared_ptr<SpeechRequest> live = request.lock())
            live->appendAudio(buffer);
    });
    m_hasTap = true;

    if (const std::optional<QString> failure = m_audio->start())
        return StartError{*failure};

    const quint64 session = m_session;
    QPointer<VoiceController> self(this);
    m_task = m_recognizer->startTask(m_request, [self, session](const SpeechDelivery& delivery) {
        if (self)
            self->deliver(session, delivery);
    });

    setActive(true);
    m_lastCommand.reset();
    setStatus(VoiceStatus::listening());
    return std::nullopt;
}

void VoiceController::deliver(quint64 session, const SpeechDelivery& delivery)
{
    // A session that ended (stop, error, loss, or a newer start) delivers
    // nothing: no command after the user switched voice off, and a late
    // error of an old task cannot end the session that replaced it.
    if (session != m_session)
        return;
    ++m_delivering;
    if (delivery.result)
        handle(delivery.result->text, delivery.result->isFinal);
    if (delivery.error && session == m_session) {
        stopRecognition();
        if (m_isActive)
            setStatus(VoiceStatus::error(QStringLiteral("语音识别中断：") + *delivery.error));
    }
    if (--m_delivering == 0)
        m_endedTasks.clear();
}

void VoiceController::handle(const QString& partialText, bool isFinal)
{
    const QString text = partialText.trimmed();
    if (text.isEmpty())
        return;
    if (m_isActive)
        setStatus(VoiceStatus::recognized(text));
    const std::optional<VoiceCommand> command = commandIn(text);
    if (!command || command == m_lastCommand)
        return;
    m_lastCommand = command;
    if (onCommand)
        onCommand(*command);
    if (isFinal)
        m_lastCommand.reset();
}

void VoiceController::availabilityChanged(bool available)
{
    if (available || !m_isActive)
        return;
    stopRecognition();
    setActive(false);
    setStatus(VoiceStatus::error(QStringLiteral("语音识别服务暂不可用")));
}

} // namespace Sweep
