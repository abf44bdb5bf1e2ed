#include "app/GuiDesktopServices.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#ifdef SWEEP_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
namespace Sweep {

#endif

namespace {

void openParentFolder(const QString& path)
{
    const QString parent = QFileInfo(path).absolutePath();
    QDesktopServices::openUrl(QUrl::fromLocalFile(parent));
}

} // namespace

void GuiDesktopServices::revealInFileManager(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
#ifdef SWEEP_HAVE_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(absolute).toString()} << QString();
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [absolute](QDBusPendingCallWatcher* w) {
                             if (w->isError())
                                 openParentFolder(absolute);
                             w->deleteLater();
                         });
        return;
    }
#endif
    openParentFolder(absolute);
}

bool GuiDesktopServices::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

void GuiDesktopServices::copyText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}

} // namespace Sweep
