#pragma once
// A signing key made when the test runs, and signed update documents.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <sodium.h>

class UpdateTestSigner {
public:
    UpdateTestSigner()
    {
        if (sodium_init() < 0)
            return;
        m_public.resize(crypto_sign_PUBLICKEYBYTES);
        m_secret.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(m_public.data()),
                            reinterpret_cast<unsigned char*>(m_secret.data()));
    }

    static QString base64Url(const QByteArray& bytes)
    {
        return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    }

    // 43 characters of base64url without padding.
    QString publicKey() const { return base64Url(m_public); }

    // The signature of `message`, base64url without padding.
    QString sign(const QByteArray& message) const
    {
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.constData()),
                             static_cast<unsigned long long>(message.size()),
                             reinterpret_cast<const unsigned char*>(m_secret.constData()));
        return base64Url(sig);
    }

    // The message a release signs, written out here by hand.
    static QByteArray message(qint64 code, const QString& version, const QString& url, const QString& sha256)
    {
        return QStringLiteral("V1|%1|%2|%3|%4").arg(code).arg(version, url, sha256).toUtf8();
    }

    // A document whose macOS entry carries these values and is signed over
    // them; `top` holds further top-level keys.
    QByteArray document(qint64 code, const QString& version, const QString& url, const QString& sha256,
                        QJsonObject top = {}) const
    {
        QJsonObject mac{{QStringLiteral("versionCode"), code},
                        {QStringLiteral("version"), version},
                        {QStringLiteral("url"), url},
                        {QStringLiteral("sha256"), sha256}};
        top.insert(QStringLiteral("platforms"), QJsonObject{{QStringLiteral("macos"), mac}});
        top.insert(QStringLiteral("sig_macos"), sign(message(code, version, url, sha256)));
        return QJsonDocument(top).toJson(QJsonDocument::Compact);
    }

private:
    QByteArray m_public;
    QByteArray m_secret;
};
