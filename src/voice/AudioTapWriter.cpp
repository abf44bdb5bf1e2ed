#include "voice/AudioTapWriter.h"

namespace Sweep {

AudioTapWriter::AudioTapWriter()
{
    open(QIODevice::WriteOnly);
}

void AudioTapWriter::setTap(int frames, const AudioFormat& format, AudioTap tap)
{
    QMutexLocker lock(&m_mutex);
    m_frames = frames;
    m_format = format;
    m_tap = std::move(tap);
    m_pending.clear();
}

qsizetype AudioTapWriter::pendingBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_pending.size();
}

qint64 AudioTapWriter::writeData(const char* data, qint64 length)
{
    QMutexLocker lock(&m_mutex);
    const int frameBytes = m_format.bytesPerFrame();
    if (!m_tap || frameBytes <= 0 || m_frames <= 0)
        return length;
    m_pending.append(data, length);
    const qsizetype block = qsizetype(m_frames) * frameBytes;
    qsizetype at = 0;
    while (m_pending.size() - at >= block) {
        m_tap(AudioBuffer{.format = m_format, .data = m_pending.mid(at, block), .frameCount = m_frames});
        at += block;
    }
    m_pending.remove(0, at);
    return length;
}

} // namespace Sweep
