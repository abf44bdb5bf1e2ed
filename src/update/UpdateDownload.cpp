// The download: the image is streamed, a bounded piece at a time, into a
// named temporary file beside its final place and hashed on the way; only
// a matching image is renamed to its final name (replacing an older one in
// the same step) and revealed. A body larger than the cap, or a transfer
// past the deadline, ends the download; the temporary file never outlives
// a failure. The temporary file stays open and locked until it is renamed
// or removed, so that another copy of the program starting meanwhile
// leaves it alone.

#include "platform/FileOps.h"
#include "platform/PathBytes.h"
#include "update/UpdateManager.h"
#include "update/UpdatePartFile.h"
#include "update/UpdateTransfer.h"

#include "platform/DesktopServices.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace UpdateManager {

namespace {

// Set on the GUI thread; the clean-up at start reads it on a worker.
std::atomic<bool> g_downloading = false;

class DownloadJob;
// The running download (GUI thread only).
QPointer<DownloadJob> g_job;

class DownloadJob : public QObject {
public:
    DownloadJob(const UpdateInfo& info, DownloadCompletion completion, const QString& folder,
                const DownloadLimits& limits)
        : m_expected(info.sha256.value_or(QString()).toLower()),
          m_folder(folder),
          m_destination(folder + QLatin1Char('/') + imageFileName),
          m_limits(limits),
          m_hash(QCryptographicHash::Sha256),
          m_completion(std::move(completion))
    {
    }

    ~DownloadJob() override { removePart(); }

    // False (with the reason delivered) when the temporary file cannot be
    // made.
    bool start(const QUrl& url)
    {
        m_fd = PartFile::create(m_folder, &m_partPath);
        if (m_fd < 0) {
            finish(false, PartFile::saveFailureText(errno));
            return false;
        }
        m_reply = Transfer::get(&m_manager, url, m_limits.stallMs);
        // The reply holds at most this much of the body; the rest waits in
        // the network until it is read.
        m_reply->setReadBufferSize(readBufferBytes);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { checkAnnouncedSize(); });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { receive(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { ended(); });
        m_deadline.setSingleShot(true);
        m_deadline.setInterval(int(std::min<qint64>(std::max<qint64>(m_limits.deadlineMs, 0), INT_MAX)));
        connect(&m_deadline, &QTimer::timeout, this, [this] { stop(deadlineMessage); });
        m_deadline.start();
        return true;
    }

    // Ends the download without a word: its completion is dropped.
    void cancel()
    {
        m_completion = nullptr;
        finish(false, QString());
    }

private:
    static bool isSuccess(int status) { return status >= 200 && status < 300; }

    // Removed while still locked, so that no other copy can take the name
    // in between; a name that no longer names this file is left alone.
    void removePart()
    {
        if (m_fd < 0)
            return;
        if (!m_partPath.isEmpty() && PartFile::namesFile(m_partPath, m_fd))
            ::unlink(Platform::pathBytes(m_partPath).constData());
        m_partPath.clear();
        ::close(m_fd);
        m_fd = -1;
    }

    // A refusal of the server (4xx, 5xx), or a body announced larger than
    // the cap, is not fetched at all (a redirect is followed on).
    void checkAnnouncedSize()
    {
        if (m_failure || m_finished)
            return;
        if (const int status = Transfer::httpStatus(m_reply); status >= 400) {
            stop(Transfer::statusFailureText(status));
            return;
        }
        if (!isSuccess(Transfer::httpStatus(m_reply)))
            return;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_limits.maxBytes)
            stop(tooLargeMessage);
    }

    void receive()
    {
        if (m_failure || m_finished)
            return;
        // Only the body of a 2xx reply is the image.
        if (const int status = Transfer::httpStatus(m_reply); !isSuccess(status)) {
            stop(Transfer::statusFailureText(status));
            return;
        }
        const QByteArray chunk = m_reply->read(readBufferBytes);
        if (chunk.isEmpty())
            return;
        m_received += chunk.size();
        if (m_received > m_limits.maxBytes) {
            stop(tooLargeMessage);
            return;
        }
        if (const int error = Platform::writeAll(m_fd, chunk); error != 0) {
            stop(PartFile::saveFailureText(error));
            return;
        }
        m_hash.addData(chunk);
        // More may be waiting than one piece: read on once this one is out.
        if (m_reply->bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, [this] { receive(); }, Qt::QueuedConnection);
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
                m_failure = Transfer::statusFailureText(status);
            else if (m_reply->error() != QNetworkReply::NoError)
                m_failure = Transfer::failureText(m_reply->error());
            else {
                drain();
                // The network library may end a body cut short by a closed
                // connection as if it were whole: the announced length says.
                const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
                if (!m_failure && length.isValid() && m_received < length.toLongLong())
                    m_failure = incompleteMessage;
            }
        }
        if (m_finished)
            return;
        if (m_failure) {
            finish(false, *m_failure);
            return;
        }
        if (QString::fromLatin1(m_hash.result().toHex()) != m_expected) {
            finish(false, mismatchMessage);
            return;
        }
        // One rename puts the image in place, replacing an older one; until
        // then the older image stays as it was. It is made while the file
        // is still locked, and only of the very file written.
        if (!PartFile::namesFile(m_partPath, m_fd)) {
            finish(false, PartFile::saveFailureText(ENOENT));
            return;
        }
        if (std::rename(Platform::pathBytes(m_partPath).constData(), Platform::pathBytes(m_destination).constData()) != 0) {
            finish(false, PartFile::saveFailureText(errno));
            return;
        }
        m_partPath.clear();
        finish(true, m_destination);
    }

    // What is left in the reply when it ends.
    void drain()
    {
        while (!m_failure && !m_finished && m_reply->bytesAvailable() > 0)
            receive();
    }

    void finish(bool ok, const QString& text)
    {
        if (m_finished)
            return;
        m_finished = true;
        g_downloading = false;
        m_deadline.stop();
        if (m_reply)
            m_reply->disconnect(this);
        // The temporary file goes now unless it was renamed; the reply and
        // its buffer go with the job.
        removePart();
        deleteLater();
        Platform::postToMain([ok, text, completion = m_completion] {
            if (ok)
                Platform::DesktopServices::instance().revealInFileManager(text);
            if (completion)
                completion(ok, text);
        });
    }

    QString m_expected;
    QString m_folder;
    QString m_destination;
    QString m_partPath;
    DownloadLimits m_limits;
    int m_fd = -1;
    QCryptographicHash m_hash;
    DownloadCompletion m_completion;
    QNetworkAccessManager m_manager;
    QNetworkReply* m_reply = nullptr;
    QTimer m_deadline;
    qint64 m_received = 0;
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

namespace {

// The folder's type by its bytes, following a link or not: a name that is
// not text is that folder, never a look-alike's.
bool isFolderAt(const QString& path, bool followLink)
{
    struct stat st {};
    const QByteArray native = Platform::pathBytes(path);
    const int r = followLink ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st);
    return r == 0 && S_ISDIR(st.st_mode);
}

} // namespace

QString destinationFolder()
{
    const QString downloads = Platform::downloadsPath();
    if (!downloads.isEmpty() && isFolderAt(downloads, true))
        return downloads;
    return Platform::homePath();
}

bool isDownloading()
{
    return g_downloading;
}

void removeLeftoverDownloads()
{
    if (g_downloading)
        return;
    const QString downloads = Platform::downloadsPath();
    if (!downloads.isEmpty() && isFolderAt(downloads, false))
        PartFile::removeLeftovers(downloads);
    PartFile::removeLeftovers(Platform::homePath());
}

bool download(const UpdateInfo& info, DownloadCompletion completion, int timeoutMs)
{
    return download(info, std::move(completion), DownloadLimits::built(timeoutMs));
}

bool download(const UpdateInfo& info, DownloadCompletion completion, const DownloadLimits& limits)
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
    auto* job = new DownloadJob(info, std::move(completion), destinationFolder(), limits);
    g_job = job;
    job->start(url);
    return true;
}

void cancelDownload()
{
    if (DownloadJob* job = g_job)
        job->cancel();
}

} // namespace UpdateManager
