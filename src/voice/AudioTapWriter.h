#pragma once
// A write-only device that slices the bytes written into it into buffers
// of a fixed number of frames and hands each whole buffer to a tap; the
// rest waits for the next write. Qt Multimedia's audio source writes the
// captured audio into it. Writes may come from any thread.

#include "voice/AudioInput.h"

#include <QIODevice>
#include <QMutex>

namespace Sweep {

class AudioTapWriter : public QIODevice {
public:
    AudioTapWriter();
    // Replaces the tap (an empty one drops what is written) and forgets
    // bytes still waiting.
    void setTap(int frames, const AudioFormat& format, AudioTap tap);
    // Bytes waiting for a whole buffer.
    qsizetype pendingBytes() const;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    mutable QMutex m_mutex;
    int m_frames = 0;
    AudioFormat m_format;
    AudioTap m_tap;
    QByteArray m_pending;
};

} // namespace Sweep
