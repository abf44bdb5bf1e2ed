// The property-list reader on files built to exhaust it, each at most the
// 8 MiB file cap: the time of one read and the resident memory it adds at
// its peak, against the targets (1 s, 100 MiB).
//
//   build-bench/bench_plist [PARENT_FOLDER]
//
// The files go to a temporary folder under PARENT_FOLDER (default: the real
// home folder) and are removed afterwards.

#include "engines/plist_bombs.h"
#include "support/PeakMemory.h"

#include "platform/PlistReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

// Writes each case to its own file, reads it back once while timing the read and its added
// resident memory, prints one row per case, and counts the cases that miss a target.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString parent = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::homePath();
    // The XXXXXX is replaced by a unique suffix, and the folder with every case file is removed
    // when `dir` goes out of scope, on the early returns too.
    QTemporaryDir dir(parent + QStringLiteral("/sweepbarrow-bench-plist-XXXXXX"));
    if (!dir.isValid())
        return 2;
    using namespace PlistBombs;
    // Leaves 4096 bytes under the reader's cap for the text wrapped around a payload of this size;
    // the one-string case, for instance, adds its plist and string tags around `full` bytes.
    const qint64 full = PlistReader::maxFileSize - 4096;
    const QList<std::pair<const char*, QByteArray>> cases = {
        {"1,040,000 one-character strings", manyStrings(1040000, 1)},
        {"700,000 three-character strings (7 MB)", manyStrings(700000, 3)},
        {"XML, 330,000 empty dictionaries", xmlEmptyDicts(330000)},
        {"XML, entries to 8 MiB", xmlManyKeys(PlistReader::maxFileSize)},
        {"XML, one string of 8 MiB", "<plist><string>" + QByteArray(full, 'x') + "</string></plist>"},
        {"1.2 million booleans", manyObjects((full - 64) / 7)},
        {"490,000 distinct keys", manyKeys(full)},
        {"129 arrays claiming the whole file", reserveBomb(129, full)},
        {"attributes to 8 MiB", attributeBomb(650000)},
        {"nesting hidden by 200,000 comments", commentHiddenNesting(200000)},
        {"1 MiB string referred to 500,000 times", sharedStringBomb(500000, 1024 * 1024)},
        {"12 x 130,000 references to one date", sharedObjectBomb(12, 130000, dateObject(1.0))},
        {"12 x 130,000 references to one real", sharedObjectBomb(12, 130000, realObject(0.5))},
        {"550,000 distinct dates", manyDates((full - 64) / 15)},
        {"1.5 million references 127 levels deep", deepSharedBomb(127, 1500000)},
        {"XML, dates to 8 MiB with a zone", xmlDates(full, true)},
        {"XML, dates to 8 MiB without a zone", xmlDates(full, false)},
        {"XML, dates with fractions, no zone", xmlDates(full * 9 / 10, false).replace("</date>", ",5</date>")},
        {"XML, one date of 8 MiB", "<plist><date>2024-03-01T12:00:00." + QByteArray(full, '5') + "</date></plist>"},
        {"XML, dates with long fractions", "<plist><array>" + QByteArray("<date>2024-03-01T12:00:00.55555555555555555555</date>").repeated(int(full / 60)) + "</array></plist>"},
    };
    std::printf("%-42s %8s %9s %9s   targets: <= 1000 ms, < 100 MiB\n", "case", "verdict", "ms", "peak MiB");
    int over = 0;
    for (int i = 0; i < cases.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("case-%1.plist").arg(i));
        QFile f(path);
        // A short write ends the run with 3, since a truncated file would measure a different
        // case.
        if (!f.open(QIODevice::WriteOnly) || f.write(cases[i].second) != cases[i].second.size())
            return 3;
        // Closing flushes Qt's write buffer, so the reader sees every byte of the case.
        f.close();
        // The peak is reset and the resident size taken just before the read, so the VmHWM
        // difference is what this read alone added, converted to MiB.
        PeakMemory::resetPeak();
        const qint64 before = PeakMemory::statusFigure("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        // A refusal is an accepted outcome; only the time and memory of reaching it are judged.
        const bool parsed = PlistReader::readFile(path).has_value();
        const qint64 ms = timer.elapsed();
        const double peak = double(PeakMemory::statusFigure("VmHWM:") - before) / (1024.0 * 1024.0);
        // Matches the header's targets: 1000 ms exactly still passes, while 100 MiB exactly fails.
        if (ms > 1000 || peak >= 100)
            ++over;
        std::printf("%-42s %8s %9lld %9.1f\n", cases[i].first, parsed ? "parsed" : "refused", ms, peak);
    }
    // Exits with 1 when any case was over a target, so a script can tell.
    return over == 0 ? 0 : 1;
}
