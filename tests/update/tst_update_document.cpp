// The update document without the network: which documents make an offer
// and with which values, the strict base64url of signature and key, the
// signed message, and this build's number.

#include "update/UpdateManager.h"

#include "UpdateTestSigner.h"

#include <QJsonArray>
#include <QTest>

using UpdateManager::Settings;
using UpdateManager::UpdateInfo;

Q_DECLARE_METATYPE(std::optional<UpdateInfo>)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

const QString kSha = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
const QString kUrl = QStringLiteral("https://dl.example.org/Sweepbarrow-2.0.dmg");

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject parsed(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

// Replaces the macOS entry of a signed document (its signature stays).
QByteArray withEntry(const QByteArray& body, const QJsonObject& mac)
{
    QJsonObject top = parsed(body);
    top.insert(QStringLiteral("platforms"), QJsonObject{{QStringLiteral("macos"), mac}});
    return compact(top);
}

QByteArray withTop(const QByteArray& body, const QString& key, const QJsonValue& value)
{
    QJsonObject top = parsed(body);
    if (value.isUndefined())
        top.remove(key);
    else
        top.insert(key, value);
    return compact(top);
}

UpdateInfo offer(const QString& version, qint64 code, const QString& url, const QString& note)
{
    return UpdateInfo{.versionName = version, .versionCode = code, .downloadURL = url, .sha256 = kSha, .note = note};
}

} // namespace

class TstUpdateDocument : public QObject {
    Q_OBJECT

    UpdateTestSigner m_signer;
    UpdateTestSigner m_otherSigner;

    Settings settings(const QString& buildNumber = QStringLiteral("1")) const
    {
        return Settings{
            .versionURL = {},
            .defaultDownloadURL = QStringLiteral("https://fallback.example.org/latest.dmg"),
            .siteOrigin = QStringLiteral("https://www.example.org"),
            .publicKey = m_signer.publicKey(),
            .buildNumber = buildNumber,
        };
    }

    // A signed document whose entry omits `key` (signed with it absent).
    QByteArray signedWithout(const QString& key) const
    {
        QJsonObject mac{{QStringLiteral("versionCode"), 2},
                        {QStringLiteral("version"), QStringLiteral("2.0")},
                        {QStringLiteral("url"), kUrl},
                        {QStringLiteral("sha256"), kSha}};
        mac.remove(key);
        const QByteArray message = UpdateTestSigner::message(
            key == QLatin1String("versionCode") ? 0 : 2, key == QLatin1String("version") ? QString() : QStringLiteral("2.0"),
            key == QLatin1String("url") ? QString() : kUrl, key == QLatin1String("sha256") ? QString() : kSha);
        return compact(QJsonObject{
            {QStringLiteral("versionCode"), 9},
            {QStringLiteral("downloadUrl"), kUrl},
            {QStringLiteral("platforms"), QJsonObject{{QStringLiteral("macos"), mac}}},
            {QStringLiteral("sig_macos"), m_signer.sign(message)},
        });
    }

    // A signed document whose entry holds `value` under "versionCode"; the
    // signature is what a signer would make for it (0 in that place).
    QByteArray codeOfType(const QJsonValue& value) const
    {
        const QJsonObject mac{{QStringLiteral("versionCode"), value},
                              {QStringLiteral("version"), QStringLiteral("2.0")},
                              {QStringLiteral("url"), kUrl},
                              {QStringLiteral("sha256"), kSha}};
        return compact(QJsonObject{
            {QStringLiteral("versionCode"), 9},
            {QStringLiteral("platforms"), QJsonObject{{QStringLiteral("macos"), mac}}},
            {QStringLiteral("sig_macos"), m_signer.sign(UpdateTestSigner::message(0, QStringLiteral("2.0"), kUrl, kSha))},
        });
    }

    QByteArray withSignature(const QString& signature) const
    {
        return withTop(m_signer.document(2, QStringLiteral("2.0"), kUrl, kSha), QStringLiteral("sig_macos"), signature);
    }

private slots:
    void offers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("buildNumber");
        QTest::addColumn<std::optional<UpdateInfo>>("expected");

        const QString v2 = QStringLiteral("2.0");
        const std::optional<UpdateInfo> none;
        const QByteArray good = m_signer.document(2, v2, kUrl, kSha);
        const UpdateInfo goodOffer = offer(v2, 2, kUrl, UpdateManager::defaultNote);
        const QString one = QStringLiteral("1");

        QTest::newRow("signed entry, newer build") << good << one << std::optional(goodOffer);
        QTest::newRow("signed entry, equal build") << good << QStringLiteral("2") << none;
        QTest::newRow("signed entry, lower build") << good << QStringLiteral("3") << none;
        QTest::newRow("build number text that does not convert counts as 1") << good << QStringLiteral("2.0")
                                                                              << std::optional(goodOffer);

        // No signed macOS entry: no offer, whatever the top level says.
        const QJsonObject topOnly{{QStringLiteral("versionCode"), 9},
                                  {QStringLiteral("downloadUrl"), kUrl},
                                  {QStringLiteral("versionName"), v2}};
        QTest::newRow("no platforms") << compact(topOnly) << one << none;
        QJsonObject noMac = topOnly;
        noMac.insert(QStringLiteral("platforms"), QJsonObject{{QStringLiteral("windows"), QJsonObject{}}});
        QTest::newRow("platforms without macos") << compact(noMac) << one << none;
        QTest::newRow("macos not an object") << withTop(good, QStringLiteral("platforms"),
                                                        QJsonObject{{QStringLiteral("macos"), QJsonArray{1}}})
                                             << one << none;
        QTest::newRow("unsigned entry") << withTop(good, QStringLiteral("sig_macos"), QJsonValue::Undefined) << one
                                        << none;
        QTest::newRow("empty signature") << withSignature(QString()) << one << none;
        QTest::newRow("signature not a string") << withTop(good, QStringLiteral("sig_macos"), 12) << one << none;
        QTest::newRow("signature over other values")
            << withEntry(good, parsed(m_signer.document(3, v2, kUrl, kSha))[QStringLiteral("platforms")][QStringLiteral("macos")].toObject())
            << one << none;
        QTest::newRow("other url under the same signature")
            << withEntry(good, QJsonObject{{QStringLiteral("versionCode"), 2},
                                           {QStringLiteral("version"), v2},
                                           {QStringLiteral("url"), QStringLiteral("https://evil.example.net/x.dmg")},
                                           {QStringLiteral("sha256"), kSha}})
            << one << none;
        QTest::newRow("signed by another key") << m_otherSigner.document(2, v2, kUrl, kSha) << one << none;

        // The signed entry must carry build number, address and digest.
        QTest::newRow("entry without url") << signedWithout(QStringLiteral("url")) << one << none;
        QTest::newRow("entry without versionCode") << signedWithout(QStringLiteral("versionCode")) << one << none;
        QTest::newRow("entry without sha256") << signedWithout(QStringLiteral("sha256")) << one << none;
        QTest::newRow("entry with empty sha256") << m_signer.document(2, v2, kUrl, QString()) << one << none;
        QTest::newRow("entry with empty url") << m_signer.document(2, v2, QString(), kSha) << one << none;
        QTest::newRow("versionCode as a string") << codeOfType(QStringLiteral("9")) << one << none;
        QTest::newRow("versionCode as a boolean") << codeOfType(true) << one << none;
        QTest::newRow("versionCode with a fraction") << codeOfType(2.5) << one << none;

        // Top-level build number and address never replace the signed ones.
        QJsonObject loudTop{{QStringLiteral("versionCode"), 99},
                            {QStringLiteral("downloadUrl"), QStringLiteral("https://evil.example.net/x.dmg")}};
        QTest::newRow("top-level values ignored") << m_signer.document(2, v2, kUrl, kSha, loudTop) << one
                                                  << std::optional(goodOffer);

        // Version text and note: display only, with their fallbacks.
        QTest::newRow("version from the top level")
            << m_signer.document(2, QString(), kUrl, kSha, {{QStringLiteral("versionName"), QStringLiteral("2.0-top")}})
            << one << std::optional(offer(QStringLiteral("2.0-top"), 2, kUrl, UpdateManager::defaultNote));
        QTest::newRow("version by default") << m_signer.document(2, QString(), kUrl, kSha) << one
                                            << std::optional(offer(QStringLiteral("1.1.0"), 2, kUrl, UpdateManager::defaultNote));
        QTest::newRow("empty top-level note kept")
            << m_signer.document(2, v2, kUrl, kSha, {{QStringLiteral("updateNote"), QString()}}) << one
            << std::optional(offer(v2, 2, kUrl, QString()));
        QJsonObject macNote = parsed(good)[QStringLiteral("platforms")][QStringLiteral("macos")].toObject();
        macNote.insert(QStringLiteral("note"), QStringLiteral("<b>修复</b>"));
        QTest::newRow("entry note overrides (unsigned)")
            << withEntry(withTop(good, QStringLiteral("updateNote"), QStringLiteral("top")), macNote) << one
            << std::optional(offer(v2, 2, kUrl, QStringLiteral("<b>修复</b>")));
        macNote.insert(QStringLiteral("note"), QString());
        QTest::newRow("empty entry note leaves the top-level note")
            << withEntry(withTop(good, QStringLiteral("updateNote"), QStringLiteral("top")), macNote) << one
            << std::optional(offer(v2, 2, kUrl, QStringLiteral("top")));

        // Addresses.
        const QString path = QStringLiteral("/downloads/Sweepbarrow.dmg");
        QTest::newRow("path joined to the site origin") << m_signer.document(2, v2, path, kSha) << one
                                                        << std::optional(offer(v2, 2, QStringLiteral("https://www.example.org") + path,
                                                                               UpdateManager::defaultNote));
        QTest::newRow("plain http elsewhere refused")
            << m_signer.document(2, v2, QStringLiteral("http://dl.example.org/x.dmg"), kSha) << one << none;
        QTest::newRow("plain http to loopback allowed")
            << m_signer.document(2, v2, QStringLiteral("http://127.0.0.1:8080/x.dmg"), kSha) << one
            << std::optional(offer(v2, 2, QStringLiteral("http://127.0.0.1:8080/x.dmg"), UpdateManager::defaultNote));
        QTest::newRow("plain http to localhost by name refused")
            << m_signer.document(2, v2, QStringLiteral("http://localhost/x.dmg"), kSha) << one << none;
        QTest::newRow("other scheme refused")
            << m_signer.document(2, v2, QStringLiteral("file:///etc/passwd"), kSha) << one << none;

        // Signature text: padding optional, nothing else tolerated.
        const QString sig = m_signer.sign(UpdateTestSigner::message(2, v2, kUrl, kSha));
        QCOMPARE(sig.size(), 86);
        QTest::newRow("signature fully padded") << withSignature(sig + QStringLiteral("==")) << one
                                                << std::optional(goodOffer);
        QTest::newRow("signature partly padded") << withSignature(sig + QStringLiteral("=")) << one
                                                 << std::optional(goodOffer);
        QTest::newRow("signature with surplus padding") << withSignature(sig + QStringLiteral("===")) << one << none;
        QTest::newRow("signature with a trailing line end") << withSignature(sig + QStringLiteral("\n")) << one << none;
        QTest::newRow("signature with a blank inside") << withSignature(sig.left(40) + QLatin1Char(' ') + sig.mid(40))
                                                       << one << none;
        QTest::newRow("signature in standard base64")
            << withSignature(QString(sig).replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/')))
            << one << std::optional(goodOffer);
        QTest::newRow("signature cut short") << withSignature(sig.left(84)) << one << none;

        // Bodies that are no document.
        QTest::newRow("not JSON") << QByteArray("<html>500</html>") << one << none;
        QTest::newRow("top level is an array") << QByteArray("[1,2]") << one << none;
        QTest::newRow("over 1 MiB")
            << withTop(good, QStringLiteral("padding"), QString(1024 * 1024, QLatin1Char('x'))) << one << none;
    }

    void offers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, buildNumber);
        QFETCH(std::optional<UpdateInfo>, expected);
        const std::optional<UpdateInfo> got = UpdateManager::offerFromDocument(body, settings(buildNumber));
        QCOMPARE(got.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(got->versionName, expected->versionName);
            QCOMPARE(got->versionCode, expected->versionCode);
            QCOMPARE(got->downloadURL, expected->downloadURL);
            QCOMPARE(got->sha256, expected->sha256);
            QCOMPARE(got->note, expected->note);
        }
    }

    void publicKeyText_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("verifies");
        const QString key = m_signer.publicKey();
        QCOMPARE(key.size(), 43);
        QTest::newRow("as configured") << key << true;
        QTest::newRow("with its padding") << key + QLatin1Char('=') << true;
        QTest::newRow("surplus padding") << key + QStringLiteral("==") << false;
        QTest::newRow("trailing blank") << key + QLatin1Char(' ') << false;
        QTest::newRow("leading line end") << QLatin1Char('\n') + key << false;
        QTest::newRow("too short") << key.left(42) << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("another key") << m_otherSigner.publicKey() << false;
    }

    void publicKeyText()
    {
        QFETCH(QString, key);
        QFETCH(bool, verifies);
        const QJsonObject document = parsed(m_signer.document(2, QStringLiteral("2.0"), kUrl, kSha));
        const QJsonObject mac = document[QStringLiteral("platforms")][QStringLiteral("macos")].toObject();
        QCOMPARE(UpdateManager::verifyMacSignature(document, mac, key), verifies);
    }

    void base64Url_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QByteArray>>("expected");
        const QByteArray bytes("\xfb\xff\x01\x02\x03", 5);  // "-_8BAgM" in base64url
        QTest::newRow("no padding") << QStringLiteral("-_8BAgM") << std::optional(bytes);
        QTest::newRow("full padding") << QStringLiteral("-_8BAgM=") << std::optional(bytes);
        QTest::newRow("standard alphabet") << QStringLiteral("+/8BAgM") << std::optional(bytes);
        QTest::newRow("surplus padding") << QStringLiteral("-_8BAgM==") << std::optional<QByteArray>();
        QTest::newRow("padding in the middle") << QStringLiteral("-_8B=AgM") << std::optional<QByteArray>();
        QTest::newRow("tab") << QStringLiteral("-_8B\tAgM") << std::optional<QByteArray>();
        QTest::newRow("other character") << QStringLiteral("-_8B*AgM") << std::optional<QByteArray>();
        QTest::newRow("non-zero spare bits") << QStringLiteral("-_8BAgN") << std::optional<QByteArray>();
        QTest::newRow("one stray character") << QStringLiteral("-_8BA") << std::optional<QByteArray>();
    }

    void base64Url()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QByteArray>, expected);
        QCOMPARE(UpdateManager::decodeBase64Url(text), expected);
    }

    void signedMessage_data()
    {
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("all values, case kept")
            << QJsonObject{{QStringLiteral("versionCode"), 12},
                           {QStringLiteral("version"), QStringLiteral("1.2 版")},
                           {QStringLiteral("url"), QStringLiteral("/a|b")},
                           {QStringLiteral("sha256"), QStringLiteral("ABCdef")},
                           {QStringLiteral("note"), QStringLiteral("not signed")}}
            << QByteArray("V1|12|1.2 \xe7\x89\x88|/a|b|ABCdef");
        QTest::newRow("negative build number") << QJsonObject{{QStringLiteral("versionCode"), -3}} << QByteArray("V1|-3|||");
        QTest::newRow("values of other types")
            << QJsonObject{{QStringLiteral("versionCode"), QStringLiteral("7")},
                           {QStringLiteral("version"), 2},
                           {QStringLiteral("url"), QJsonValue::Null},
                           {QStringLiteral("sha256"), true}}
            << QByteArray("V1|0|||");
        QTest::newRow("large build number") << QJsonObject{{QStringLiteral("versionCode"), qint64(1) << 53}}
                                            << QByteArray("V1|9007199254740992|||");
    }

    void signedMessage()
    {
        QFETCH(QJsonObject, entry);
        QFETCH(QByteArray, message);
        QCOMPARE(UpdateManager::signedMessage(entry), message);
    }

    void buildNumberText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("code");
        QTest::newRow("digits") << QStringLiteral("42") << qint64(42);
        QTest::newRow("plus sign") << QStringLiteral("+7") << qint64(7);
        QTest::newRow("minus sign") << QStringLiteral("-3") << qint64(-3);
        QTest::newRow("leading zeros") << QStringLiteral("007") << qint64(7);
        QTest::newRow("largest") << QStringLiteral("9223372036854775807") << std::numeric_limits<qint64>::max();
        QTest::newRow("lowest") << QStringLiteral("-9223372036854775808") << std::numeric_limits<qint64>::min();
        QTest::newRow("overflow") << QStringLiteral("9223372036854775808") << qint64(1);
        QTest::newRow("negative overflow") << QStringLiteral("-9223372036854775809") << qint64(1);
        QTest::newRow("empty") << QString() << qint64(1);
        QTest::newRow("sign only") << QStringLiteral("-") << qint64(1);
        QTest::newRow("dot") << QStringLiteral("1.5") << qint64(1);
        QTest::newRow("leading blank") << QStringLiteral(" 5") << qint64(1);
        QTest::newRow("trailing blank") << QStringLiteral("5 ") << qint64(1);
        QTest::newRow("letter") << QStringLiteral("5a") << qint64(1);
        QTest::newRow("hexadecimal") << QStringLiteral("0x10") << qint64(1);
        QTest::newRow("two signs") << QStringLiteral("+-5") << qint64(1);
        QTest::newRow("non-ASCII digits") << QStringLiteral("\u0663\u0664") << qint64(1);
        QTest::newRow("full-width digits") << QStringLiteral("\uff15") << qint64(1);
    }

    void buildNumberText()
    {
        QFETCH(QString, text);
        QFETCH(qint64, code);
        QCOMPARE(UpdateManager::versionCodeFromText(text), code);
    }

    void builtValuesComeFromTheBuild()
    {
        // The build number is the configured text, converted whole.
        QCOMPARE(UpdateManager::localVersionCode(), UpdateManager::versionCodeFromText(Settings::built().buildNumber));
        QCOMPARE(UpdateManager::Settings::built().timeoutMs, 60'000);
        QCOMPARE(&Settings::built(), &Settings::built());
    }
};

QTEST_GUILESS_MAIN(TstUpdateDocument)
#include "tst_update_document.moc"
