/*
 * Hands the settings link to the desktop; a link failing strict parsing opens nothing.
 */
#include "safety/TCCService.h"

#include "platform/DesktopServices.h"

#include <QUrl>

namespace TCCService {

void openSettings()
{
    const QUrl url(settingsLink, QUrl::StrictMode);
    if (!url.isValid())
        return;
    Platform::DesktopServices::instance().openUrl(url);
}

} // namespace TCCService
