// A small helper the folder-engine tests start as a child process without
// the rights that let root read any folder, so that "cannot read" cases can
// be exercised while the tests run as root. It runs one engine call with
// the HOME it was given and prints the outcome as one JSON object.

#include "engines/DownloadScanner.h"
#include "engines/LargeFolderScanner.h"
#include "engines/TrashService.h"
#include "engines/TrashServiceRemoval.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <csignal>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QJsonArray lines(const QList<ReportItem>& items)
{
    QJsonArray out;
    for (const ReportItem& item : items) {
        QJsonObject o;
        o.insert(QStringLiteral("path"), item.path);
        o.insert(QStringLiteral("ok"), item.ok);
        o.insert(QStringLiteral("size"), double(item.size));
        o.insert(QStringLiteral("error"), item.error.value_or(QString()));
        out.append(o);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 2;
    const QString op = args.first();
    const QStringList rest = args.mid(1);
    QJsonObject out;
    try {
        if (op == QLatin1String("largefolder-scan")) {
            const LargeFolderScanResult r = LargeFolderScanner::scan(rest.value(0).toInt(), 20);
            out.insert(QStringLiteral("denied"), r.permissionDenied);
            out.insert(QStringLiteral("count"), double(r.count));
        } else if (op == QLatin1String("largefolder-move")) {
            out.insert(QStringLiteral("results"), lines(LargeFolderScanner::moveToTrash(rest).results));
        } else if (op == QLatin1String("downloads-scan")) {
            const DownloadScanResult r = DownloadScanner::scan();
            out.insert(QStringLiteral("denied"), r.permissionDenied);
            out.insert(QStringLiteral("errors"), double(r.permissionErrors));
            out.insert(QStringLiteral("count"), double(r.count));
        } else if (op == QLatin1String("downloads-move")) {
            out.insert(QStringLiteral("results"), lines(DownloadScanner::moveToTrash(rest).results));
        } else if (op == QLatin1String("trash-scan")) {
            const TrashScanResult r = TrashService::scan();
            out.insert(QStringLiteral("count"), double(r.count));
            out.insert(QStringLiteral("denied"), r.permissionDenied);
            QJsonArray names;
            for (const TrashItem& item : r.items)
                names.append(item.name);
            out.insert(QStringLiteral("names"), names);
        } else if (op == QLatin1String("trash-delete")) {
            out.insert(QStringLiteral("results"), lines(TrashService::deleteSelected(rest).results));
        } else if (op == QLatin1String("trash-delete-cut-short")) {
            // The program ends the moment the entry has its hidden name.
            TrashRemoval::setBeforeRemovingForTesting([](const QString&) { ::raise(SIGKILL); });
            TrashService::deleteSelected(rest);
        } else if (op == QLatin1String("trash-delete-held")) {
            // The removal says when it holds the entry, and waits there
            // until its input closes (or the test ends it).
            TrashRemoval::setBeforeRemovingForTesting([](const QString&) {
                std::fputs("held\n", stdout);
                std::fflush(stdout);
                char buffer[64];
                while (::read(0, buffer, sizeof buffer) > 0) {
                }
            });
            out.insert(QStringLiteral("results"), lines(TrashService::deleteSelected(rest).results));
        } else if (op == QLatin1String("trash-empty")) {
            const TrashScanResult shown = TrashService::scan();
            const TrashService::EmptyResult r = TrashService::emptyTrash(AsListed::of(shown.roots, shown.items));
            out.insert(QStringLiteral("freed"), double(r.freed));
            out.insert(QStringLiteral("results"), lines(r.results));
            out.insert(QStringLiteral("remaining"), double(r.remaining));
            out.insert(QStringLiteral("readAfter"), r.readAfter);
        } else if (op == QLatin1String("trash-empty-barred-midway")) {
            // The Trash folder can no longer be entered once the first
            // listed entry is on its way out (its mode becomes rest[0], octal).
            const TrashScanResult shown = TrashService::scan();
            const mode_t mode = mode_t(rest.value(0).toUInt(nullptr, 8));
            bool barred = false;
            TrashService::setBeforeRemovalForTesting([&barred, mode](const QString&) {
                if (!barred)
                    barred = ::chmod(QFile::encodeName(TrashService::trashRoot()).constData(), mode) == 0;
            });
            const TrashService::EmptyResult r = TrashService::emptyTrash(AsListed::of(shown.roots, shown.items));
            out.insert(QStringLiteral("listed"), double(shown.count));
            out.insert(QStringLiteral("barred"), barred);
            out.insert(QStringLiteral("results"), lines(r.results));
            out.insert(QStringLiteral("gone"), QJsonArray::fromStringList(r.gone));
            out.insert(QStringLiteral("readAfter"), r.readAfter);
        } else {
            return 2;
        }
    } catch (const TrashServiceError& e) {
        out.insert(QStringLiteral("thrown"), e.description());
    } catch (const DownloadServiceError& e) {
        out.insert(QStringLiteral("thrown"), e.description());
    } catch (const LargeFileServiceError& e) {
        out.insert(QStringLiteral("thrown"), e.description());
    }
    const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return 0;
}
