// A child for the tests: runs one home walk with the current HOME and
// prints what it found as JSON. The tests start it without root's right to
// read every folder, the way an ordinary user runs the program.

#include "engines/DuplicateScanner.h"
#include "engines/InstallerScanner.h"
#include "engines/LargeFileScanner.h"
#include "platform/FileWalker.h"
#include "safety/FileUtils.h"
#include "walk_test_support.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

// Runs one scan chosen by the first argument and writes its result to standard output as one
// compact JSON object. The "large", "duplicates" and "installers" modes run the matching scanner
// and report its permissionDenied flag, its permissionErrors count and its item paths. The "md5"
// mode reports the digest of the file named by the second argument, or null. The "walkcompare"
// mode runs the file walker twenty times against the reference walk of the folder named by the
// second argument. Any other first argument exits with status 2 and prints nothing.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString what = args.value(1);
    QJsonObject out;
    QJsonArray paths;
    if (what == QLatin1String("large")) {
        // The second argument goes through toInt, so a missing or non-numeric argument becomes 0.
        const LargeScanResult r = LargeFileScanner::scan(args.value(2).toInt(), LargeFileScanner::defaultLimit);
        out.insert(QStringLiteral("permissionDenied"), r.permissionDenied);
        out.insert(QStringLiteral("permissionErrors"), qint64(r.permissionErrors));
        for (const LargeFile& f : r.items)
            paths.append(f.path);
    } else if (what == QLatin1String("duplicates")) {
        const DuplicateScanResult r = DuplicateScanner::scan();
        out.insert(QStringLiteral("permissionDenied"), r.permissionDenied);
        out.insert(QStringLiteral("permissionErrors"), qint64(r.permissionErrors));
        for (const DuplicateItem& f : r.items)
            paths.append(f.path);
    } else if (what == QLatin1String("installers")) {
        const InstallerScanResult r = InstallerScanner::scan(InstallerScanner::defaultLimit);
        out.insert(QStringLiteral("permissionDenied"), r.permissionDenied);
        out.insert(QStringLiteral("permissionErrors"), qint64(r.permissionErrors));
        for (const InstallerFile& f : r.items)
            paths.append(f.path);
    } else if (what == QLatin1String("md5")) {
        const std::optional<QString> digest = DuplicateScanner::md5OfFile(args.value(2));
        // A file with no digest is written as JSON null, so the caller can tell an unreadable file
        // apart from any digest string.
        out.insert(QStringLiteral("digest"), digest ? QJsonValue(*digest) : QJsonValue());
    } else if (what == QLatin1String("walkcompare")) {
        // The walker against the plain walk, several times and with several
        // thread counts (used inside a mount namespace with bind mounts).
        WalkTest::RefOptions ro;
        // The reference walk enters hidden folders too, so the walker is compared using its
        // default options with only the thread count changed.
        ro.skipHiddenFolders = false;
        int refUnreadable = 0;
        // refUnreadable receives the number of folders that opendir could not open, and every
        // walker run must report that same number.
        const QStringList expected = WalkTest::pathsOf(WalkTest::referenceWalk(args.value(2), ro, &refUnreadable));
        bool same = true;
        // Each of the four thread counts runs five times, 20 walks in all. One mismatch in order
        // or in unreadable count sets same to false, and nothing sets it back.
        for (int threads : {1, 2, 8, 16}) {
            for (int run = 0; run < 5; ++run) {
                Platform::FileWalker::Options o;
                o.threads = threads;
                const Platform::FileWalker::Result r = Platform::FileWalker::walk(args.value(2), o);
                QStringList got;
                for (const Platform::FileWalker::Entry& e : r.entries)
                    got.append(e.path);
                // QStringList equality depends on order, so the walker must give its entries in
                // exactly the reference's stack order, not just the same set.
                if (got != expected || r.unreadableFolders != refUnreadable)
                    same = false;
            }
        }
        out.insert(QStringLiteral("same"), same);
        // The reported paths come from the reference walk, so the caller gets the expected list
        // even when same is false.
        for (const QString& p : expected)
            paths.append(p);
    } else {
        return 2;
    }
    out.insert(QStringLiteral("paths"), paths);
    const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Compact);
    // Compact JSON is one line, and it is written without a trailing newline.
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return 0;
}
