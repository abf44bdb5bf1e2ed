#include "voice/QtAudioInput.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

namespace Sweep {

namespace {

AudioFormat::SampleType sampleTypeOf(QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::UInt8:
        return AudioFormat::SampleType::uint8;
    case QAudioFormat::Int16:
        return AudioFormat::SampleType::int16;
    case QAudioFormat::Int32:
        return AudioFormat::SampleType::int32;
    case QAudioFormat::Float:
        return AudioFormat::SampleType::float32;
    default:
        break;
    }
    return AudioFormat::SampleType::unknown;
}

QAudioFormat::SampleFormat qtSampleFormat(AudioFormat::SampleType type)
{
    switch (type) {
    case AudioFormat::SampleType::uint8:
        return QAudioFormat::UInt8;
    case AudioFormat::SampleType::int16:
        return QAudioFormat::Int16;
    case AudioFormat::SampleType::int32:
        return QAudioFormat::Int32;
    case AudioFormat::SampleType::float32:
        return QAudioFormat::Float;
    case AudioFormat::SampleType::unknown:
        break;
    }
    return QAudioFormat::Unknown;
}

QString describe(QAudio::Error error)
{
    switch (error) {
    case QAudio::OpenError:
        return QStringLiteral("无法打开麦克风");
    case QAudio::IOError:
        return QStringLiteral("读取麦克风时出错");
    case QAudio::UnderrunError:
        return QStringLiteral("麦克风数据中断");
    case QAudio::FatalError:
        return QStringLiteral("音频系统出现严重错误");
    case QAudio::NoError:
        break;
    }
    return QStringLiteral("麦克风未能启动");
}

} // namespace

QtAudioInput::QtAudioInput() : QtAudioInput(QMediaDevices::defaultAudioInput())
{
}

QtAudioInput::QtAudioInput(const QAudioDevice& device) : m_device(device), m_sink(std::make_unique<AudioTapWriter>())
{
}

QtAudioInput::~QtAudioInput()
{
    stop();
}

AudioFormat QtAudioInput::inputFormat()
{
    if (m_device.isNull())
        return {};
    const QAudioFormat preferred = m_device.preferredFormat();
    return AudioFormat{.sampleRate = double(preferred.sampleRate()),
                       .channelCount = preferred.channelCount(),
                       .sampleType = sampleTypeOf(preferred.sampleFormat())};
}

void QtAudioInput::installTap(int frames, const AudioFormat& format, AudioTap tap)
{
    m_sink->setTap(frames, format, std::move(tap));
}

void QtAudioInput::removeTap()
{
    m_sink->setTap(0, {}, {});
}

std::optional<QString> QtAudioInput::start()
{
    if (m_source && m_source->state() != QAudio::StoppedState)
        return std::nullopt;
    if (m_device.isNull())
        return QStringLiteral("没有可用的麦克风");
    const AudioFormat tapFormat = inputFormat();
    QAudioFormat format;
    format.setSampleRate(qRound(tapFormat.sampleRate));
    format.setChannelCount(tapFormat.channelCount);
    format.setSampleFormat(qtSampleFormat(tapFormat.sampleType));
    m_source = std::make_unique<QAudioSource>(m_device, format);
    m_source->start(m_sink.get());
    if (m_source->error() != QAudio::NoError || m_source->state() == QAudio::StoppedState) {
        const QString why = describe(m_source->error());
        m_source.reset();
        return why;
    }
    return std::nullopt;
}

void QtAudioInput::stop()
{
    if (!m_source)
        return;
    m_source->stop();
    m_source.reset();
}

bool QtAudioInput::isRunning() const
{
    return m_source && m_source->state() != QAudio::StoppedState;
}

} // namespace Sweep
