#pragma once
// A screen under test with recording desktop ports: the reports handed to
// the main view, reveals, copies, previews and disk readings; a fake scan
// whose answers a test scripts call by call (and may hold with a Gate).

#include "screen_test_support.h"

#include "app/ScreenHost.h"
#include "app/components/StatCard.h"
#include "screens/kit/ScreenFrame.h"
#include "support/Settle.h"

#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <functional>
#include <memory>

namespace ScreenTest {

// A scan answering make(call, args...) and counting its calls.
template <typename Result, typename... Args>
struct FakeScan {
    struct State {
        std::atomic<int> calls{0};
        std::function<Result(int call, Args...)> make;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    void answer(std::function<Result(int call, Args...)> make) { state->make = std::move(make); }
    int calls() const { return state->calls.load(); }
    std::function<Result(Args..., const Platform::ScanStop&)> fn() const
    {
        auto s = state;
        return [s](Args... args, const Platform::ScanStop&) { return s->make(s->calls++, args...); };
    }
};

template <typename View>
struct FileHarness {
    QList<CleanupReport> reports;
    QList<QString> revealed, copied;
    QList<std::optional<QUrl>> previews;
    int settingsOpened = 0;
    DiskInfo snapshot{500, 300, 200};
    std::unique_ptr<View> view;

    // Desktop ports that record instead of acting; the disk reads 500/250/250.
    template <typename Ports>
    Ports quiet(Ports p)
    {
        p.desktop.readDisk = [] { return DiskInfo(500, 250, 250); };
        p.desktop.reveal = [this](const QString& path) { revealed << path; };
        p.desktop.copy = [this](const QString& path) { copied << path; };
        p.desktop.openSettings = [this] { ++settingsOpened; };
        p.desktop.preview = [this](const std::optional<QUrl>& url) { previews << url; };
        return p;
    }
    ScreenContext context()
    {
        ScreenContext c;
        c.onReport = [this](const CleanupReport& r) { reports << r; };
        c.diskSnapshot = [this] { return snapshot; };
        return c;
    }
    template <typename Ports>
    View* open(Ports p)
    {
        view = std::make_unique<View>(context(), std::move(p));
        view->resize(1000, 720);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view.get();
    }
    bool settle() { return SweepTest::waitFor([this] { return !view->isLoading(); }); }
    bool waitReports(int n) { return SweepTest::waitFor([this, n] { return reports.size() >= n; }); }
    QPushButton* button(const char* name) const { return view->template findChild<QPushButton*>(QLatin1String(name)); }
    // Ticks every row, presses `act` and confirms in the panel that opens.
    void tickAllAndConfirm(const char* act = "moveButton")
    {
        view->model().toggleAll();
        QTest::mouseClick(button(act), Qt::LeftButton);
        QTest::mouseClick(view->confirmPanel()->confirmButton(), Qt::LeftButton);
    }
};

inline QString statValue(QWidget* view, const QString& title)
{
    for (StatCard* card : view->findChildren<StatCard*>()) {
        if (card->title() == title)
            return card->value();
    }
    return QStringLiteral("<none>");
}

} // namespace ScreenTest
