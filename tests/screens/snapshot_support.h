#pragma once
// What the screen picture tests share: the folder the pictures go to
// (${SWEEP_BUILD_DIR}/snapshots/screens/), a blank-picture check, the
// data-driven test that renders one named case a row, and a hold that
// keeps a scan running until the picture of its loading state is taken.

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QPalette>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace SnapshotSupport {

inline QString snapshotDir()
{
    QString base = qEnvironmentVariable("SWEEP_BUILD_DIR");
    if (base.isEmpty())
        base = QDir::currentPath();
    const QString dir = base + QStringLiteral("/snapshots/screens");
    QDir().mkpath(dir);
    return dir;
}

// How many colours a sample of every other pixel holds.
inline int colours(const QImage& image)
{
    QHash<QRgb, int> counts;
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); y += 2) {
        for (int x = 0; x < img.width(); x += 2)
            ++counts[img.pixel(x, y)];
    }
    return static_cast<int>(counts.size());
}

// Sized, on a white background, shown and exposed.
inline void showWhite(QWidget* widget, int width, int height)
{
    widget->resize(width, height);
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, Qt::white);
    widget->setPalette(p);
    widget->show();
    (void)QTest::qWaitForWindowExposed(widget);
}

// A case that pictures a scan under way sets holdScans() before its
// screen scans, and its scan calls heldUntilPictured(): the scan goes on
// once renderCase() has taken the picture (or the case failed).
class ScanHold {
public:
    ScanHold& operator=(bool held)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held = held;
        }
        m_changed.notify_all();
        return *this;
    }
    void waitReleased()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_held; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
};

inline ScanHold& holdScans()
{
    static ScanHold held;
    return held;
}

inline void heldUntilPictured()
{
    holdScans().waitReleased();
}

// One data row a case, named by the case, holding its index.
template <typename Cases>
void addCaseRows(const Cases& list)
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < list.size(); ++i)
        QTest::newRow(qPrintable(list.at(i).first)) << i;
}

// Makes case `index` of `list` (a name and a maker taking `test`), saves
// its window as <name>.png and fails when it comes out blank. `shown`, when
// given, receives the widget once the picture is saved.
template <typename Test, typename Cases>
void renderCase(Test& test, const Cases& list, int index, QWidget** shown = nullptr)
{
    const auto release = qScopeGuard([] { holdScans() = false; });
    const auto entry = list.at(index);
    QWidget* widget = entry.second(test);
    QVERIFY(widget);
    QApplication::processEvents();
    const QImage image = widget->window()->grab().toImage();
    const QString path = snapshotDir() + QLatin1Char('/') + entry.first + QStringLiteral(".png");
    QVERIFY(image.save(path));
    QVERIFY2(colours(image) >= 8, qPrintable(entry.first + QStringLiteral(" looks blank")));
    if (shown)
        *shown = widget;
}

} // namespace SnapshotSupport
