#pragma once
// The update checker.
//
// Once per start the main view asks whether a newer build is offered. The
// answer comes from a JSON document whose macOS entry is signed with the
// release key (Ed25519). Only a document whose macOS entry verifies yields
// an offer, and the offer's build number, installer address and SHA-256
// digest come from that signed entry alone; the version text and the
// release note are display only (the note is never signed and is shown as
// plain text). Every failure of the check ends silently with no offer.
//
// The download streams the installer image, through a read buffer of 1 MiB,
// into a temporary file "Sweepbarrow_update.XXXXXX.part" in the Downloads
// folder (the home folder when there is none), hashing it on the way; only
// an image whose SHA-256 matches the signed digest takes the name
// "Sweepbarrow_update.dmg", in one rename that replaces an older image, and
// is revealed in the file manager. Nothing else is ever offered or revealed.
// An image larger than the build's cap (4 GiB unless configured) or a
// transfer longer than the build's deadline (30 min unless configured) ends
// as "下载失败"; the temporary file goes with every failure, and one a
// crash left behind goes at the next start. A failure is told in Chinese:
// the network's and the file system's own texts never reach the user.
//
// Addresses: https only; plain http only to a loopback address (tests). A
// redirect may not lead to an address the request could not have used, nor
// from https to http. Transfers give up after 60 s without progress; the
// update document may not exceed 1 MiB.
//
// Everything here runs on the thread that calls it (the main thread, which
// has the event loop the transfers need); completions reach the main thread.

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace UpdateManager {

struct UpdateInfo {
    QString versionName;            // shown to the user only
    qint64 versionCode = 0;         // from the signed entry
    QString downloadURL;            // from the signed entry
    std::optional<QString> sha256;  // from the signed entry (hex, either case)
    QString note;                   // unsigned; plain text

    bool operator==(const UpdateInfo&) const = default;
};

inline constexpr int transferTimeoutMs = 60'000;
inline constexpr qint64 documentLimit = 1024 * 1024;
// What the download holds of the body in memory at most before it is
// written out.
inline constexpr qint64 readBufferBytes = 1024 * 1024;
inline const QString imageFileName = QStringLiteral("Sweepbarrow_update.dmg");

inline const QString defaultNote = QStringLiteral("发现新版本，点击下载安装包（.dmg）。");
inline const QString defaultVersionName = QStringLiteral("1.1.0");

inline const QString invalidAddressMessage = QStringLiteral("下载地址无效");
inline const QString downloadFailedMessage = QStringLiteral("下载失败");
inline const QString timeoutMessage = QStringLiteral("下载超时");
inline const QString deadlineMessage = QStringLiteral("下载超时：未能在限定时间内下载完成");
inline const QString tooLargeMessage = QStringLiteral("下载失败：安装包超过允许的大小上限");
inline const QString incompleteMessage = QStringLiteral("下载未完成：连接在收到全部数据前关闭");
inline const QString mismatchMessage = QStringLiteral("完整性校验失败（SHA-256 不匹配），已拒绝安装");
inline const QString missingDigestMessage = QStringLiteral("完整性校验失败（缺少 SHA-256），已拒绝安装");

// The configured values. built() holds the values this build was configured
// with (made once, thread-safe); tests pass their own, with a key they
// generate.
struct Settings {
    QString versionURL;          // the update document; empty: never check
    QString defaultDownloadURL;  // fallback installer address (the signed entry must name one)
    QString siteOrigin;          // put in front of an installer address beginning with "/"
    QString publicKey;           // 43 characters of base64url
    QString buildNumber;         // this build's number, as text
    int timeoutMs = transferTimeoutMs;

    static const Settings& built();
};

QString versionURL();
QString defaultDownloadURL();

// This build's number: the configured text converted whole (optional sign,
// ASCII digits only, within 64 bits); 1 when it does not convert.
qint64 localVersionCode();
qint64 versionCodeFromText(const QString& text);

// Strict base64url: "-" and "_" become "+" and "/", missing "=" padding is
// added, and the result must be exact base64 (no blank, no surplus "=").
std::optional<QByteArray> decodeBase64Url(const QString& text);

// "V1|<versionCode>|<version>|<url>|<sha256>" of the macOS entry, as UTF-8.
QByteArray signedMessage(const QJsonObject& platform);

// Whether the document's "sig_macos" is a valid Ed25519 signature of the
// entry's signed message under `publicKey`.
bool verifyMacSignature(const QJsonObject& document, const QJsonObject& platform,
                        const QString& publicKey = Settings::built().publicKey);

// The offer a document body makes to a build configured with `settings`,
// or nothing: not JSON, no verified macOS entry, a required signed value
// missing, an address that may not be used, or no newer build.
std::optional<UpdateInfo> offerFromDocument(const QByteArray& body, const Settings& settings = Settings::built());

// https, or http to a loopback address; a host is required.
bool isAllowedAddress(const QUrl& url);
// A redirect from `from` to `to`: `to` must be allowed, and an https
// request stays on https.
bool isAllowedRedirect(const QUrl& from, const QUrl& to);

using CheckCompletion = std::function<void(std::optional<UpdateInfo>)>;
// Starts the check and returns. The completion is called once: with the
// offer, queued to the main thread; with nothing otherwise (at once when
// no usable document address is configured: no network is used then).
void check(CheckCompletion completion, const Settings& settings = Settings::built());

// The bounds of one download: the time without progress, the largest
// image, and the time the whole transfer may take. built() holds the
// build's configured cap and deadline (SWEEP_UPDATE_MAX_BYTES,
// SWEEP_UPDATE_DEADLINE_SECONDS).
struct DownloadLimits {
    int stallMs = transferTimeoutMs;
    qint64 maxBytes = 0;
    qint64 deadlineMs = 0;

    static DownloadLimits built(int stallMs = transferTimeoutMs);
};

using DownloadCompletion = std::function<void(bool ok, std::optional<QString> pathOrMessage)>;
// Starts downloading the offer's image and returns true; the completion is
// called once, queued to the main thread: success with the stored path, or
// failure with a message. While a download runs, another call does nothing
// and returns false (its completion is never called): the destination file
// is shared.
bool download(const UpdateInfo& info, DownloadCompletion completion, int timeoutMs = transferTimeoutMs);
bool download(const UpdateInfo& info, DownloadCompletion completion, const DownloadLimits& limits);
bool isDownloading();
// Ends the running download, if any, at once: its temporary file goes and
// its completion is never called.
void cancelDownload();

// Removes the temporary files ("Sweepbarrow_update.XXXXXX.part", regular
// files only) a download that never ended left in the Downloads or the
// home folder; one that a download of another running copy holds stays.
// Does nothing while a download runs. The check calls it, once per start.
void removeLeftoverDownloads();

// The folder the image goes to: the Downloads folder when it exists,
// otherwise the home folder.
QString destinationFolder();

} // namespace UpdateManager
