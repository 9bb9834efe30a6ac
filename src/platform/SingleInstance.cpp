#include "platform/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusMessage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QVariantMap>

namespace {

constexpr auto applicationInterface = "org.freedesktop.Application";
constexpr int tokenLimit = 256;

// Tokens come from another process: keep them short and printable.
QString cleanToken(const QString& token)
{
    QString out;
    for (const QChar c : token) {
        if (c.unicode() > 0x20 && c.unicode() < 0x7f)
            out += c;
        if (out.size() == tokenLimit)
            break;
    }
    return out;
}

QString tokenOf(const QVariantMap& platformData)
{
    const QString token = platformData.value(QStringLiteral("activation-token")).toString();
    return token.isEmpty() ? platformData.value(QStringLiteral("desktop-startup-id")).toString() : token;
}

// The object a later start calls on the session bus.
class ApplicationObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationObject(SingleInstance* owner) : QObject(owner), m_owner(owner) {}

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData) { m_owner->requestActivation(tokenOf(platformData)); }

private:
    SingleInstance* m_owner;
};

} // namespace

SingleInstance::SingleInstance(const QString& id, QObject* parent) : QObject(parent), m_id(id) {}

SingleInstance::~SingleInstance()
{
    if (m_onBus) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(objectPath(m_id));
        bus.unregisterService(m_id);
    }
    if (m_server)
        m_server->close(); // removes the socket file
}

QString SingleInstance::objectPath(const QString& id) { return QLatin1Char('/') + QString(id).replace(QLatin1Char('.'), QLatin1Char('/')); }

QString SingleInstance::launchToken()
{
    const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    return token.isEmpty() ? qEnvironmentVariable("DESKTOP_STARTUP_ID") : token;
}

QString SingleInstance::socketPath() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + m_id + QStringLiteral(".socket");
}

void SingleInstance::requestActivation(const QString& token) { emit activationRequested(cleanToken(token)); }

SingleInstance::Claim SingleInstance::claim(const QString& token)
{
    if (const std::optional<Claim> onBus = claimOnBus(token))
        return *onBus;
    return claimOnSocket(token);
}

std::optional<SingleInstance::Claim> SingleInstance::claimOnBus(const QString& token)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return std::nullopt;
    // The object first, so that whoever sees the name can call it.
    auto* object = new ApplicationObject(this);
    const QString path = objectPath(m_id);
    if (!bus.registerObject(path, object, QDBusConnection::ExportScriptableSlots)) {
        delete object;
        return std::nullopt;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        m_id, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_onBus = true;
        return Claim::First;
    }
    bus.unregisterObject(path);
    delete object;
    if (!reply.isValid())
        return std::nullopt;

    QDBusMessage call = QDBusMessage::createMethodCall(m_id, path, QLatin1String(applicationInterface),
                                                       QStringLiteral("Activate"));
    QVariantMap platformData;
    if (!token.isEmpty()) {
        platformData.insert(QStringLiteral("activation-token"), token);
        platformData.insert(QStringLiteral("desktop-startup-id"), token);
    }
    call << platformData;
    const QDBusMessage answer = bus.call(call, QDBus::Block, m_answerTimeout);
    return answer.type() == QDBusMessage::ReplyMessage ? Claim::Forwarded : Claim::Failed;
}

bool SingleInstance::listen(const QString& path)
{
    // No socket options: with them the server would replace a socket file
    // that is there instead of failing. The run-time folder is the user's own.
    m_server = std::make_unique<QLocalServer>();
    if (!m_server->listen(path)) {
        m_server.reset();
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > tokenLimit + 16)
                        socket->abort();
                    return;
                }
                const QString line = QString::fromUtf8(socket->readLine(tokenLimit + 16)).trimmed();
                if (line != QLatin1String("activate") && !line.startsWith(QLatin1String("activate "))) {
                    socket->abort();
                    return;
                }
                socket->write("ok\n");
                socket->flush();
                requestActivation(line.mid(9));
            });
        }
    });
    return true;
}

SingleInstance::Claim SingleInstance::claimOnSocket(const QString& token)
{
    const QString path = socketPath();
    // Without a private run-time folder nothing can be shared safely: run.
    if (path.isEmpty())
        return Claim::First;
    // Binding fails while a socket file is there: then either an instance
    // answers on it, or it was left by one that ended and is replaced.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (listen(path))
            return Claim::First;
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(m_answerTimeout)) {
            socket.write("activate " + cleanToken(token).toUtf8() + '\n');
            const bool answered = socket.waitForBytesWritten(m_answerTimeout)
                                  && (socket.canReadLine() || socket.waitForReadyRead(m_answerTimeout))
                                  && socket.readLine().trimmed() == "ok";
            return answered ? Claim::Forwarded : Claim::Failed;
        }
        QLocalServer::removeServer(path);
    }
    return Claim::Failed;
}

#include "SingleInstance.moc"
