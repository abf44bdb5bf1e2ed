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

QString failureText(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::RemoteHostClosedError:
        return incompleteMessage;
    case QNetworkReply::ConnectionRefusedError:
        return downloadFailedMessage + QStringLiteral("：服务器拒绝连接");
    case QNetworkReply::HostNotFoundError:
        return downloadFailedMessage + QStringLiteral("：找不到服务器");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return timeoutMessage;
    case QNetworkReply::SslHandshakeFailedError:
        return downloadFailedMessage + QStringLiteral("：无法与服务器建立安全连接");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return downloadFailedMessage + QStringLiteral("：网络连接中断");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return downloadFailedMessage + QStringLiteral("：无法通过代理服务器连接");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return downloadFailedMessage + QStringLiteral("：服务器的回应无法识别");
    default:
        return downloadFailedMessage;
    }
}

QString statusFailureText(int status)
{
    const QString code = QString::number(status);
    if (status == 404 || status == 410)
        return downloadFailedMessage + QStringLiteral("：服务器上找不到安装包（状态码 %1）").arg(code);
    if (status == 401 || status == 403)
        return downloadFailedMessage + QStringLiteral("：服务器拒绝提供安装包（状态码 %1）").arg(code);
    if (status == 429 || status == 503)
        return downloadFailedMessage + QStringLiteral("：服务器繁忙，请稍后再试（状态码 %1）").arg(code);
    if (status >= 500)
        return downloadFailedMessage + QStringLiteral("：服务器出错（状态码 %1）").arg(code);
    return downloadFailedMessage + QStringLiteral("：服务器的回应不是安装包（状态码 %1）").arg(code);
}

} // namespace UpdateManager::Transfer
