// The signed macOS entry: strict base64url, the signed message and the
// Ed25519 verification.

#include "update/UpdateManager.h"

#include "update/UpdateJson.h"

#include <QJsonValue>
#include <sodium.h>

namespace UpdateManager {

std::optional<QByteArray> decodeBase64Url(const QString& text)
{
    QByteArray b64 = text.toUtf8();
    b64.replace('-', '+').replace('_', '/');
    while (b64.size() % 4 != 0)
        b64.append('=');
    if (b64.isEmpty())
        return QByteArray();
    QByteArray out(b64.size() / 4 * 3, Qt::Uninitialized);
    size_t length = 0;
    // No characters ignored and no end pointer: a blank, a stray "=" or any
    // other character outside the alphabet fails the whole text, and so do
    // padding bits that are not zero.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), static_cast<size_t>(out.size()), b64.constData(),
                          static_cast<size_t>(b64.size()), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL)
        != 0)
        return std::nullopt;
    out.truncate(static_cast<qsizetype>(length));
    return out;
}

QByteArray signedMessage(const QJsonObject& platform)
{
    const qint64 code = UpdateJson::integralNumber(platform.value(QLatin1String("versionCode"))).value_or(0);
    const QString message = QStringLiteral("V1|") + QString::number(code) + QLatin1Char('|')
        + UpdateJson::stringOrEmpty(platform.value(QLatin1String("version"))) + QLatin1Char('|')
        + UpdateJson::stringOrEmpty(platform.value(QLatin1String("url"))) + QLatin1Char('|')
        + UpdateJson::stringOrEmpty(platform.value(QLatin1String("sha256")));
    return message.toUtf8();
}

bool verifyMacSignature(const QJsonObject& document, const QJsonObject& platform, const QString& publicKey)
{
    if (sodium_init() < 0)
        return false;
    const QJsonValue sigValue = document.value(QLatin1String("sig_macos"));
    if (!sigValue.isString() || sigValue.toString().isEmpty())
        return false;
    const std::optional<QByteArray> signature = decodeBase64Url(sigValue.toString());
    if (!signature || signature->size() != crypto_sign_BYTES)
        return false;
    const std::optional<QByteArray> key = decodeBase64Url(publicKey);
    if (!key || key->size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    const QByteArray message = signedMessage(platform);
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->constData()),
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char*>(key->constData()))
        == 0;
}

} // namespace UpdateManager
