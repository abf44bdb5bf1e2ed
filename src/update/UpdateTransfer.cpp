#include "update/UpdateTransfer.h"

#include "update/UpdateManager.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace UpdateManager::Transfer {

namespace {
const char* const abortedProperty = "sweepAborted";
const char* const refusedProperty = "sweepRedirectRefused";
const char* const currentUrlProperty = "sweepCurrentUrl";
} // namespace

QNetworkReply* get(QNetworkAccessManager* manager, const QUrl& url, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager->get(request);
    reply->setProperty(currentUrlProperty, url);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        const QUrl from = reply->property(currentUrlProperty).toUrl();
        const QUrl to = from.resolved(target);
        if (!isAllowedRedirect(from, to)) {
            reply->setProperty(refusedProperty, true);
            abort(reply);
            return;
        }
        reply->setProperty(currentUrlProperty, to);
        emit reply->redirectAllowed();
    });
    return reply;
}

void abort(QNetworkReply* reply)
{
    reply->setProperty(abortedProperty, true);
    reply->abort();
}

bool wasAborted(const QNetworkReply* reply)
{
    return reply->property(abortedProperty).toBool();
}

bool timedOut(const QNetworkReply* reply)
{
    if (wasAborted(reply))
        return false;
    // Qt 6.4 ends a timed-out transfer as cancelled; later versions call it a
    // time-out.
    return reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError;
}

bool redirectRefused(const QNetworkReply* reply)
{
    return reply->property(refusedProperty).toBool();
}

int httpStatus(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace UpdateManager::Transfer
