/*
 * Opens addresses and folders through QDesktopServices, and reveals items through the file
 * manager's FileManager1 D-Bus service, falling back to opening the parent folder. Once setHandler
 * has installed a handler, each call passes its action and text to that handler instead and
 * returns its result.
 */
#include "platform/Workspace.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>

namespace Workspace {
namespace {
std::function<bool(Action, const QString&)> g_handler;
}

bool openUrl(const QUrl& url)
{
    if (g_handler)
        return g_handler(Action::OpenUrl, url.toString());
    return QDesktopServices::openUrl(url);
}

bool openFolder(const QString& path)
{
    if (g_handler)
        return g_handler(Action::OpenFolder, path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool reveal(const QString& path)
{
    if (g_handler)
        return g_handler(Action::Reveal, path);
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    // ShowItems takes a list of URIs and a startup id, which is sent empty. send() only queues the
    // message, so true means it was sent, not that the item was shown.
    if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service)) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                           service, QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
        if (bus.send(call))
            return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void setHandler(std::function<bool(Action, const QString&)> handler) { g_handler = std::move(handler); }

} // namespace Workspace
