// The update document: what it offers, and which addresses may be used.

#include "update/UpdateJson.h"
#include "update/UpdateManager.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonParseError>

namespace UpdateManager {

bool isAllowedAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https"))
        return true;
    // Plain http only to this machine, by address (a name could resolve
    // anywhere).
    return scheme == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

bool isAllowedRedirect(const QUrl& from, const QUrl& to)
{
    if (!isAllowedAddress(to))
        return false;
    return from.scheme() != QLatin1String("https") || to.scheme() == QLatin1String("https");
}

std::optional<UpdateInfo> offerFromDocument(const QByteArray& body, const Settings& settings)
{
    using namespace UpdateJson;
    if (body.size() > documentLimit)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return std::nullopt;
    const QJsonObject document = json.object();

    // Only a signed macOS entry can make an offer.
    const QJsonValue platforms = document.value(QLatin1String("platforms"));
    if (!platforms.isObject())
        return std::nullopt;
    const QJsonValue macValue = platforms.toObject().value(QLatin1String("macos"));
    if (!macValue.isObject())
        return std::nullopt;
    const QJsonObject mac = macValue.toObject();
    if (!verifyMacSignature(document, mac, settings.publicKey))
        return std::nullopt;

    // The values that decide what is installed come from the signed entry
    // alone.
    const std::optional<qint64> versionCode = integralNumber(mac.value(QLatin1String("versionCode")));
    const std::optional<QString> url = nonEmptyString(mac.value(QLatin1String("url")));
    const std::optional<QString> sha256 = nonEmptyString(mac.value(QLatin1String("sha256")));
    if (!versionCode || !url || !sha256)
        return std::nullopt;

    // Display only: the version text may come from the top level, the note
    // is never signed.
    QString versionName = defaultVersionName;
    if (const QJsonValue top = document.value(QLatin1String("versionName")); top.isString())
        versionName = top.toString();
    if (const std::optional<QString> v = nonEmptyString(mac.value(QLatin1String("version"))))
        versionName = *v;
    QString note = defaultNote;
    if (const QJsonValue top = document.value(QLatin1String("updateNote")); top.isString())
        note = top.toString();
    if (const std::optional<QString> n = nonEmptyString(mac.value(QLatin1String("note"))))
        note = *n;

    QString downloadURL = *url;
    if (downloadURL.startsWith(QLatin1Char('/')))
        downloadURL = settings.siteOrigin + downloadURL;
    if (!isAllowedAddress(QUrl(downloadURL, QUrl::StrictMode)))
        return std::nullopt;

    if (versionCodeFromText(settings.buildNumber) >= *versionCode)
        return std::nullopt;
    return UpdateInfo{
        .versionName = versionName,
        .versionCode = *versionCode,
        .downloadURL = downloadURL,
        .sha256 = *sha256,
        .note = note,
    };
}

} // namespace UpdateManager
