#pragma once
// The microphone as voice control sees it: one input whose audio is handed,
// in buffers of a fixed number of frames, to a tap.
//
// A back end implements AudioInput; the controller installs one tap, starts
// the input, and later stops it and removes the tap. All calls come from the
// main thread; the tap itself may be called on an audio thread and must
// touch nothing but what it holds.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace Sweep {

struct AudioFormat {
    enum class SampleType { unknown, uint8, int16, int32, float32 };

    double sampleRate = 0;  // frames per second; 0 when there is no input
    int channelCount = 0;
    SampleType sampleType = SampleType::unknown;

    // Bytes of one sample of one channel; 0 when unknown.
    int bytesPerSample() const;
    int bytesPerFrame() const { return bytesPerSample() * channelCount; }
    // Usable for capture: a sample rate above 0 and at least one channel.
    bool isUsable() const { return sampleRate > 0 && channelCount >= 1; }

    bool operator==(const AudioFormat& other) const = default;
};

// One block of captured audio: interleaved samples in `format`.
struct AudioBuffer {
    AudioFormat format;
    QByteArray data;
    int frameCount = 0;
};

using AudioTap = std::function<void(const AudioBuffer&)>;

class AudioInput {
public:
    virtual ~AudioInput() = default;

    // The input's own format (what the device delivers); a sample rate of
    // 0 when there is no input device.
    virtual AudioFormat inputFormat() = 0;
    // Hands every `frames` frames of captured audio, in `format`, to `tap`.
    // One tap at a time; installing replaces the earlier one.
    virtual void installTap(int frames, const AudioFormat& format, AudioTap tap) = 0;
    virtual void removeTap() = 0;
    // Prepares and starts capture. The description of the failure when it
    // cannot start (the controller shows it as it is).
    virtual std::optional<QString> start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};

} // namespace Sweep
