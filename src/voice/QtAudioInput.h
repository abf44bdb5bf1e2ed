#pragma once
// An audio input on Qt Multimedia: the system's default microphone (or a
// given device), captured in its preferred format.

#include "voice/AudioInput.h"
#include "voice/AudioTapWriter.h"

#include <QAudioDevice>
#include <memory>

class QAudioSource;

namespace Sweep {

class QtAudioInput : public AudioInput {
public:
    // The default input device at the time of the call (none when the
    // system has no microphone).
    QtAudioInput();
    explicit QtAudioInput(const QAudioDevice& device);
    ~QtAudioInput() override;
    QtAudioInput(const QtAudioInput&) = delete;
    QtAudioInput& operator=(const QtAudioInput&) = delete;

    AudioFormat inputFormat() override;
    void installTap(int frames, const AudioFormat& format, AudioTap tap) override;
    void removeTap() override;
    std::optional<QString> start() override;
    void stop() override;
    bool isRunning() const override;

private:
    QAudioDevice m_device;
    std::unique_ptr<AudioTapWriter> m_sink;
    std::unique_ptr<QAudioSource> m_source;
};

} // namespace Sweep
