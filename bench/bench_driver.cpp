// Runs one engine on a given home folder and prints its time, what it
// found and the peak memory of the process.
//
//   bench_driver large HOME [MIN_MB=100]
//   bench_driver duplicates HOME
//   bench_driver installers HOME
//   bench_driver dirsize FOLDER
//   bench_driver largefolders HOME [MIN_MB=100]
//   bench_driver protected HOME [CALLS=200000]   (the protected-path check alone)
//   bench_driver downloads HOME [RUNS=20]        (the Downloads scan, run RUNS times)
//   bench_driver cachemove HOME [N=10]           (N cache folders made, then moved in one batch)
//   bench_driver filemove HOME [N=10]            (N large files made, then moved in one batch)
//
// The two moves make their items first: count the system calls of one
// batch with `strace -c -e trace=readlink,readlinkat bench_driver ...`.
//
// The last line is "seconds=<s> peak_kib=<k>" for the script to read.

#include "engines/CacheScanner.h"
#include "engines/DownloadScanner.h"
#include "engines/DuplicateScanner.h"
#include "engines/InstallerScanner.h"
#include "engines/LargeFileScanner.h"
#include "engines/LargeFolderScanner.h"
#include "platform/EntryMeasure.h"
#include "safety/ProtectedPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s large|duplicates|installers|dirsize|largefolders|protected|downloads HOME [MIN_MB]\n", argv[0]);
        return 2;
    }
    const char* what = argv[1];
    // The engines read the home folder from HOME on every call.
    qputenv("HOME", argv[2]);
    QCoreApplication app(argc, argv);

    QElapsedTimer timer;
    timer.start();
    if (std::strcmp(what, "large") == 0) {
        const int minMB = argc > 3 ? std::atoi(argv[3]) : 100;
        const LargeScanResult r = LargeFileScanner::scan(minMB, LargeFileScanner::defaultLimit);
        std::printf("large files >= %d MB: %lld files, %lld bytes, %lld unreadable folders\n", minMB,
                    static_cast<long long>(r.count), static_cast<long long>(r.totalBytes), static_cast<long long>(r.permissionErrors));
    } else if (std::strcmp(what, "duplicates") == 0) {
        const DuplicateScanResult r = DuplicateScanner::scan();
        std::printf("duplicates: %lld groups, %lld copies, %lld bytes, %lld unreadable folders\n",
                    static_cast<long long>(r.groupCount), static_cast<long long>(r.count), static_cast<long long>(r.totalBytes),
                    static_cast<long long>(r.permissionErrors));
    } else if (std::strcmp(what, "installers") == 0) {
        const InstallerScanResult r = InstallerScanner::scan(InstallerScanner::defaultLimit);
        std::printf("installers: %lld items, %lld bytes, %lld unreadable folders\n", static_cast<long long>(r.count),
                    static_cast<long long>(r.totalBytes), static_cast<long long>(r.permissionErrors));
    } else if (std::strcmp(what, "largefolders") == 0) {
        const int minMB = argc > 3 ? std::atoi(argv[3]) : 100;
        const LargeFolderScanResult r = LargeFolderScanner::scan(minMB);
        std::printf("large folders >= %d MB: %lld folders, %lld bytes, %lld timed out\n", minMB,
                    static_cast<long long>(r.count), static_cast<long long>(r.totalBytes),
                    static_cast<long long>(r.timeoutCount));
        for (const LargeFolder& f : r.items)
            std::printf("  %lld\t%s\n", static_cast<long long>(f.size), qPrintable(f.path));
    } else if (std::strcmp(what, "dirsize") == 0) {
        const qint64 bytes = Platform::dirSize(QString::fromLocal8Bit(argv[2]));
        std::printf("folder size: %lld bytes (%lld KiB)\n", static_cast<long long>(bytes), static_cast<long long>(bytes / 1024));
    } else if (std::strcmp(what, "protected") == 0) {
        const int calls = argc > 3 ? std::atoi(argv[3]) : 200000;
        const QString base = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/Documents/project/file");
        int hits = 0;
        for (int i = 0; i < calls; ++i)
            hits += ProtectedPaths::isProtected(base + QString::number(i % 1000)) ? 1 : 0;
        std::printf("protected checks: %d calls, %d protected\n", calls, hits);
    } else if (std::strcmp(what, "downloads") == 0) {
        const int runs = argc > 3 ? std::atoi(argv[3]) : 20;
        qint64 listed = 0;
        for (int i = 0; i < runs; ++i)
            listed += DownloadScanner::scan().count;
        struct rusage cpu;
        ::getrusage(RUSAGE_SELF, &cpu);
        const double cpuSeconds = double(cpu.ru_utime.tv_sec + cpu.ru_stime.tv_sec)
            + double(cpu.ru_utime.tv_usec + cpu.ru_stime.tv_usec) / 1e6;
        std::printf("downloads: %d scans, %lld entries listed, cpu=%.4f\n", runs, static_cast<long long>(listed), cpuSeconds);
    } else if (std::strcmp(what, "cachemove") == 0 || std::strcmp(what, "filemove") == 0) {
        const int n = argc > 3 ? std::atoi(argv[3]) : 10;
        const bool caches = std::strcmp(what, "cachemove") == 0;
        const QString home = QString::fromLocal8Bit(argv[2]);
        QStringList paths;
        for (int i = 0; i < n; ++i) {
            const QString folder = caches ? CacheScanner::cachesRoot() + QStringLiteral("/bench-%1").arg(i)
                                          : home + QStringLiteral("/bench-move");
            QDir().mkpath(folder);
            QFile f(folder + QStringLiteral("/f%1.bin").arg(i));
            if (!f.open(QIODevice::WriteOnly) || !f.resize(101 * 1048576))
                return 1;
            paths << (caches ? folder : f.fileName());
        }
        const BatchMoveResult r = caches ? CacheScanner::moveToTrash(paths) : LargeFileScanner::moveToTrash(paths);
        qint64 moved = 0;
        for (const ReportItem& line : r.results)
            moved += line.ok ? 1 : 0;
        std::printf("%s: %lld of %d moved\n", what, static_cast<long long>(moved), n);
    } else {
        std::fprintf(stderr, "unknown engine %s\n", what);
        return 2;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("seconds=%.4f peak_kib=%ld\n", seconds, usage.ru_maxrss);
    return 0;
}
