// The picture decoder and the icon theme lookup on pictures that claim
// less than they cost (or just within the caps): the time of one decode
// (or one lookup of a listing's icon names) and the resident memory it
// adds at its peak, against the targets (100 ms, 16 MiB for an icon; 1 s,
// 128 MiB for the preview, which decodes at most 2400 pixels on a side).
// An SVG is charged for its elements, its text and its path points; a
// progressive JPEG for its whole picture. These decode in this process
// (what the caps leave a decode to cost, the helper's work).
//
// Then, side by side, what the decoding helper (sweepbarrow-decode) costs
// against decoding in the program as it was done before: a listing's 150
// icons of the installed themes (Adwaita, hicolor, Papirus where they are
// installed), an ordinary photograph and PNG in the preview, and the
// first page of PDFs (with the helper's resident peak).
//
//   build-bench/bench_pictures [PARENT_FOLDER]
//
// The files go to a temporary folder under PARENT_FOLDER (default: the real
// home folder) and are removed afterwards.

#include "support/PdfFixtures.h"
#include "support/PeakMemory.h"
#include "support/PictureFixtures.h"

#include "engines/InstalledAppScanner.h"
#include "platform/IconThemes.h"
#include "platform/PdfPage.h"
#include "platform/BoundedRead.h"
#include "platform/DecodeHelper.h"
#include "platform/PictureClient.h"
#include "platform/PictureDecoder.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace PictureFixtures;
using Platform::Pictures::Status;

namespace {

const char* verdict(Status status)
{
    switch (status) {
    case Status::picture:
        return "picture";
    case Status::blank:
        return "blank";
    case Status::refused:
        return "refused";
    case Status::unreadable:
        return "none";
    }
    return "?";
}

struct Measured {
    QByteArray verdict;
    qint64 ms = 0;
    double peakMiB = 0;
};

Measured measure(const std::function<QByteArray()>& work)
{
    PeakMemory::resetPeak();
    const qint64 before = PeakMemory::statusFigure("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    Measured m;
    m.verdict = work();
    m.ms = timer.elapsed();
    m.peakMiB = double(PeakMemory::statusFigure("VmHWM:") - before) / (1024.0 * 1024.0);
    return m;
}

// The picture in the file at `path`, decoded in this process, as the
// helper decodes it: what the caps alone cost.
Platform::Pictures::Picture decodeInProcess(const QString& path, const Platform::Pictures::Caps& caps)
{
    const int fd = Platform::openRegularFd(path);
    if (fd < 0)
        return Platform::Pictures::Picture();
    Platform::Pictures::Picture picture = Platform::Pictures::decodeFd(fd, Platform::Pictures::formatHint(path), caps);
    ::close(fd);
    return picture;
}

// The median of `runs` timings of `work`, in milliseconds.
double medianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Up to `count` icon files of the installed themes at about the size a row
// shows (48 pixels, or scalable), taken in turn from each theme.
QStringList themeIcons(int count)
{
    const QStringList folders = {
        QStringLiteral("/usr/share/icons/Papirus/48x48/apps"), QStringLiteral("/usr/share/icons/Adwaita/48x48"),
        QStringLiteral("/usr/share/icons/hicolor"), QStringLiteral("/usr/share/icons/Adwaita/scalable"),
    };
    QList<QStringList> perTheme;
    for (const QString& folder : folders) {
        QStringList files;
        QDirIterator it(folder, {QStringLiteral("*.png"), QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext() && files.size() < count)
            files << it.next();
        files.sort();
        perTheme << files;
    }
    QStringList out;
    for (int i = 0; out.size() < count; ++i) {
        bool any = false;
        for (const QStringList& files : perTheme) {
            if (i < files.size() && out.size() < count) {
                out << files[i];
                any = true;
            }
        }
        if (!any)
            break;
    }
    return out;
}

// The installed-applications listing as its screen makes it before it
// draws its rows: the scan of `home`'s Applications folder, then the
// icons of its applications, decoded in this process (as before) or in the
// helper (as now); the median time of each.
int listingSideBySide(const QString& home, const QStringList& icons)
{
    const QString applications = home + QStringLiteral("/Applications");
    QStringList files;
    for (int i = 0; i < icons.size(); ++i) {
        const QString bundle = applications + QStringLiteral("/App%1.app").arg(i);
        const QString icon = QStringLiteral("icon.") + Platform::Pictures::nameSuffix(icons[i]);
        QFile source(icons[i]);
        if (!source.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                 "<key>CFBundleIdentifier</key><string>org.example.app"
            + QByteArray::number(i) + "</string><key>CFBundleIconFile</key><string>" + icon.toUtf8()
            + "</string></dict></plist>\n";
        if (!writeFile(bundle + QStringLiteral("/Contents/Info.plist"), plist)
            || !writeFile(bundle + QStringLiteral("/Contents/Resources/") + icon, source.readAll()))
            return 1;
        // A small application: 40 files of 8 KiB.
        for (int f = 0; f < 40; ++f) {
            if (!writeFile(bundle + QStringLiteral("/Contents/MacOS/part%1").arg(f), QByteArray(8192, 'x')))
                return 1;
        }
        files << bundle + QStringLiteral("/Contents/Resources/") + icon;
    }
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home));
    const int runs = 7;
    qint64 count = 0;
    const double before = medianMs(runs, [&] {
        count = InstalledAppScanner::scan().items.size();
        for (const QString& file : files)
            decodeInProcess(file, Platform::Pictures::iconCaps(52));
    });
    const double helper = medianMs(runs, [&] {
        InstalledAppScanner::scan();
        Platform::Pictures::decodeIcons(files, 52);
    });
    const double scanOnly = medianMs(runs, [&] { InstalledAppScanner::scan(); });
    qputenv("HOME", oldHome);
    std::printf("%-46s %8.1f ms in process, %8.1f ms in the helper (%.2fx; the scan alone %.1f ms)\n",
                qPrintable(QStringLiteral("installed-apps listing of %1 applications").arg(count)), before, helper,
                helper / qMax(0.001, before), scanOnly);
    return helper > 1.25 * before ? 1 : 0;
}

// The side-by-side figures: a listing's icons and the preview's pictures,
// in this process as before and through the helper.
int sideBySide(const QString& folder)
{
    int over = 0;
    const int runs = 7;
    const QStringList icons = themeIcons(150);
    const double before = medianMs(runs, [&] {
        for (const QString& file : icons)
            decodeInProcess(file, Platform::Pictures::iconCaps(52));
    });
    const double helper = medianMs(runs, [&] { Platform::Pictures::decodeIcons(icons, 52); });
    std::printf("%-46s %8.1f ms in process, %8.1f ms in the helper (%.2fx)\n",
                qPrintable(QStringLiteral("%1 theme icons of a listing").arg(icons.size())), before, helper,
                helper / qMax(0.001, before));
    over += listingSideBySide(folder + QStringLiteral("/home"), icons);

    // Twenty icons each beyond the icon's deadline, in one listing: each
    // costs its deadline and a new helper.
    const QList<std::pair<const char*, std::pair<QString, QByteArray>>> hostile = {
        {"20 icons of 2,800 arcs of radius 1e9", {QStringLiteral("arcs.svg"), hugeArcsSvg(2800)}},
        {"20 icons: JPEG 2048x2048, 10,000 scans", {QStringLiteral("scans.jpg"), scanHeavyJpeg(2048, 10000)}},
    };
    for (const auto& [name, file] : hostile) {
        QStringList files;
        for (int i = 0; i < 20; ++i) {
            files << folder + QStringLiteral("/hostile%1-").arg(i) + file.first;
            if (!writeFile(files.last(), file.second))
                return over + 1;
        }
        QElapsedTimer one;
        one.start();
        decodeInProcess(files.first(), Platform::Pictures::iconCaps(52));
        const qint64 oneMs = one.elapsed();
        QElapsedTimer timer;
        timer.start();
        const QList<std::optional<QImage>> shown = Platform::Pictures::decodeIcons(files, 52);
        const qint64 ms = timer.elapsed();
        const auto tiles = std::count_if(shown.begin(), shown.end(), [](const std::optional<QImage>& i) { return i && i->isNull(); });
        std::printf("%-46s %8lld ms one in process, %6lld ms all 20 in helpers (%lld tiles)\n", name, oneMs, ms,
                    qint64(tiles));
    }

    // An ordinary photograph (4000 x 3000, baseline JPEG) and a screenshot
    // (1920 x 1080 PNG), as the preview shows them.
    QImage photo(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = qRgb((x / 16) % 256, (y / 12) % 256, ((x * y) >> 10) % 256);
    }
    QImage screen = photo.copy(0, 0, 1920, 1080);
    const QList<std::pair<const char*, std::pair<QString, QByteArray>>> pictures = {
        {"preview: photograph 4000x3000 JPEG", {QStringLiteral("photo.jpg"), encoded(photo, "JPEG")}},
        {"preview: screenshot 1920x1080 PNG", {QStringLiteral("screen.png"), encoded(screen, "PNG")}},
    };
    for (const auto& [name, file] : pictures) {
        const QString path = folder + QLatin1Char('/') + file.first;
        if (!writeFile(path, file.second))
            return over + 1;
        const double inProcess = medianMs(runs, [&] { decodeInProcess(path, Platform::Pictures::previewCaps(2400)); });
        // Timed only when the helper drew the picture every time: one that
        // fails fast would read as quick.
        bool drawn = true;
        const double inHelper = medianMs(runs, [&] {
            const int fd = Platform::openRegularFd(path);
            const Platform::Pictures::Shown shown = Platform::Pictures::decodePreview(fd, path, 2400);
            drawn = drawn && shown.end == Platform::Pictures::End::answered
                && shown.picture.status == Platform::Pictures::Status::picture && !shown.picture.image.isNull();
            ::close(fd);
        });
        std::printf("%-46s %8.1f ms in process, %8.1f ms in the helper (+%.1f ms)%s\n", name, inProcess, inHelper,
                    inHelper - inProcess, drawn ? "" : "  the helper drew no picture: no measurement");
        if (!drawn || inHelper > inProcess + 50)
            ++over;
    }
    return over;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString parent = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::homePath();
    QTemporaryDir dir(parent + QStringLiteral("/sweepbarrow-bench-pictures-XXXXXX"));
    if (!dir.isValid())
        return 2;
    // A 30 KB SVG of about 800 shapes (a busy real icon), for comparison.
    const QList<std::pair<const char*, std::pair<QString, QByteArray>>> cases = {
        {"lying .ico: 16x16 claimed, 5790x5790 held", {QStringLiteral("a.ico"), lyingIco()}},
        {"heavy SVG: 200,000 shapes (8 MB)", {QStringLiteral("a.svg"), heavySvg(200000)}},
        {"SVG at the icon byte cap (12,000 shapes)", {QStringLiteral("b.svg"), heavySvg(12000)}},
        {"SVG using one shape 10^6 times", {QStringLiteral("c.svg"), multipliedSvg(6, 10)}},
        {"busy real-sized SVG icon (800 shapes)", {QStringLiteral("d.svg"), heavySvg(800)}},
        {"SVG text of 170,000 characters", {QStringLiteral("t.svg"), longTextSvg(170000)}},
        {"SVG text of 10,000 characters", {QStringLiteral("t2.svg"), longTextSvg(10000)}},
        {"SVG text of mixed scripts, 500 KB", {QStringLiteral("u.svg"), longTextSvg(200000, true)}},
        {"SVG text of mixed scripts, 20,000 chars", {QStringLiteral("u2.svg"), longTextSvg(20000, true)}},
        {"SVG text of mixed scripts, 2,400 chars", {QStringLiteral("u3.svg"), longTextSvg(2400, true)}},
        {"SVG text of mixed scripts, 14,900 chars", {QStringLiteral("u4.svg"), longTextSvg(14900, true)}},
        {"SVG path of 90,000 segments, stroke 40", {QStringLiteral("p.svg"), longPathSvg(90000, 40)}},
        {"SVG path of 4,900 segments, stroke 40", {QStringLiteral("p2.svg"), longPathSvg(4900, 40)}},
        {"SVG path of 29,900 segments, stroke 40", {QStringLiteral("p3.svg"), longPathSvg(29900, 40)}},
        {"SVG of 19,990 paths", {QStringLiteral("q.svg"), manyPathsSvg(19990)}},
        {"SVG of 3,000 paths", {QStringLiteral("q2.svg"), manyPathsSvg(3000)}},
        {"SVG of 2,450 paths", {QStringLiteral("q3.svg"), manyPathsSvg(2450)}},
        {"SVG of 14,900 paths", {QStringLiteral("q4.svg"), manyPathsSvg(14900)}},
        {"SVG of 1,600 one-character texts", {QStringLiteral("v.svg"), manyTextsSvg(1600)}},
        {"SVG of 9,900 one-character texts", {QStringLiteral("v2.svg"), manyTextsSvg(9900)}},
        {"SVG path of 60,000 points run by their dots", {QStringLiteral("r.svg"), dottedPathSvg(60000)}},
        {"SVG path of 9,900 points run by their dots", {QStringLiteral("r2.svg"), dottedPathSvg(9900)}},
        {"SVG path of 59,000 points run by their dots", {QStringLiteral("r3.svg"), dottedPathSvg(59000)}},
        {"SVG <style> of 10,000 rules, 1,500 shapes", {QStringLiteral("s.svg"), styledSvg(10000, 1500)}},
        {"SVG <style> of 40 rules, 2,400 shapes", {QStringLiteral("s2.svg"), styledSvg(40, 2400)}},
        {"SVG <style> of 300 rules, 15,000 shapes", {QStringLiteral("s3.svg"), styledSvg(300, 15000)}},
        {"progressive JPEG claiming 16000x16000", {QStringLiteral("j.jpg"), jpegClaiming(16000, true)}},
        {"progressive JPEG claiming 4096x4096", {QStringLiteral("k.jpg"), jpegClaiming(4096, true)}},
        {"progressive JPEG 16000x16000, frame behind FF 00", {QStringLiteral("m.jpg"), jpegHidingItsFrame(16000)}},
        {"baseline JPEG claiming 16000x16000", {QStringLiteral("l.jpg"), jpegClaiming(16000, false)}},
        {"blank SVG (text alone)", {QStringLiteral("e.svg"), blankSvg()}},
        {"empty file", {QStringLiteral("f.png"), QByteArray()}},
        {"honest 5790x5790 PNG", {QStringLiteral("g.png"), plainPng(5790)}},
    };
    std::printf("%-46s %-8s %8s %9s   %-8s %8s %9s\n", "case", "icon", "ms", "peak MiB", "preview", "ms", "peak MiB");
    int over = 0;
    for (int i = 0; i < cases.size(); ++i) {
        const QString path = dir.filePath(cases[i].second.first);
        if (!writeFile(path, cases[i].second.second))
            return 3;
        const Measured icon = measure([&] {
            return QByteArray(verdict(decodeInProcess(path, Platform::Pictures::iconCaps(52)).status));
        });
        const Measured preview = measure([&] {
            return QByteArray(verdict(decodeInProcess(path, Platform::Pictures::previewCaps(2400)).status));
        });
        if (icon.ms > 100 || icon.peakMiB >= 16 || preview.ms > 1000 || preview.peakMiB >= 128)
            ++over;
        std::printf("%-46s %-8s %8lld %9.1f   %-8s %8lld %9.1f\n", cases[i].first, icon.verdict.constData(), icon.ms,
                    icon.peakMiB, preview.verdict.constData(), preview.ms, preview.peakMiB);
    }

    // The first page of PDFs, as the preview renders it in its helper: the
    // time until the answer, and the helper's peak resident memory.
    const QList<std::pair<const char*, QByteArray>> pdfs = {
        {"PDF: one ordinary page", PdfFixtures::pdfOf({"<< /Type /Catalog /Pages 2 0 R >>",
                                                      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"})},
        {"PDF: content inflating to 1 GiB of paths", PdfFixtures::flateBombPdf(1024LL * 1024 * 1024)},
        {"PDF: page tree 1,100 levels deep", PdfFixtures::deepPageTreePdf(1100)},
    };
    for (const auto& [name, bytes] : pdfs) {
        const QString path = dir.filePath(QStringLiteral("doc.pdf"));
        if (!writeFile(path, bytes))
            return 3;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return 3;
        // The helper's resident peak, read while it runs.
        std::atomic<long long> peakKiB{0};
        std::thread watcher;
        Platform::DecodeHelper::setStartedHookForTesting([&](pid_t pid) {
            watcher = std::thread([&peakKiB, pid] {
                const QString status = QStringLiteral("/proc/%1/status").arg(pid);
                for (;;) {
                    QFile file(status);
                    if (!file.open(QIODevice::ReadOnly))
                        return;
                    const QByteArray text = file.readAll();
                    const qsizetype at = text.indexOf("VmHWM:");
                    if (at < 0)
                        return;
                    peakKiB = std::max(peakKiB.load(), text.mid(at + 6, text.indexOf('\n', at) - at - 6).trimmed().split(' ').value(0).toLongLong());
                    QThread::usleep(500);
                }
            });
        });
        QElapsedTimer timer;
        timer.start();
        const Platform::PdfPage::Rendered page = Platform::PdfPage::renderFirstPage(fd);
        const qint64 ms = timer.elapsed();
        Platform::DecodeHelper::setStartedHookForTesting({});
        if (watcher.joinable())
            watcher.join();
        ::close(fd);
        const char* end = page.end == Platform::PdfPage::End::page ? "page"
            : page.end == Platform::PdfPage::End::tooLarge         ? "memory"
            : page.end == Platform::PdfPage::End::tooSlow          ? "deadline"
                                                                   : "failed";
        if (ms > 6000)
            ++over;
        std::printf("%-46s %-8s %8lld %9.1f   (the helper's resident peak)\n", name, end, ms, double(peakKiB) / 1024.0);
    }

    over += sideBySide(dir.path());

    // One listing's lookup of 20 icon names in a theme inheriting 15
    // themes of 4096 folders each (a 100 KB index each).
    const QString base = dir.filePath(QStringLiteral("icons"));
    if (!makeMultiplyingThemes(base, 15, 4096, QStringLiteral("wide")))
        return 3;
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(dir.path()));
    QStringList names{QStringLiteral("wide")};
    for (int n = 1; n < 20; ++n)
        names << QStringLiteral("absent-%1").arg(n);
    // One lookup of the names in the theme "Mine" as the folders stand.
    const auto lookUp = [&](const char* label) {
        Platform::IconThemes::LookupStats stats;
        const Measured lookup = measure([&] {
            const auto found = Platform::IconThemes::findIcons(names, 52, {QStringLiteral("Mine")}, &stats);
            return QByteArray::number(found.size()) + " found";
        });
        if (lookup.ms > 1000 || lookup.peakMiB >= 64)
            ++over;
        std::printf("%-46s %-8s %8lld %9.1f   (%d folders, %lld entries)\n", label, lookup.verdict.constData(),
                    lookup.ms, lookup.peakMiB, stats.foldersVisited, stats.entriesRead);
    };
    lookUp("20 names, 15 themes x 4096 folders");

    // The same names where every folder the indexes list exists and holds
    // icons: 5 themes of 950 folders of 8 icons each (about 4,750 folders
    // listed, as a desktop with several large themes installed has).
    const QString real = dir.filePath(QStringLiteral("real"));
    if (!makeMultiplyingThemes(real, 5, 950, QStringLiteral("wide")))
        return 3;
    for (int t = 0; t < 5; ++t) {
        for (int f = 0; f < 950; ++f) {
            const QString folder = real + QStringLiteral("/Wide%1/s%2/apps").arg(t).arg(f);
            for (int i = 0; i < 8; ++i) {
                if (!writeFile(folder + QStringLiteral("/other-%1.png").arg(i), QByteArray()))
                    return 3;
            }
        }
    }
    qputenv("HOME", QFile::encodeName(dir.filePath(QStringLiteral("none"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(dir.path()));
    QDir().rename(base, dir.filePath(QStringLiteral("icons-wide")));
    QDir().rename(real, base);
    lookUp("20 names, 5 themes x 950 folders of icons");
    return over == 0 ? 0 : 1;
}
