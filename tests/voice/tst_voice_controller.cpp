// The voice controller: commands from transcripts, permissions, starting
// and ending sessions, errors, loss of the recogniser, and deliveries that
// arrive after a session ended.

#include "support/VoiceFakes.h"
#include "voice/AudioTapWriter.h"
#include "voice/QtAudioInput.h"
#include "voice/VoiceController.h"

#include <QSignalSpy>
#include <QTest>

using namespace Sweep;
using VoiceFakes::Rig;

namespace {

// Maps a command to the string the tests compare against. A value not listed in the switch gives
// an empty string.
QString name(VoiceCommand command)
{
    switch (command) {
    case VoiceCommand::wake:
        return QStringLiteral("wake");
    case VoiceCommand::scan:
        return QStringLiteral("scan");
    case VoiceCommand::stop:
        return QStringLiteral("stop");
    }
    return {};
}

// A controller on the rig that records every command it delivers.
struct Listener {
    // The fakes the controller is built on. Tests set their fields before constructing a Listener,
    // or change them later through rig, because the fakes are reached through pointers.
    Rig rig;
    // Held by unique_ptr so a test can destroy the controller in the middle of a session with
    // reset().
    std::unique_ptr<VoiceController> voice;
    // Names of the delivered commands, in the order they arrived.
    QStringList heard;

    explicit Listener(Rig r = Rig()) : rig(std::move(r))
    {
        voice = std::make_unique<VoiceController>(rig.backends());
        // The handler captures this, so a Listener must stay where it is after construction.
        voice->onCommand = [this](VoiceCommand c) { heard << name(c); };
    }
    // Starts and checks that a session runs.
    bool listen()
    {
        voice->start();
        // Only the listening status counts as a started session; being active alone is not enough.
        return voice->isActive() && voice->status() == VoiceStatus::listening();
    }
};

// Messages the controller shows when recognition is unavailable and when a permission is missing.
// The tests compare them exactly.
const QString kUnavailable = QStringLiteral("语音识别不可用：系统未提供中文(zh-CN)识别或服务未就绪");
const QString kPermission = QStringLiteral("缺少「语音识别」或「麦克风」授权，请在系统设置中允许");

} // namespace

class TstVoiceController : public QObject {
    Q_OBJECT

private slots:
    void commandTable_data();
    void commandTable();
    void growingPartialsGiveOneCommand();
    void blankTranscriptChangesNothing();
    void commandsWithoutHandlerStillCount();

    void permissions_data();
    void permissions();
    void answerAfterControllerGone();
    void startFailures_data();
    void startFailures();
    void sessionStartsAndStops();
    void taskErrorKeepsActive();
    void recognizerLoss();
    void deliveriesAfterSessionEnded();
    void handlerMayStopDuringDelivery();
    void linuxReportsUnavailable();

    // These two tests exercise the audio pieces directly instead of going through the controller's
    // fakes.
    void tapWriterHandsWholeBuffers();
    void inputWithoutDevice();
};

// Columns: the transcript, the expected command name (empty when there is none), and the text
// shown in the recognized status. The rows show that surrounding whitespace is trimmed from the
// shown text, and that a single final transcript with two command words delivers one command, the
// later one.
void TstVoiceController::commandTable_data()
{
    QTest::addColumn<QString>("transcript");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("shown");

    QTest::newRow("wake word") << QStringLiteral("啾嘟") << QStringLiteral("wake") << QStringLiteral("啾嘟");
    QTest::newRow("wake then scan") << QStringLiteral("啾嘟，清理电脑") << QStringLiteral("scan")
                                    << QStringLiteral("啾嘟，清理电脑");
    QTest::newRow("scan and stop") << QStringLiteral("清理一下，停止") << QStringLiteral("stop")
                                   << QStringLiteral("清理一下，停止");
    QTest::newRow("扫描") << QStringLiteral("扫描") << QStringLiteral("scan") << QStringLiteral("扫描");
    QTest::newRow("开始") << QStringLiteral("开始吧") << QStringLiteral("scan") << QStringLiteral("开始吧");
    QTest::newRow("trimmed") << QStringLiteral("  啾嘟 \n") << QStringLiteral("wake") << QStringLiteral("啾嘟");
    QTest::newRow("no command word") << QStringLiteral("今天天气不错") << QString() << QStringLiteral("今天天气不错");
}

void TstVoiceController::commandTable()
{
    QFETCH(QString, transcript);
    QFETCH(QString, command);
    QFETCH(QString, shown);

    Listener l;
    QVERIFY(l.listen());
    // Delivered as one final result.
    l.rig.recognizer->say(transcript, true);
    QCOMPARE(l.heard, command.isEmpty() ? QStringList() : QStringList{command});
    QCOMPARE(l.voice->status(), VoiceStatus::recognized(shown));
    // A final result does not end the session.
    QVERIFY(l.voice->isActive());
}

// Growing partials that name the same command deliver it only once, including when a final with
// the same text follows.
void TstVoiceController::growingPartialsGiveOneCommand()
{
    Listener l;
    QVERIFY(l.listen());
    auto& say = *l.rig.recognizer;
    say.say(QStringLiteral("清"));
    say.say(QStringLiteral("清理"));
    say.say(QStringLiteral("清理电"));
    say.say(QStringLiteral("清理电脑"));
    say.say(QStringLiteral("清理电脑"), true);
    QCOMPARE(l.heard, QStringList{QStringLiteral("scan")});
    QCOMPARE(l.voice->status(), VoiceStatus::recognized(QStringLiteral("清理电脑")));

    // A final that repeats the command delivered keeps it as the last one;
    // a final that delivers a new command clears it, so the next utterance
    // may say that command again.
    say.say(QStringLiteral("清理"));
    say.say(QStringLiteral("停止"), true);
    say.say(QStringLiteral("停止"));
    QCOMPARE(l.heard, (QStringList{QStringLiteral("scan"), QStringLiteral("stop"), QStringLiteral("stop")}));

    // Within one utterance the wake word, then a scan word.
    say.say(QStringLiteral("啾嘟"));
    say.say(QStringLiteral("啾嘟清理电脑"));
    // mid(3) skips the three commands heard earlier in this test.
    QCOMPARE(l.heard.mid(3), (QStringList{QStringLiteral("wake"), QStringLiteral("scan")}));
}

// A whitespace-only transcript changes no status and emits no statusChanged. A blank final also
// leaves the last command in place.
void TstVoiceController::blankTranscriptChangesNothing()
{
    Listener l;
    QVERIFY(l.listen());
    // The spy is created after listen(), so it counts only changes caused by the blank transcript.
    QSignalSpy statusSpy(l.voice.get(), &VoiceController::statusChanged);
    l.rig.recognizer->say(QStringLiteral(" \n\t "), true);
    QCOMPARE(statusSpy.count(), 0);
    QCOMPARE(l.voice->status(), VoiceStatus::listening());

    l.rig.recognizer->say(QStringLiteral("扫描"));
    QCOMPARE(l.heard, QStringList{QStringLiteral("scan")});
    // A blank final keeps the last command: the utterance goes on.
    l.rig.recognizer->say(QStringLiteral("   "), true);
    l.rig.recognizer->say(QStringLiteral("扫描一下"));
    QCOMPARE(l.heard, QStringList{QStringLiteral("scan")});
    QCOMPARE(l.voice->status(), VoiceStatus::recognized(QStringLiteral("扫描一下")));
}

// A command found while onCommand is null is still remembered as the last one. When the handler
// returns, a repeat of that command is suppressed, while a new command (stop) is delivered.
void TstVoiceController::commandsWithoutHandlerStillCount()
{
    Listener l;
    QVERIFY(l.listen());
    const auto handler = l.voice->onCommand;
    l.voice->onCommand = nullptr;
    l.rig.recognizer->say(QStringLiteral("清理"));
    l.voice->onCommand = handler;
    l.rig.recognizer->say(QStringLiteral("清理电脑"));
    // Nothing is heard even though the first scan was never handed to anyone.
    QVERIFY(l.heard.isEmpty());
    l.rig.recognizer->say(QStringLiteral("清理电脑，停止"), true);
    QCOMPARE(l.heard, QStringList{QStringLiteral("stop")});
}

// Columns: the current speech status and the answer given if asked, the current microphone status
// and the answer given if asked, whether a session starts, and how often each permission is
// requested. The rows require speech to be asked whenever it is not already authorized (even after
// a standing denial), the microphone only when it is not yet determined, and the microphone to be
// asked even when speech was just refused.
void TstVoiceController::permissions_data()
{
    QTest::addColumn<Authorization>("speech");
    QTest::addColumn<Authorization>("speechAnswer");
    QTest::addColumn<Authorization>("microphone");
    QTest::addColumn<bool>("microphoneAnswer");
    QTest::addColumn<bool>("listens");
    QTest::addColumn<int>("speechAsked");
    QTest::addColumn<int>("microphoneAsked");

    using A = Authorization;
    // The denied speech answer here is never used, since speech is already authorized and never
    // asked.
    QTest::newRow("both granted before") << A::authorized << A::denied << A::authorized << false << true << 0 << 0;
    QTest::newRow("both asked, both yes") << A::notDetermined << A::authorized << A::notDetermined << true << true << 1
                                          << 1;
    QTest::newRow("speech refused, microphone still asked")
        << A::notDetermined << A::denied << A::notDetermined << true << false << 1 << 1;
    QTest::newRow("standing speech refusal") << A::denied << A::denied << A::authorized << true << false << 1 << 0;
    QTest::newRow("microphone refused after speech granted")
        << A::authorized << A::authorized << A::notDetermined << false << false << 0 << 1;
    QTest::newRow("microphone denied") << A::authorized << A::authorized << A::denied << true << false << 0 << 0;
    QTest::newRow("microphone restricted") << A::authorized << A::authorized << A::restricted << true << false << 0
                                           << 0;
}

void TstVoiceController::permissions()
{
    QFETCH(Authorization, speech);
    QFETCH(Authorization, speechAnswer);
    QFETCH(Authorization, microphone);
    QFETCH(bool, microphoneAnswer);
    QFETCH(bool, listens);
    QFETCH(int, speechAsked);
    QFETCH(int, microphoneAsked);

    Rig rig;
    rig.permissions->speech = speech;
    rig.permissions->speechAnswer = speechAnswer;
    rig.permissions->microphone = microphone;
    rig.permissions->microphoneAnswer = microphoneAnswer;
    Listener l(rig);
    l.voice->start();
    // Rows that ask receive their answers asynchronously, so only those rows can check the state
    // before the answers arrive.
    const bool asked = speechAsked + microphoneAsked > 0;
    if (asked) {
        // The answers come from another thread and are taken on the main
        // thread: until then nothing changes.
        QCOMPARE(l.voice->status(), VoiceStatus::off());
        QVERIFY(!l.voice->isActive());
    }
    const VoiceStatus expected = listens ? VoiceStatus::listening() : VoiceStatus::error(kPermission);
    // QTRY_COMPARE keeps running the event loop until the posted answers are taken.
    QTRY_COMPARE(l.voice->status(), expected);
    QCOMPARE(l.voice->isActive(), listens);
    QCOMPARE(l.rig.permissions->speechAsked, speechAsked);
    QCOMPARE(l.rig.permissions->microphoneAsked, microphoneAsked);
    QCOMPARE(l.rig.audio->running, listens);
    QCOMPARE(l.rig.recognizer->tasks.size(), listens ? 1 : 0);
}

// The controller is destroyed while a permission answer is still pending. That answer must then
// ask for nothing more, start no task and start no audio.
void TstVoiceController::answerAfterControllerGone()
{
    Rig rig;
    rig.permissions->speech = Authorization::notDetermined;
    rig.permissions->microphone = Authorization::notDetermined;
    Listener l(rig);
    l.voice->start();
    QCOMPARE(l.rig.permissions->speechAsked, 1);
    // Destroyed before the event loop has run, so the speech answer has not been handled yet.
    l.voice.reset();
    // The answer arrives on the main thread (a posted call) and finds no
    // controller.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(l.rig.permissions->microphoneAsked, 0);
    QVERIFY(l.rig.recognizer->tasks.isEmpty());
    QVERIFY(!l.rig.audio->running);
}

// Each row makes one start step fail: no recogniser backend, an unavailable recogniser, an input
// format with a zero sample rate or no channels, or an input whose start returns an error. In the
// last case the error text follows a fixed prefix in the status.
void TstVoiceController::startFailures_data()
{
    QTest::addColumn<bool>("withRecognizer");
    QTest::addColumn<bool>("available");
    QTest::addColumn<double>("sampleRate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QString>("startError");
    QTest::addColumn<QString>("message");

    QTest::newRow("no recogniser") << false << true << 16000.0 << 1 << QString() << kUnavailable;
    QTest::newRow("recogniser unavailable") << true << false << 16000.0 << 1 << QString() << kUnavailable;
    QTest::newRow("sample rate 0") << true << true << 0.0 << 1 << QString()
                                   << QStringLiteral("启动麦克风失败：无法获取麦克风输入格式");
    QTest::newRow("no channel") << true << true << 44100.0 << 0 << QString()
                                << QStringLiteral("启动麦克风失败：无法获取麦克风输入格式");
    QTest::newRow("input will not start") << true << true << 48000.0 << 2 << QStringLiteral("设备忙")
                                          << QStringLiteral("启动麦克风失败：设备忙");
}

void TstVoiceController::startFailures()
{
    QFETCH(bool, withRecognizer);
    QFETCH(bool, available);
    QFETCH(double, sampleRate);
    QFETCH(int, channels);
    QFETCH(QString, startError);
    QFETCH(QString, message);

    Rig rig;
    rig.withRecognizer = withRecognizer;
    rig.recognizer->available = available;
    rig.audio->format.sampleRate = sampleRate;
    rig.audio->format.channelCount = channels;
    if (!startError.isEmpty())
        rig.audio->startError = startError;
    Listener l(rig);
    QSignalSpy activeSpy(l.voice.get(), &VoiceController::isActiveChanged);
    l.voice->start();
    QCOMPARE(l.voice->status(), VoiceStatus::error(message));
    QVERIFY(!l.voice->isActive());
    // The controller never becomes active, so isActiveChanged is never emitted.
    QCOMPARE(activeSpy.count(), 0);
    QVERIFY(l.rig.recognizer->tasks.isEmpty());
    QVERIFY(!l.rig.audio->running);

    // stop() has no session to end: the message stays.
    l.voice->stop();
    QCOMPARE(l.voice->status(), VoiceStatus::error(message));

    // Without a recogniser backend there is nothing a retry could repair.
    if (!withRecognizer)
        return;
    // Once the cause is gone the button starts a session; whatever the
    // failed attempt left behind is ended first.
    l.rig.recognizer->available = true;
    // The default AudioScript format is a usable one.
    l.rig.audio->format = VoiceFakes::AudioScript().format;
    l.rig.audio->startError.reset();
    QVERIFY(l.listen());
    // When the recogniser was available, the failed attempt had already made a request, so the
    // retry makes a second one and the first must have been ended. When it was unavailable, the
    // failed attempt made no request.
    QCOMPARE(l.rig.recognizer->requests.size(), available ? 2 : 1);
    QVERIFY(l.rig.recognizer->requests.first()->ended || !available);
}

// Follows one session from start() through stop(), then a second session that ends when the
// controller is destroyed.
void TstVoiceController::sessionStartsAndStops()
{
    Listener l;
    QSignalSpy activeSpy(l.voice.get(), &VoiceController::isActiveChanged);
    QVERIFY(l.listen());
    QCOMPARE(activeSpy.count(), 1);

    auto& rec = *l.rig.recognizer;
    auto& audio = *l.rig.audio;
    QCOMPARE(rec.requests.size(), 1);
    // Requests ask for partial results, which the partial-transcript tests depend on, and no
    // punctuation.
    QVERIFY(rec.requests[0]->options.partialResults);
    QVERIFY(!rec.requests[0]->options.addsPunctuation);
    QCOMPARE(rec.tasks[0].request, rec.requests[0]);
    QVERIFY(audio.running);
    QVERIFY(audio.hasTap);
    // The tap takes 1024 frames at a time, in the input's own format.
    QCOMPARE(audio.tapFrames, 1024);
    QCOMPARE(audio.tapFormat, audio.format);

    // Audio from the audio thread reaches the session's request.
    audio.feed();
    audio.feed();
    QCOMPARE(rec.requests[0]->buffers, 2);
    // Two buffers of 1024 frames at 2 bytes a frame in the fake's format give 2 * 1024 * 2 = 4096
    // bytes.
    QCOMPARE(rec.requests[0]->bytes, 2 * 1024 * 2);

    // Pressing start again changes nothing.
    l.voice->start();
    QCOMPARE(rec.tasks.size(), 1);
    QCOMPARE(audio.starts, 1);

    l.voice->stop();
    QCOMPARE(l.voice->status(), VoiceStatus::off());
    QVERIFY(!l.voice->isActive());
    QVERIFY(*rec.tasks[0].cancelled);
    QVERIFY(rec.requests[0]->ended);
    QVERIFY(!audio.running);
    QVERIFY(!audio.hasTap);
    // One emission when the session started and one when it stopped.
    QCOMPARE(activeSpy.count(), 2);

    // A second stop() with no session running emits neither signal.
    QSignalSpy statusSpy(l.voice.get(), &VoiceController::statusChanged);
    l.voice->stop();
    QCOMPARE(statusSpy.count(), 0);
    QCOMPARE(activeSpy.count(), 2);

    // A controller that goes away mid-session releases the microphone.
    QVERIFY(l.listen());
    QVERIFY(audio.running);
    l.voice.reset();
    QVERIFY(!audio.running);
    QVERIFY(!audio.hasTap);
    QVERIFY(rec.lastTaskCancelled());
}

// A task error stops recognition and audio but leaves the controller active with an error status.
// The user must call stop() before a new start() has any effect.
void TstVoiceController::taskErrorKeepsActive()
{
    Listener l;
    QVERIFY(l.listen());
    // A result and an error in one delivery: the result counts first.
    l.rig.recognizer->deliver(SpeechDelivery{.result = SpeechResult{.text = QStringLiteral("啾嘟"), .isFinal = false},
                                             .error = QStringLiteral("网络连接中断")});
    // The result in the same delivery is handled before the error, so wake is heard even though
    // the task ends.
    QCOMPARE(l.heard, QStringList{QStringLiteral("wake")});
    QCOMPARE(l.voice->status(), VoiceStatus::error(QStringLiteral("语音识别中断：网络连接中断")));
    QVERIFY(l.voice->isActive());
    QVERIFY(l.rig.recognizer->lastTaskCancelled());
    QVERIFY(!l.rig.audio->running);
    QVERIFY(!l.rig.audio->hasTap);

    // The button offers to stop; start() does nothing until stop() ran.
    l.voice->start();
    QCOMPARE(l.rig.recognizer->tasks.size(), 1);
    l.voice->stop();
    QCOMPARE(l.voice->status(), VoiceStatus::off());
    QVERIFY(!l.voice->isActive());
    QVERIFY(l.listen());
    QCOMPARE(l.rig.recognizer->tasks.size(), 2);
}

// Changes in availability matter only while a session is active. Losing the recogniser ends the
// session with an error status, and getting it back does not restart listening.
void TstVoiceController::recognizerLoss()
{
    Listener l;
    // Not active: a loss changes nothing.
    l.rig.recognizer->setAvailable(false);
    QCOMPARE(l.voice->status(), VoiceStatus::off());
    l.rig.recognizer->setAvailable(true);

    QVERIFY(l.listen());
    l.rig.recognizer->setAvailable(false);
    QVERIFY(!l.voice->isActive());
    QCOMPARE(l.voice->status(), VoiceStatus::error(QStringLiteral("语音识别服务暂不可用")));
    QVERIFY(l.rig.recognizer->lastTaskCancelled());
    QVERIFY(!l.rig.audio->running);
    QVERIFY(!l.rig.audio->hasTap);

    // Coming back does not resume listening; the button does.
    l.rig.recognizer->setAvailable(true);
    QVERIFY(!l.voice->isActive());
    QCOMPARE(l.voice->status(), VoiceStatus::error(QStringLiteral("语音识别服务暂不可用")));
    QVERIFY(l.listen());

    // After a task error the session is still switched on: a loss then
    // switches it off.
    l.rig.recognizer->fail(QStringLiteral("超时"));
    QVERIFY(l.voice->isActive());
    l.rig.recognizer->setAvailable(false);
    QVERIFY(!l.voice->isActive());
    QCOMPARE(l.voice->status(), VoiceStatus::error(QStringLiteral("语音识别服务暂不可用")));
}

// Deliveries from a task cancelled by stop() must be ignored, and so must the same late deliveries
// once a new session has begun.
void TstVoiceController::deliveriesAfterSessionEnded()
{
    Listener l;
    QVERIFY(l.listen());
    l.rig.recognizer->say(QStringLiteral("啾嘟"));
    l.voice->stop();

    // What the cancelled task still delivers is dropped: no tour starts
    // after the user switched voice off, and the status stays off.
    l.rig.recognizer->say(QStringLiteral("啾嘟清理电脑"), false, 0);
    l.rig.recognizer->say(QStringLiteral("啾嘟清理电脑"), true, 0);
    l.rig.recognizer->fail(QStringLiteral("已取消"), 0);
    QCOMPARE(l.heard, QStringList{QStringLiteral("wake")});
    QCOMPARE(l.voice->status(), VoiceStatus::off());

    // A new session is not ended by the old task's late error, nor fed
    // its transcripts.
    QVERIFY(l.listen());
    l.rig.recognizer->fail(QStringLiteral("已取消"), 0);
    l.rig.recognizer->say(QStringLiteral("停止"), true, 0);
    QCOMPARE(l.voice->status(), VoiceStatus::listening());
    QVERIFY(l.rig.audio->running);
    // The new session's task is not cancelled by the old task's late error.
    QVERIFY(!l.rig.recognizer->lastTaskCancelled());
    l.rig.recognizer->say(QStringLiteral("清理"), true);
    // The old task's final stop is not heard; only the new session's scan is added.
    QCOMPARE(l.heard, (QStringList{QStringLiteral("wake"), QStringLiteral("scan")}));
}

// The handler calls stop() from inside the delivery of stop. The error carried by the same
// delivery must then be dropped instead of overwriting the off status.
void TstVoiceController::handlerMayStopDuringDelivery()
{
    Listener l;
    QVERIFY(l.listen());
    l.voice->onCommand = [&l](VoiceCommand c) {
        l.heard << name(c);
        if (c == VoiceCommand::stop)
            l.voice->stop();
    };
    // The handler ends the session from inside the delivery, which also
    // carries an error: the error belongs to the ended session.
    l.rig.recognizer->deliver(SpeechDelivery{.result = SpeechResult{.text = QStringLiteral("停止"), .isFinal = true},
                                             .error = QStringLiteral("已取消")});
    QCOMPARE(l.heard, QStringList{QStringLiteral("stop")});
    QCOMPARE(l.voice->status(), VoiceStatus::off());
    QVERIFY(!l.voice->isActive());
    // After this, the controller can still start a new session.
    QVERIFY(l.listen());
}

// On Linux the platform supplies neither a recogniser nor an audio input, and a
// default-constructed controller reports the unavailable message on start().
void TstVoiceController::linuxReportsUnavailable()
{
#ifndef Q_OS_LINUX
    QSKIP("the Linux back ends");
#endif
    VoiceBackends backends = VoicePlatform::makeBackends();
    QVERIFY(!backends.recognizer);
    QVERIFY(!backends.audioInput);
    VoiceController voice;
    voice.start();
    QCOMPARE(voice.status(), VoiceStatus::error(kUnavailable));
    QVERIFY(!voice.isActive());
}

// AudioTapWriter keeps written bytes and calls the tap only with whole buffers of the given frame
// count. The remainder waits for later writes.
void TstVoiceController::tapWriterHandsWholeBuffers()
{
    AudioTapWriter writer;
    const AudioFormat stereo16{.sampleRate = 48000, .channelCount = 2, .sampleType = AudioFormat::SampleType::int16};
    QList<AudioBuffer> got;
    writer.setTap(256, stereo16, [&got](const AudioBuffer& b) { got << b; });
    // 256 frames of 4 bytes: 1024 bytes a buffer.
    QByteArray audio;
    for (int i = 0; i < 3000; ++i)
        audio.append(char(i % 251));
    // write() reports all 700 bytes as accepted even though no buffer is complete yet.
    QCOMPARE(writer.write(audio.left(700)), qint64(700));
    QVERIFY(got.isEmpty());
    // After 2500 bytes, two 1024-byte buffers have gone out and 2500 - 2048 = 452 bytes are
    // pending.
    writer.write(audio.mid(700, 1800));  // 2500 written
    QCOMPARE(got.size(), 2);
    QCOMPARE(writer.pendingBytes(), qsizetype(452));
    // With 3000 bytes written, 952 are pending, which is still short of a 1024-byte buffer.
    writer.write(audio.mid(2500));  // 3000 written
    QCOMPARE(got.size(), 2);
    // 72 more bytes make 3072 = 3 * 1024, exactly one more buffer with nothing left over.
    writer.write(QByteArray(72, '\0'));  // 3072: a third buffer
    QCOMPARE(got.size(), 3);
    QCOMPARE(writer.pendingBytes(), qsizetype(0));
    QByteArray joined;
    for (const AudioBuffer& b : got) {
        QCOMPARE(b.frameCount, 256);
        QCOMPARE(b.format, stereo16);
        QCOMPARE(b.data.size(), qsizetype(1024));
        joined += b.data;
    }
    // Joining the buffers gives back the input in order, so nothing was lost, duplicated or
    // reordered.
    QCOMPARE(joined, audio + QByteArray(72, '\0'));

    // Without a tap the bytes are dropped, and none are held back.
    writer.setTap(0, {}, {});
    writer.write(audio);
    QCOMPARE(writer.pendingBytes(), qsizetype(0));
    QCOMPARE(got.size(), 3);
}

void TstVoiceController::inputWithoutDevice()
{
    // Qt's input on no device: no format, so the controller refuses to start.
    auto input = std::make_unique<QtAudioInput>(QAudioDevice());
    // A default QAudioDevice yields a zero sample rate. start() returns an error value and leaves
    // the input stopped.
    QCOMPARE(input->inputFormat().sampleRate, 0.0);
    QVERIFY(input->start().has_value());
    QVERIFY(!input->isRunning());

    Rig rig;
    VoiceBackends backends = rig.backends();
    // The real input replaces the fake one, while the rig's other fakes stay in place.
    backends.audioInput = std::move(input);
    VoiceController voice(std::move(backends));
    voice.start();
    // The controller reports a zero sample rate with its format message, just as it does in
    // startFailures.
    QCOMPARE(voice.status(), VoiceStatus::error(QStringLiteral("启动麦克风失败：无法获取麦克风输入格式")));
    QVERIFY(!voice.isActive());
}

QTEST_GUILESS_MAIN(TstVoiceController)
#include "tst_voice_controller.moc"
