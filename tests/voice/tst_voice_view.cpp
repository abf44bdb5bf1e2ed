// The main view's voice control, offscreen: the voice bar for each status,
// its button, the command handler, and the voice tour (order, pace, stop,
// restart, switching off, chip taps), with a scripted recogniser. Also
// renders the header with the bar in each status to PNG.

#include "app/ContentView.h"
#include "app/ContentViewVoice.h"
#include "app/ModeStrip.h"
#include "app/ScreenHost.h"
#include "app/components/Theme.h"
#include "support/FixtureHome.h"
#include "support/Settle.h"
#include "support/VoiceFakes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

using namespace Sweep;
using VoiceFakes::Rig;

namespace {

// Drives a real ContentView with a ContentViewVoice wired to the fake back ends of
// VoiceFakes::Rig, then checks the results through the bar's accessors, the view's mode and the
// screens its ScreenHost builds. VoiceWindow is the fixture each test builds for itself. It hooks
// up its recorders before the view is shown, so every screen build and tour step after
// construction is timed on one clock. init swaps each tour mode's screen factory for a QLabel
// marker, and cleanup clears them and drains pending work. kStep sets the tour interval to 250 ms,
// so a whole tour fits in test time, and most waits here are multiples of it.
constexpr std::chrono::milliseconds kStep{250};

// The modes that get marker factories in init and are cleared in cleanup. The list has nine modes,
// but tourShowsScreensInOrder expects only seven built screens: deepClean and duplicates are never
// built by the tour.
const QList<ScanMode> kTourModes{ScanMode::trash,       ScanMode::largeFiles,  ScanMode::installers,
                                 ScanMode::downloads,   ScanMode::deepClean,   ScanMode::runningApps,
                                 ScanMode::installedApps, ScanMode::largeFolders, ScanMode::duplicates};

// A main view shown offscreen with voice control on a scripted recogniser,
// recording which screens it builds and when.
struct VoiceWindow {
    // Declared before view, so it is built first and destroyed after the view whose voice object
    // uses rig.backends().
    Rig rig;
    ContentView view;
    // Parented to view, so the view deletes it; it is null only until the constructor body runs.
    ContentViewVoice* voice = nullptr;
    // Modes in the order the ScreenHost built them; builtAt holds the clock time of each entry at
    // the same index.
    QList<ScanMode> built;
    QList<qint64> builtAt;
    // Clock time of each stepShown from the tour; the pacing test compares neighbouring entries.
    QList<qint64> stepAt;
    // Started before the connections are made, so every recorded time counts from window creation.
    QElapsedTimer clock;

    // With platform true, the voice object is built without the rig's back ends, as
    // linuxButtonShowsUnavailable needs. The step interval is set before the view is shown, so no
    // tour runs at any other pace.
    explicit VoiceWindow(Rig r = Rig(), bool platform = false) : rig(std::move(r))
    {
        voice = platform ? new ContentViewVoice(&view) : new ContentViewVoice(&view, rig.backends());
        voice->tour()->setStepInterval(kStep);
        clock.start();
        // The view is the context object, so these lambdas are disconnected when the view goes and
        // never write to the lists of a destroyed window.
        QObject::connect(view.screenHost(), &ScreenHost::screenBuilt, &view, [this](ScanMode mode, QWidget*) {
            built << mode;
            builtAt << clock.elapsed();
        });
        QObject::connect(voice->tour(), &VoiceTour::stepShown, &view, [this](int) { stepAt << clock.elapsed(); });
        // 1100 wide, the same width as most header snapshots; headerSnapshots resizes again for
        // its narrow shot.
        view.resize(1100, 720);
        // Waiting for exposure lets geometry checks, such as the bar's right edge, see a laid-out
        // header.
        view.show();
        (void)QTest::qWaitForWindowExposed(&view);
    }

    VoiceBar* bar() const { return voice->bar(); }
    VoiceController* controller() const { return voice->voice(); }
    // Clicks the real toggle button, so tests take the same path a user does rather than calling
    // the controller.
    void press() { QTest::mouseClick(bar()->toggleButton(), Qt::LeftButton); }
    // Switches listening on with the button and says `text` as one
    // finished utterance.
    void say(const QString& text, bool isFinal = true) { rig.recognizer->say(text, isFinal); }
    // Lets queued screen builds (posted events, zero timers) run.
    void settle() { QVERIFY(SweepTest::timersDueBy(0)); }
};

// Joins raw mode names with commas, so a failed QCOMPARE prints two readable lists instead of
// opaque enum lists.
QString modeNames(const QList<ScanMode>& modes)
{
    QStringList names;
    for (ScanMode m : modes)
        names << rawValue(m);
    return names.join(QLatin1Char(','));
}

// Uses SWEEP_BUILD_DIR when set, otherwise the working directory, and creates snapshots/voice
// below it. The mkpath result is not checked, so a failure shows up only as a failed save.
QString snapshotDir()
{
    QString base = qEnvironmentVariable("SWEEP_BUILD_DIR");
    if (base.isEmpty())
        base = QDir::currentPath();
    const QString dir = base + QStringLiteral("/snapshots/voice");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class TstVoiceView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void barForEachStatus_data();
    void barForEachStatus();
    void buttonOnlyStartsListening();
    void linuxButtonShowsUnavailable();
    void handlerInstalledWhenShown();

    void tourShowsScreensInOrder();
    void stopEndsTourAtOnce();
    void scanRestartsTour();
    void switchingOffEndsTour();
    void chipTapShowsUntilNextStep();
    void wakeChangesNothing();
    void resultAfterSwitchOffStartsNoTour();

    void headerSnapshots();

private:
    // Recreated in init for each test and destroyed last in cleanup, after pending screens and
    // deletes are gone.
    std::unique_ptr<FixtureHome> m_home;
};

void TstVoiceView::initTestCase()
{
    // Applied once, so the ThemeColors values compared below match what the widgets were styled
    // with.
    Theme::apply(*qApp);
}

void TstVoiceView::init()
{
    m_home = std::make_unique<FixtureHome>();
    QVERIFY(m_home->isValid());
    // Marker screens, so that each build of a tour's screen can be seen.
    for (ScanMode mode : kTourModes) {
        // Each marker is a QLabel showing the raw mode name and named fake-<mode>, so every build
        // is cheap and easy to tell apart.
        ScreenHost::registerFactory(mode, [mode](const ScreenContext&) -> QWidget* {
            auto* w = new QLabel(rawValue(mode));
            w->setObjectName(QStringLiteral("fake-%1").arg(rawValue(mode)));
            return w;
        });
    }
}

void TstVoiceView::cleanup()
{
    // Resets each tour mode's factory to an empty function.
    for (ScanMode mode : kTourModes)
        ScreenHost::registerFactory(mode, {});
    // The order matters: pending events run first, then the pool is waited on, then deferred
    // deletes are delivered. Objects deleted late are gone before the fixture home is removed.
    QCoreApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_home.reset();
}

void TstVoiceView::barForEachStatus_data()
{
    // state names the steps to drive, text and color are the expected status line, and on says
    // whether the button should look like it is listening.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("on");

    QTest::newRow("off") << QStringLiteral("off") << QStringLiteral("语音控制：关闭") << ThemeColors::textSecondary()
                         << false;
    QTest::newRow("listening") << QStringLiteral("listening") << QStringLiteral("监听中…（说「啾嘟」）")
                               << ThemeColors::systemGreen() << true;
    QTest::newRow("recognized") << QStringLiteral("recognized") << QStringLiteral("已识别：啾嘟")
                                << ThemeColors::brandPrimary() << true;
    QTest::newRow("unavailable") << QStringLiteral("unavailable")
                                 << QStringLiteral("⚠ 语音识别不可用：系统未提供中文(zh-CN)识别或服务未就绪")
                                 << ThemeColors::systemRed() << false;
    QTest::newRow("interrupted") << QStringLiteral("interrupted") << QStringLiteral("⚠ 语音识别中断：网络连接中断")
                                 << ThemeColors::systemRed() << true;
    // The last row drives state "stopped": switched on and then off again, which must look the
    // same as never switching on.
    QTest::newRow("switched off again") << QStringLiteral("stopped") << QStringLiteral("语音控制：关闭")
                                        << ThemeColors::textSecondary() << false;
}

void TstVoiceView::barForEachStatus()
{
    QFETCH(QString, state);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    QFETCH(bool, on);

    Rig rig;
    // Only the unavailable row builds the rig without a recogniser, so its press cannot start
    // listening.
    rig.withRecognizer = state != QStringLiteral("unavailable");
    VoiceWindow w(rig);
    // Every row except off presses once; the stopped row presses a second time below.
    if (state != QStringLiteral("off"))
        w.press();
    if (state == QStringLiteral("recognized"))
        w.say(QStringLiteral("啾嘟"), false);
    if (state == QStringLiteral("interrupted"))
        w.rig.recognizer->fail(QStringLiteral("网络连接中断"));
    if (state == QStringLiteral("stopped"))
        w.press();

    QCOMPARE(w.bar()->statusLineText(), text);
    QCOMPARE(w.bar()->statusLineColor(), color);
    VoiceToggleButton* button = w.bar()->toggleButton();
    QCOMPARE(button->listening(), on);
    // Every button property below depends only on on, for example listening gives 关闭语音, mic.fill
    // and brand fill with white content.
    QCOMPARE(button->text(), on ? QStringLiteral("关闭语音") : QStringLiteral("开启语音"));
    QCOMPARE(button->symbolName(), on ? QStringLiteral("mic.fill") : QStringLiteral("mic.slash.fill"));
    QCOMPARE(button->fillColor(), on ? ThemeColors::brandPrimary() : ThemeColors::surface());
    QCOMPARE(button->contentColor(), on ? QColor(Qt::white) : ThemeColors::ink());
    // When listening, the stroke is an invalid QColor, so no outline is drawn.
    QCOMPARE(button->strokeColor(), on ? QColor() : ThemeColors::lineStrong());
    // The tooltip is the same for every status.
    QCOMPARE(button->toolTip(),
             QStringLiteral("语音控制：说「啾嘟」唤醒，说「清理电脑 / 清理 / 扫描 / 开始」自动扫描，说「停止」中止"));
    auto* hint = w.bar()->findChild<QLabel*>(QStringLiteral("voiceHint"));
    QVERIFY(hint);
    QCOMPARE(hint->text(), QStringLiteral("说「啾嘟，清理电脑」自动扫描"));
    // The bar sits at the trailing end of the header.
    QWidget* header = w.view.findChild<QWidget*>(QStringLiteral("header"));
    QVERIFY(header && header->isAncestorOf(w.bar()));
    // Two pixels of slack allow for rounding at the header's trailing edge.
    QVERIFY(w.bar()->geometry().right() >= header->width() - 2);
}

void TstVoiceView::buttonOnlyStartsListening()
{
    VoiceWindow w;
    w.press();
    // One press starts listening with exactly one recognition task, but no tour, no mode change
    // and no screen build.
    QVERIFY(w.controller()->isActive());
    QCOMPARE(w.rig.recognizer->tasks.size(), 1);
    w.settle();
    QVERIFY(!w.voice->tour()->isRunning());
    QCOMPARE(w.view.mode(), ScanMode::home);
    QCOMPARE(w.built, QList<ScanMode>());
}

void TstVoiceView::linuxButtonShowsUnavailable()
{
#ifndef Q_OS_LINUX
    // Skipped off Linux, since this test uses the platform back ends rather than the rig's.
    QSKIP("the Linux back ends");
#endif
    VoiceWindow w(Rig(), true);
    w.press();
    QCOMPARE(w.bar()->statusLineText(),
             QStringLiteral("⚠ 语音识别不可用：系统未提供中文(zh-CN)识别或服务未就绪"));
    QCOMPARE(w.bar()->statusLineColor(), ThemeColors::systemRed());
    // Pressing with no usable recogniser leaves listening off, and the button still offers 开启语音.
    QVERIFY(!w.controller()->isActive());
    QCOMPARE(w.bar()->toggleButton()->text(), QStringLiteral("开启语音"));
    // Pressing again tries again and says the same.
    w.press();
    QVERIFY(!w.controller()->isActive());
    // A retry leaves the status kind at error rather than off.
    QCOMPARE(w.controller()->status().kind(), VoiceStatus::Kind::error);
}

void TstVoiceView::handlerInstalledWhenShown()
{
    Rig rig;
    ContentView view;
    auto* voice = new ContentViewVoice(&view, rig.backends());
    QCOMPARE(ContentViewVoice::of(&view), voice);
    // The command handler is absent until the view is first shown.
    QVERIFY(!voice->voice()->onCommand);
    // Later start-up actions run after the handler is in place.
    bool handlerFirst = false;
    // An appear action added after construction runs after the voice object's own, so it sees the
    // handler already set.
    view.addAppearAction([&] { handlerFirst = bool(voice->voice()->onCommand); });
    view.resize(1000, 700);
    view.show();
    QVERIFY(voice->voice()->onCommand);
    QVERIFY(handlerFirst);
    // Showing again installs the same handler again; listening stays off.
    view.hide();
    view.show();
    QVERIFY(voice->voice()->onCommand);
    QVERIFY(!voice->voice()->isActive());
    QCOMPARE(rig.recognizer->tasks.size(), 0);
}

void TstVoiceView::tourShowsScreensInOrder()
{
    VoiceWindow w;
    QSignalSpy modes(&w.view, &ContentView::modeChanged);
    QSignalSpy finished(w.voice->tour(), &VoiceTour::finished);
    w.press();
    // Baseline count, so the end of the test can show the tour started no disk capacity read.
    const int reads = w.view.diskReadsStarted();
    // Wake word and command in one final utterance start the tour, which switches to trash before
    // say returns.
    w.say(QStringLiteral("啾嘟，清理电脑"));
    QVERIFY(w.voice->tour()->isRunning());
    QCOMPARE(w.view.mode(), ScanMode::trash);
    QCOMPARE(w.view.modeStrip()->currentMode(), ScanMode::trash);

    // The timeout is 20 intervals, 5000 ms, well above the time nine modes need at 250 ms each.
    QVERIFY(finished.wait(20 * int(kStep.count())));
    w.settle();
    // Seven screens are built, and neither deepClean nor duplicates is among them.
    const QList<ScanMode> screens{ScanMode::trash,       ScanMode::largeFiles,    ScanMode::installers,
                                  ScanMode::downloads,   ScanMode::runningApps,   ScanMode::installedApps,
                                  ScanMode::largeFolders};
    QCOMPARE(modeNames(w.built), modeNames(screens));
    // The deep clean screen is named and replaced at once: never built.
    QList<ScanMode> named;
    for (const QList<QVariant>& args : modes)
        named << args.at(0).value<ScanMode>();
    QList<ScanMode> expectedNamed = screens;
    // Index 4 puts deepClean after downloads, where it comes in kTourModes: it is named in
    // modeChanged, then replaced before it is built.
    expectedNamed.insert(4, ScanMode::deepClean);
    QCOMPARE(modeNames(named), modeNames(expectedNamed));

    // No step comes sooner than the interval after the one before.
    QCOMPARE(w.stepAt.size(), 7);
    // Checks each gap is at least 250 ms, and the message prints the step and its gap.
    for (int i = 1; i < w.stepAt.size(); ++i)
        QVERIFY2(w.stepAt[i] - w.stepAt[i - 1] >= kStep.count(),
                 qPrintable(QStringLiteral("step %1 after %2 ms").arg(i).arg(w.stepAt[i] - w.stepAt[i - 1])));
    // The tour rereads no disk capacity.
    QCOMPARE(w.view.diskReadsStarted(), reads);

    // It stays on the large folders screen, with its chip selected: no
    // step of the ended tour is still due.
    QVERIFY(SweepTest::timersDueBy(2 * int(kStep.count())));
    QVERIFY(!w.voice->tour()->isRunning());
    QCOMPARE(w.view.mode(), ScanMode::largeFolders);
    QVERIFY(w.view.modeStrip()->chip(ScanMode::largeFolders)->isSelected());
    QCOMPARE(w.built.size(), 7);
}

void TstVoiceView::stopEndsTourAtOnce()
{
    VoiceWindow w;
    w.press();
    // A stop without a tour changes nothing visible.
    w.say(QStringLiteral("停止"));
    w.settle();
    QCOMPARE(w.view.mode(), ScanMode::home);
    QVERIFY(w.built.isEmpty());

    // While listening, a command without the wake word still starts the tour; the wait lasts until
    // its second screen.
    w.say(QStringLiteral("清理电脑"));
    QTRY_COMPARE(w.view.mode(), ScanMode::largeFiles);
    w.say(QStringLiteral("停止"));
    QVERIFY(!w.voice->tour()->isRunning());
    QVERIFY(w.controller()->isActive());
    // Firing 750 ms of timers, three steps' worth, shows that stop cancelled the next steps, not
    // just the current one.
    QVERIFY(SweepTest::timersDueBy(3 * int(kStep.count())));
    QCOMPARE(w.view.mode(), ScanMode::largeFiles);
    QCOMPARE(modeNames(w.built), modeNames({ScanMode::trash, ScanMode::largeFiles}));
}

void TstVoiceView::scanRestartsTour()
{
    VoiceWindow w;
    w.press();
    // 开始扫描 also starts the tour; the wait lasts until its third screen, installers.
    w.say(QStringLiteral("开始扫描"));
    QTRY_COMPARE(w.view.mode(), ScanMode::installers);
    w.say(QStringLiteral("清理"));
    // A new scan command restarts the tour at trash at once, with no wait.
    QCOMPARE(w.view.mode(), ScanMode::trash);
    const qint64 restarted = w.clock.elapsed();
    QTRY_COMPARE(w.view.mode(), ScanMode::largeFiles);
    // After a restart the next step waits a full interval from the restart, not from the old
    // tour's schedule.
    QVERIFY(w.clock.elapsed() - restarted >= kStep.count());
    w.say(QStringLiteral("停止"));
    w.settle();
    // Five builds: the first tour's three, then trash and largeFiles again after the restart.
    QCOMPARE(modeNames(w.built),
             modeNames({ScanMode::trash, ScanMode::largeFiles, ScanMode::installers, ScanMode::trash,
                        ScanMode::largeFiles}));
}

void TstVoiceView::switchingOffEndsTour()
{
    VoiceWindow w;
    w.press();
    w.say(QStringLiteral("清理电脑"));
    QTRY_COMPARE(w.view.mode(), ScanMode::largeFiles);
    // A second press switches off; the status must equal VoiceStatus::off() exactly, and the tour
    // ends with it.
    w.press();
    QVERIFY(!w.controller()->isActive());
    QCOMPARE(w.controller()->status(), VoiceStatus::off());
    QVERIFY(!w.voice->tour()->isRunning());
    QVERIFY(SweepTest::timersDueBy(3 * int(kStep.count())));
    QCOMPARE(w.view.mode(), ScanMode::largeFiles);

    // Switching on again does not resume the tour.
    w.press();
    QVERIFY(w.controller()->isActive());
    // After switching on again, 500 ms of timers pass with no step, so the old tour is not
    // resumed.
    QVERIFY(SweepTest::timersDueBy(2 * int(kStep.count())));
    QCOMPARE(w.view.mode(), ScanMode::largeFiles);
    QVERIFY(!w.voice->tour()->isRunning());
}

void TstVoiceView::chipTapShowsUntilNextStep()
{
    VoiceWindow w;
    w.press();
    w.say(QStringLiteral("清理电脑"));
    w.settle();
    QCOMPARE(w.view.mode(), ScanMode::trash);
    // A chip tap during the tour switches to duplicates while the tour keeps running.
    QTest::mouseClick(w.view.modeStrip()->chip(ScanMode::duplicates), Qt::LeftButton);
    QCOMPARE(w.view.mode(), ScanMode::duplicates);
    // Waits for the queued build, since the screen is built after the mode change.
    QTRY_COMPARE(w.built.last(), ScanMode::duplicates);
    QVERIFY(w.voice->tour()->isRunning());
    // The tour's next step replaces the tapped screen with largeFiles, so the tour continues from
    // its own position, not from the tap.
    QTRY_COMPARE(w.view.mode(), ScanMode::largeFiles);
    w.settle();
    QCOMPARE(w.built.last(), ScanMode::largeFiles);
    QVERIFY(w.view.modeStrip()->chip(ScanMode::largeFiles)->isSelected());
}

void TstVoiceView::wakeChangesNothing()
{
    VoiceWindow w;
    w.press();
    // The wake word alone, even as a final result, updates the status line and nothing else.
    w.say(QStringLiteral("啾嘟"));
    w.settle();
    QCOMPARE(w.bar()->statusLineText(), QStringLiteral("已识别：啾嘟"));
    QCOMPARE(w.view.mode(), ScanMode::home);
    QVERIFY(!w.voice->tour()->isRunning());
    QVERIFY(w.built.isEmpty());
}

void TstVoiceView::resultAfterSwitchOffStartsNoTour()
{
    VoiceWindow w;
    w.press();
    // A partial result arrives while listening, then the button switches listening off.
    w.say(QStringLiteral("啾嘟"), false);
    w.press();
    // The recogniser still hands over the rest of the utterance.
    w.say(QStringLiteral("啾嘟，清理电脑"), false);
    // Results arriving after switch-off, the final one included, start no tour and leave the bar
    // showing off.
    w.say(QStringLiteral("啾嘟，清理电脑"), true);
    w.settle();
    QVERIFY(!w.voice->tour()->isRunning());
    QCOMPARE(w.view.mode(), ScanMode::home);
    QCOMPARE(w.bar()->statusLineText(), QStringLiteral("语音控制：关闭"));
    QCOMPARE(w.bar()->toggleButton()->text(), QStringLiteral("开启语音"));
}

void TstVoiceView::headerSnapshots()
{
    // width is the view width for the shot, and drive puts the window into its status before the
    // grab.
    struct Shot {
        QString name;
        int width;
        std::function<void(VoiceWindow&)> drive;
    };
    const QList<Shot> shots{
        {QStringLiteral("off"), 1100, [](VoiceWindow&) {}},
        {QStringLiteral("listening"), 1100, [](VoiceWindow& w) { w.press(); }},
        {QStringLiteral("recognized"), 1100,
         [](VoiceWindow& w) {
             w.press();
             w.say(QStringLiteral("啾嘟，清理电脑"), false);
             w.say(QStringLiteral("停止"), false);
         }},
        {QStringLiteral("error"), 1100,
         [](VoiceWindow& w) {
             // The recogniser is marked unavailable before the press, so the press ends in the
             // error status.
             w.rig.recognizer->available = false;
             w.press();
         }},
        {QStringLiteral("error-narrow"), 860,
         [](VoiceWindow& w) {
             w.rig.recognizer->available = false;
             w.press();
         }},
        {QStringLiteral("interrupted"), 1100,
         [](VoiceWindow& w) {
             w.press();
             w.rig.recognizer->fail(QStringLiteral("网络连接中断"));
         }},
    };
    for (const Shot& shot : shots) {
        VoiceWindow w;
        // Resizing after construction overrides the fixture's 1100 width.
        w.view.resize(shot.width, 720);
        shot.drive(w);
        w.settle();
        QWidget* header = w.view.findChild<QWidget*>(QStringLiteral("header"));
        QVERIFY(header);
        // The grab area reaches 24 px past each side of the header, 16 px above it and 8 px below
        // it.
        const QRect area = header->geometry().adjusted(-24, -16, 24, 8);
        const QPixmap pixmap = w.view.grab(area);
        const QString path = snapshotDir() + QStringLiteral("/header-%1.png").arg(shot.name);
        QVERIFY(pixmap.save(path));
        // The bar alone, three times as large, to check its details by eye.
        const QImage barImage = w.bar()->grab().toImage();
        // FastTransformation scales without smoothing, so each pixel becomes a sharp 3×3 block.
        QVERIFY(barImage.scaled(barImage.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .save(snapshotDir() + QStringLiteral("/bar-%1-x3.png").arg(shot.name)));
        // The bar is drawn: its button is not blank.
        const QImage image = w.bar()->toggleButton()->grab().toImage();
        QVERIFY(!image.isNull());
        // The button counts as drawn if its centre or a point a third across differs from the
        // pixel near its corner.
        QVERIFY(image.pixel(image.width() / 2, image.height() / 2) != image.pixel(2, 2)
                || image.pixel(image.width() / 3, image.height() / 2) != image.pixel(2, 2));
    }
}

QTEST_MAIN(TstVoiceView)
#include "tst_voice_view.moc"
