#pragma once
// One GET of the update checker: the time-out, the redirect guard, and why
// a transfer ended.

#include <QNetworkReply>
#include <QUrl>

class QNetworkAccessManager;

namespace UpdateManager::Transfer {

// Starts a GET for `url` that gives up after `timeoutMs` without progress
// and follows only redirects isAllowedRedirect() accepts (any other
// redirect ends the transfer as refused).
QNetworkReply* get(QNetworkAccessManager* manager, const QUrl& url, int timeoutMs);

// Ends the transfer on our own account (too large, refused, write error).
void abort(QNetworkReply* reply);
bool wasAborted(const QNetworkReply* reply);
// The transfer stopped because nothing arrived for the time-out.
bool timedOut(const QNetworkReply* reply);
// A redirect the guard refused ended the transfer.
bool redirectRefused(const QNetworkReply* reply);
// The server's status code, or 0 before (or without) a reply.
int httpStatus(const QNetworkReply* reply);
// Why a transfer that ended with `error` failed, as the user reads it.
QString failureText(QNetworkReply::NetworkError error);
// Why a download the server answered with a status other than 2xx failed.
QString statusFailureText(int status);

} // namespace UpdateManager::Transfer
