#pragma once
// Stand-ins for the speech recogniser, the microphone and the permission
// source of voice control. The controller owns the back ends; the test
// keeps the shared "script" behind each one to drive it and to see what
// the controller did.

#include "voice/VoicePlatform.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <memory>
#include <optional>
#include <thread>

namespace VoiceFakes {

using namespace Sweep;

struct FakeRequest : SpeechRequest {
    SpeechRequestOptions options;
    bool ended = false;
    QMutex mutex;
    int buffers = 0;
    qsizetype bytes = 0;

    void appendAudio(const AudioBuffer& buffer) override
    {
        QMutexLocker lock(&mutex);
        ++buffers;
        bytes += buffer.data.size();
    }
    void endAudio() override { ended = true; }
};

// One task started by the controller.
struct TaskRecord {
    std::shared_ptr<FakeRequest> request;
    SpeechHandler handler;
    std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
};

struct RecognizerScript {
    bool available = true;
    std::function<void(bool)> availabilityHandler;
    QList<std::shared_ptr<FakeRequest>> requests;
    QList<TaskRecord> tasks;

    // A delivery of task `index` (the last one by default), even after it
    // was cancelled: a real recogniser may still deliver what was under way.
    void deliver(const SpeechDelivery& delivery, qsizetype index = -1)
    {
        const TaskRecord task = tasks.at(index < 0 ? tasks.size() - 1 : index);
        task.handler(delivery);
    }
    void say(const QString& text, bool isFinal = false, qsizetype index = -1)
    {
        deliver(SpeechDelivery{.result = SpeechResult{.text = text, .isFinal = isFinal}, .error = std::nullopt}, index);
    }
    void fail(const QString& description, qsizetype index = -1)
    {
        deliver(SpeechDelivery{.result = std::nullopt, .error = description}, index);
    }
    void setAvailable(bool value)
    {
        available = value;
        if (availabilityHandler)
            availabilityHandler(value);
    }
    bool lastTaskCancelled() const { return !tasks.isEmpty() && *tasks.last().cancelled; }
};

class ScriptedRecognizer : public SpeechRecognizer {
public:
    explicit ScriptedRecognizer(std::shared_ptr<RecognizerScript> script) : m_script(std::move(script)) {}

    bool isAvailable() const override { return m_script->available; }
    void setAvailabilityHandler(std::function<void(bool)> handler) override
    {
        m_script->availabilityHandler = std::move(handler);
    }
    std::shared_ptr<SpeechRequest> makeRequest(const SpeechRequestOptions& options) override
    {
        auto request = std::make_shared<FakeRequest>();
        request->options = options;
        m_script->requests.append(request);
        return request;
    }
    std::unique_ptr<SpeechTask> startTask(const std::shared_ptr<SpeechRequest>& request, SpeechHandler handler) override
    {
        struct Task : SpeechTask {
            std::shared_ptr<bool> cancelled;
            void cancel() override { *cancelled = true; }
        };
        TaskRecord record{.request = std::static_pointer_cast<FakeRequest>(request), .handler = std::move(handler)};
        auto task = std::make_unique<Task>();
        task->cancelled = record.cancelled;
        m_script->tasks.append(record);
        return task;
    }

private:
    std::shared_ptr<RecognizerScript> m_script;
};

struct AudioScript {
    AudioFormat format{.sampleRate = 16000, .channelCount = 1, .sampleType = AudioFormat::SampleType::int16};
    std::optional<QString> startError;
    bool running = false;
    bool hasTap = false;
    int tapFrames = 0;
    AudioFormat tapFormat;
    AudioTap tap;
    int starts = 0;

    // One buffer of silence through the installed tap, from another thread
    // as the audio system would.
    void feed()
    {
        const AudioTap t = tap;
        const AudioBuffer buffer{.format = tapFormat,
                                 .data = QByteArray(tapFrames * tapFormat.bytesPerFrame(), '\0'),
                                 .frameCount = tapFrames};
        std::thread([t, buffer] {
            if (t)
                t(buffer);
        }).join();
    }
};

class FakeAudioInput : public AudioInput {
public:
    explicit FakeAudioInput(std::shared_ptr<AudioScript> script) : m_script(std::move(script)) {}

    AudioFormat inputFormat() override { return m_script->format; }
    void installTap(int frames, const AudioFormat& format, AudioTap tap) override
    {
        m_script->hasTap = true;
        m_script->tapFrames = frames;
        m_script->tapFormat = format;
        m_script->tap = std::move(tap);
    }
    void removeTap() override
    {
        m_script->hasTap = false;
        m_script->tap = {};
    }
    std::optional<QString> start() override
    {
        ++m_script->starts;
        if (m_script->startError)
            return m_script->startError;
        m_script->running = true;
        return std::nullopt;
    }
    void stop() override { m_script->running = false; }
    bool isRunning() const override { return m_script->running; }

private:
    std::shared_ptr<AudioScript> m_script;
};

// Answers come from another thread, as the system's do.
struct PermissionScript {
    Authorization speech = Authorization::authorized;
    Authorization microphone = Authorization::authorized;
    Authorization speechAnswer = Authorization::authorized;
    bool microphoneAnswer = true;
    int speechAsked = 0;
    int microphoneAsked = 0;
};

class FakePermissions : public PermissionSource {
public:
    explicit FakePermissions(std::shared_ptr<PermissionScript> script) : m_script(std::move(script)) {}

    Authorization speechStatus() const override { return m_script->speech; }
    void requestSpeech(std::function<void(Authorization)> answer) override
    {
        ++m_script->speechAsked;
        const Authorization value = m_script->speechAnswer;
        std::thread([answer, value] { answer(value); }).join();
    }
    Authorization microphoneStatus() const override { return m_script->microphone; }
    void requestMicrophone(std::function<void(bool)> answer) override
    {
        ++m_script->microphoneAsked;
        const bool value = m_script->microphoneAnswer;
        std::thread([answer, value] { answer(value); }).join();
    }

private:
    std::shared_ptr<PermissionScript> m_script;
};

// All three scripts and the back ends built on them.
struct Rig {
    std::shared_ptr<RecognizerScript> recognizer = std::make_shared<RecognizerScript>();
    std::shared_ptr<AudioScript> audio = std::make_shared<AudioScript>();
    std::shared_ptr<PermissionScript> permissions = std::make_shared<PermissionScript>();
    bool withRecognizer = true;

    VoiceBackends backends() const
    {
        VoiceBackends b;
        if (withRecognizer)
            b.recognizer = std::make_unique<ScriptedRecognizer>(recognizer);
        b.audioInput = std::make_unique<FakeAudioInput>(audio);
        b.permissions = std::make_unique<FakePermissions>(permissions);
        return b;
    }
};

} // namespace VoiceFakes
