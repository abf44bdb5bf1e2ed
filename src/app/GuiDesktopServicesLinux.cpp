// Reveal in the file manager on Linux: the freedesktop FileManager1 D-Bus
// service, falling back to opening the parent folder.

#include "app/GuiDesktopServices.h"

#include "platform/PathBytes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace Sweep {

namespace {

void openParentFolder(const QString& path)
{
    const QString parent = QFileInfo(path).absolutePath();
    QDesktopServices::openUrl(Platform::fileUrlOf(parent));
}

} // namespace

void GuiDesktopServices::revealInFileManager(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{Platform::fileUrlOf(absolute).toString(QUrl::FullyEncoded)} << QString();
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [absolute](QDBusPendingCallWatcher* w) {
                             if (w->isError())
                                 openParentFolder(absolute);
                             w->deleteLater();
                         });
        return;
    }
    openParentFolder(absolute);
}

} // namespace Sweep
