#include "update/UpdateManager.h"

#include "update/UpdateBuildConfig.h"

#include <limits>

namespace UpdateManager {

const Settings& Settings::built()
{
    // Made once, race-free, by whichever thread asks first.
    static const Settings settings{
        .versionURL = QString::fromUtf8(SWEEP_UPDATE_URL_TEXT),
        .defaultDownloadURL = QString::fromUtf8(SWEEP_UPDATE_FALLBACK_URL_TEXT),
        .siteOrigin = QString::fromUtf8(SWEEP_UPDATE_SITE_ORIGIN_TEXT),
        .publicKey = QString::fromUtf8(SWEEP_UPDATE_PUBLIC_KEY_TEXT),
        .buildNumber = QString::fromUtf8(SWEEP_BUILD_NUMBER_TEXT),
        .timeoutMs = transferTimeoutMs,
    };
    return settings;
}

DownloadLimits DownloadLimits::built(int stallMs)
{
    return DownloadLimits{
        .stallMs = stallMs,
        .maxBytes = qint64(SWEEP_UPDATE_MAX_BYTES_VALUE),
        .deadlineMs = qint64(SWEEP_UPDATE_DEADLINE_SECONDS_VALUE) * 1000,
    };
}

QString versionURL()
{
    return Settings::built().versionURL;
}

QString defaultDownloadURL()
{
    return Settings::built().defaultDownloadURL;
}

qint64 localVersionCode()
{
    return versionCodeFromText(Settings::built().buildNumber);
}

qint64 versionCodeFromText(const QString& text)
{
    constexpr qint64 failed = 1;
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return failed;
    // Accumulated as a negative number, whose range reaches the lowest value.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return failed;
        const int digit = c - u'0';
        if (value < (lowest + digit) / 10)
            return failed;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    if (value == lowest)
        return failed;
    return -value;
}

} // namespace UpdateManager
