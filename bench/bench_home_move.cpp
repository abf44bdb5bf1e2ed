// The large-file engine's move of many listed files, as the screen makes
// it: batches of LargeFileScanner::maxBatch, each held to the scan's
// listing. For every run a fresh home is made under
// PARENT_FOLDER/sweepbarrow-bench-home-move (FILES sparse files of
// 101 MiB, no disk cost, 100 to a folder) and scanned, both untimed; the
// moves of all batches are timed, and the home is removed.
//
//   bench_home_move PARENT_FOLDER FILES RUNS
// prints one line: files=.. move_s=.. per_file_us=.. (median of RUNS runs,
// wall seconds).

#include "engines/LargeFileScanner.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 fileBytes = 101LL * 1024 * 1024;

bool makeHome(const QString& home, int files)
{
    for (int i = 0; i < files; ++i) {
        const QString folder = home + QStringLiteral("/work/f%1").arg(i / 100, 4, 10, QLatin1Char('0'));
        if (i % 100 == 0 && !QDir().mkpath(folder))
            return false;
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/file%1.bin").arg(i, 6, 10, QLatin1Char('0')));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool sized = ::ftruncate(fd, fileBytes) == 0;
        ::close(fd);
        if (!sized)
            return false;
    }
    return QDir().mkpath(home + QStringLiteral("/.local/share"));
}

// Seconds for moving every listed file; -1 when a move failed.
double moveAll(const LargeScanResult& scanned)
{
    const AsListed listed = AsListed::of(scanned.roots, scanned.items);
    QStringList paths;
    for (const auto& item : scanned.items)
        paths.append(item.path);
    QElapsedTimer timer;
    timer.start();
    for (qsizetype at = 0; at < paths.size(); at += LargeFileScanner::maxBatch) {
        const LargeFileScanner::MoveResult result =
            LargeFileScanner::moveToTrash(paths.mid(at, LargeFileScanner::maxBatch), listed);
        for (const auto& line : result.results) {
            if (!line.ok)
                return -1;
        }
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_home_move PARENT_FOLDER FILES RUNS\n");
        return 2;
    }
    const QString parent = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int files = std::atoi(argv[2]);
    const int runs = std::max(1, std::atoi(argv[3]));
    const QString home = parent + QStringLiteral("/sweepbarrow-bench-home-move");
    qputenv("HOME", QFile::encodeName(home));
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(name);

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QDir(home).removeRecursively();
        if (!makeHome(home, files)) {
            std::fprintf(stderr, "cannot make the home under %s\n", argv[1]);
            return 1;
        }
        const LargeScanResult scanned = LargeFileScanner::scan(100, files);
        if (scanned.items.size() != files) {
            std::fprintf(stderr, "the scan listed %lld of %d files\n", static_cast<long long>(scanned.items.size()), files);
            return 1;
        }
        const double seconds = moveAll(scanned);
        QDir(home).removeRecursively();
        if (seconds < 0) {
            std::fprintf(stderr, "a move failed\n");
            return 1;
        }
        times.push_back(seconds);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("files=%d move_s=%.3f per_file_us=%.1f\n", files, median, median * 1e6 / files);
    return 0;
}
