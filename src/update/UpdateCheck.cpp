// The check: fetch the update document (at most 1 MiB) and hand on the
// offer it makes.

#include "update/UpdateManager.h"
#include "update/UpdateTransfer.h"

#include "platform/MainQueue.h"

#include <QNetworkAccessManager>
#include <QThreadPool>
#include <memory>

namespace UpdateManager {

void check(CheckCompletion completion, const Settings& settings)
{
    if (!completion)
        completion = [](std::optional<UpdateInfo>) {};
    // Once per start: what an earlier run's download left behind goes,
    // whether or not this build checks. On a worker: finding the Downloads
    // folder reads the desktop's user folders file, which the GUI thread
    // then finds ready.
    QThreadPool::globalInstance()->start([] { removeLeftoverDownloads(); });
    const QUrl url(settings.versionURL, QUrl::StrictMode);
    if (settings.versionURL.isEmpty() || !isAllowedAddress(url)) {
        completion(std::nullopt);
        return;
    }

    auto* manager = new QNetworkAccessManager();
    QNetworkReply* reply = Transfer::get(manager, url, settings.timeoutMs);
    // The network library buffers no more than this ahead of the reads.
    reply->setReadBufferSize(readBufferBytes);
    auto body = std::make_shared<QByteArray>();

    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > documentLimit)
            Transfer::abort(reply);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body] {
        body->append(reply->readAll());
        if (body->size() > documentLimit)
            Transfer::abort(reply);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, manager, body, settings, completion] {
        if (reply->isOpen())
            body->append(reply->readAll());
        // Any reply that came with a status is read, whatever the status: it
        // still has to carry a valid signature.
        const bool usable = !Transfer::wasAborted(reply) && !Transfer::timedOut(reply)
            && Transfer::httpStatus(reply) != 0 && body->size() <= documentLimit;
        reply->deleteLater();
        manager->deleteLater();
        const std::optional<UpdateInfo> offer = usable ? offerFromDocument(*body, settings) : std::nullopt;
        if (!offer) {
            completion(std::nullopt);
            return;
        }
        Platform::postToMain([completion, info = *offer] { completion(info); });
    });
}

} // namespace UpdateManager
