// The download: the image is streamed into a temporary file beside its
// final place and hashed on the way; only a matching image is renamed to
// its final name (replacing an older one in the same step) and revealed.

#include "update/UpdateManager.h"
#include "update/UpdateTransfer.h"

#include "platform/DesktopServices.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>

namespace UpdateManager {

namespace {

bool g_downloading = false;

class DownloadJob : public QObject {
public:
    DownloadJob(const UpdateInfo& info, DownloadCompletion completion, const QString& folder)
        : m_expected(info.sha256.value_or(QString()).toLower()),
          m_destination(folder + QLatin1Char('/') + imageFileName),
          m_file(folder + QStringLiteral("/Sweepbarrow_update.XXXXXX.part")),
          m_hash(QCryptographicHash::Sha256),
          m_completion(std::move(completion))
    {
    }

    // False (with the reason delivered) when the temporary file cannot be
    // made.
    bool start(const QUrl& url, int timeoutMs)
    {
        if (!m_file.open()) {
            finish(false, m_file.errorString());
            return false;
        }
        m_reply = Transfer::get(&m_manager, url, timeoutMs);
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { receive(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { ended(); });
        return true;
    }

private:
    static bool isSuccess(int status) { return status >= 200 && status < 300; }

    void receive()
    {
        if (m_failure || m_finished)
            return;
        // Only the body of a 2xx reply is the image.
        if (!isSuccess(Transfer::httpStatus(m_reply))) {
            stop(downloadFailedMessage);
            return;
        }
        const QByteArray chunk = m_reply->readAll();
        if (m_file.write(chunk) != chunk.size()) {
            stop(m_file.errorString());
            return;
        }
        m_hash.addData(chunk);
    }

    // Ends the transfer at once: the reply goes with the job, which drops
    // the connection without waiting for the rest of the body.
    void stop(const QString& message)
    {
        m_failure = message;
        finish(false, message);
    }

    void ended()
    {
        if (!m_failure) {
            if (Transfer::redirectRefused(m_reply))
                m_failure = invalidAddressMessage;
            else if (Transfer::timedOut(m_reply))
                m_failure = timeoutMessage;
            else if (const int status = Transfer::httpStatus(m_reply); status != 0 && !isSuccess(status))
                m_failure = downloadFailedMessage;
            else if (m_reply->error() != QNetworkReply::NoError)
                m_failure = m_reply->errorString();
            else
                receive();
        }
        if (m_finished)
            return;
        if (m_failure) {
            finish(false, *m_failure);
            return;
        }
        if (!m_file.flush()) {
            finish(false, m_file.errorString());
            return;
        }
        if (QString::fromLatin1(m_hash.result().toHex()) != m_expected) {
            finish(false, mismatchMessage);
            return;
        }
        m_file.close();
        // One rename puts the image in place, replacing an older one; until
        // then the older image stays as it was.
        if (std::rename(QFile::encodeName(m_file.fileName()).constData(), QFile::encodeName(m_destination).constData())
            != 0) {
            finish(false, qt_error_string(errno));
            return;
        }
        m_file.setAutoRemove(false);
        finish(true, m_destination);
    }

    void finish(bool ok, const QString& text)
    {
        if (m_finished)
            return;
        m_finished = true;
        g_downloading = false;
        if (m_reply)
            m_reply->disconnect(this);
        // The temporary file goes with the job unless it was renamed.
        deleteLater();
        Platform::postToMain([ok, text, completion = m_completion] {
            if (ok)
                Platform::DesktopServices::instance().revealInFileManager(text);
            if (completion)
                completion(ok, text);
        });
    }

    QString m_expected;
    QString m_destination;
    QTemporaryFile m_file;
    QCryptographicHash m_hash;
    DownloadCompletion m_completion;
    QNetworkAccessManager m_manager;
    QNetworkReply* m_reply = nullptr;
    std::optional<QString> m_failure;
    bool m_finished = false;
};

void failLater(const DownloadCompletion& completion, const QString& message)
{
    Platform::postToMain([completion, message] {
        if (completion)
            completion(false, message);
    });
}

} // namespace

QString destinationFolder()
{
    const QString downloads = Platform::downloadsPath();
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir())
        return downloads;
    return Platform::homePath();
}

bool isDownloading()
{
    return g_downloading;
}

bool download(const UpdateInfo& info, DownloadCompletion completion, int timeoutMs)
{
    if (g_downloading)
        return false;
    const QUrl url(info.downloadURL, QUrl::StrictMode);
    if (info.downloadURL.isEmpty() || !isAllowedAddress(url)) {
        failLater(completion, invalidAddressMessage);
        return true;
    }
    // Without a digest there is nothing to hold the image against.
    if (!info.sha256 || info.sha256->isEmpty()) {
        failLater(completion, missingDigestMessage);
        return true;
    }
    g_downloading = true;
    auto* job = new DownloadJob(info, std::move(completion), destinationFolder());
    job->start(url, timeoutMs);
    return true;
}

} // namespace UpdateManager
