/*
 * Answers object-name queries from a local socket with one compact JSON line each, describing
 * where that item is drawn. describe() searches every shown Qt Quick window from its topmost item
 * down, depth first, and reports the first visible item whose object name matches. It gives the
 * item's rectangle in device pixels, its enabled flag and its text. startFromEnvironment() creates
 * the server only when the environment names an address. Each accepted socket answers whole lines
 * on every readyRead and is deleted later once it disconnects.
 */
#include "app/UiProbe.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QQuickItem>
#include <QQuickWindow>

namespace UiProbe {
namespace {

QQuickItem* findVisible(QQuickItem* item, const QString& name)
{
    // isVisible() is false for a hidden item, and the search stops there, so nothing below a
    // hidden item is ever returned.
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem*> children = item->childItems();
    // Children are tried in childItems() order and the first match returns at once, so an earlier
    // sibling's subtree wins over a later one.
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findVisible(child, name))
            return found;
    }
    return nullptr;
}

QJsonObject describe(const QString& name)
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (!quick || !quick->isVisible())
            continue;
        // From the window's root, so popups and sheets in its overlay count.
        QQuickItem* root = quick->contentItem();
        // Climbs to the topmost parentItem, which can sit above contentItem().
        while (root->parentItem())
            root = root->parentItem();
        QQuickItem* item = findVisible(root, name);
        if (!item)
            continue;
        // In the screen's own pixels, where the X server clicks (a scale
        // factor makes them differ from the window's points).
        const qreal ratio = quick->devicePixelRatio();
        // mapToGlobal() gives screen points, and the ratio turns them into pixels: an item at
        // (420, 306) points with a ratio of 2 reports (840, 612).
        const QPointF corner = item->mapToGlobal(QPointF(0, 0)) * ratio;
        QVariant text = item->property("text");
        // A missing or non-text "text" property falls back to "title"; if that is not a string
        // either, the reply carries an empty string.
        if (text.typeId() != QMetaType::QString)
            text = item->property("title");
        return {{QStringLiteral("found"), true},
                {QStringLiteral("x"), corner.x()},
                {QStringLiteral("y"), corner.y()},
                {QStringLiteral("width"), item->width() * ratio},
                {QStringLiteral("height"), item->height() * ratio},
                {QStringLiteral("enabled"), item->isEnabled()},
                {QStringLiteral("text"), text.typeId() == QMetaType::QString ? text.toString() : QString()}};
    }
    // Reached only when no shown Quick window holds a visible item of that name.
    return {{QStringLiteral("found"), false}};
}

void answer(QLocalSocket* socket)
{
    // Only complete lines are answered; a partial line stays buffered until more data arrives and
    // readyRead fires again.
    while (socket->canReadLine()) {
        // trimmed() drops the newline and any surrounding spaces, so "okButton \n" queries
        // "okButton".
        const QString name = QString::fromUtf8(socket->readLine()).trimmed();
        socket->write(QJsonDocument(describe(name)).toJson(QJsonDocument::Compact) + '\n');
    }
}

} // namespace

void startFromEnvironment(QObject* parent)
{
    const QString address = qEnvironmentVariable("MORVANE_UI_PROBE");
    if (address.isEmpty())
        return;
    auto* server = new QLocalServer(parent);
    // Limits connections to the same user as this process.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(address)) {
        qWarning("UiProbe: cannot listen on %s: %s", qPrintable(address), qPrintable(server->errorString()));
        // Nothing was connected to the failed server, so deleting it here leaves no listener
        // behind.
        delete server;
        return;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        // Drains every pending connection, since one newConnection signal can stand for several
        // sockets.
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] { answer(socket); });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // Answers at once, in case lines arrived before the readyRead connection existed.
            answer(socket);
        }
    });
}

} // namespace UiProbe
