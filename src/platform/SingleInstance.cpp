#include "platform/SingleInstance.h"

#include <QDBusConnection>
#include <QFile>
#include <QDBusContext>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusMessage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QVariantMap>

#include <sys/socket.h>
#include <sys/stat.h>

namespace {

constexpr auto applicationInterface = "org.freedesktop.Application";
constexpr int tokenLimit = 256;
// A request: "activate", the token and two displays, each at most tokenLimit.
constexpr int requestLimit = 3 * tokenLimit + 64;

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

// The request's displays, in the platform data a later start sends.
constexpr auto displaysKey = "morvane-displays";

// The error a running instance answers a request from another display with;
// its message is the instance's own displays.
QString elsewhereError(const QString& id) { return id + QStringLiteral(".Error.OtherDisplay"); }

// The displays a process shows its windows on: its DISPLAY and
// WAYLAND_DISPLAY; empty when unset or unknown.
struct Displays {
    QString x11;
    QString wayland;
};

Displays decodeDisplays(const QString& text)
{
    Displays displays;
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (part.startsWith(QLatin1String("x11=")))
            displays.x11 = cleanToken(part.mid(4));
        else if (part.startsWith(QLatin1String("wayland=")))
            displays.wayland = cleanToken(part.mid(8));
    }
    return displays;
}

// Another display: one that both name, named differently.
bool isElsewhere(const Displays& a, const Displays& b)
{
    const auto differ = [](const QString& x, const QString& y) { return !x.isEmpty() && !y.isEmpty() && x != y; };
    return differ(a.x11, b.x11) || differ(a.wayland, b.wayland);
}

// What tells the socket file this instance made from one made later at the
// same path: its device and inode; empty when there is none.
QByteArray identityOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
}

// The process at the other end of a connected local socket; 0 when the
// system does not tell.
qint64 peerProcess(qintptr socket)
{
#ifdef SO_PEERCRED
    ucred credentials {};
    socklen_t length = sizeof credentials;
    if (socket >= 0 && ::getsockopt(int(socket), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0)
        return credentials.pid;
#else
    Q_UNUSED(socket);
#endif
    return 0;
}

QString describe(const Displays& displays)
{
    QStringList names;
    if (!displays.x11.isEmpty())
        names << QStringLiteral("display ") + displays.x11;
    if (!displays.wayland.isEmpty())
        names << QStringLiteral("Wayland display ") + displays.wayland;
    return names.isEmpty() ? QStringLiteral("another display") : names.join(QStringLiteral(" and "));
}

// The object a later start calls on the session bus.
class ApplicationObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    ApplicationObject(SingleInstance* owner, const QString& id) : QObject(owner), m_owner(owner), m_id(id) {}

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData)
    {
        if (!m_owner->requestActivation(tokenOf(platformData), platformData.value(QLatin1String(displaysKey)).toString()))
            sendErrorReply(elsewhereError(m_id), SingleInstance::displaysHere());
    }

private:
    SingleInstance* m_owner;
    QString m_id;
};

} // namespace

SingleInstance::SingleInstance(const QString& id, QObject* parent) : QObject(parent), m_id(id) {}

SingleInstance::~SingleInstance() { release(); }

void SingleInstance::release()
{
    if (m_onBus) {
        m_onBus = false;
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(objectPath(m_id));
        bus.unregisterService(m_id);
    }
    if (!m_server)
        return;
    QObject::disconnect(m_server.get(), nullptr, this, nullptr);
    if (identityOf(m_server->fullServerName()) == m_socketIdentity) {
        m_server->close(); // removes the socket file
        m_server.reset();
        return;
    }
    // A later start took this instance's place and made a socket file of its
    // own at the path: closing would remove that one. Nothing reaches this
    // one any more; it goes with the process.
    (void)m_server.release();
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

QString SingleInstance::displaysHere()
{
    return QStringLiteral("x11=") + cleanToken(qEnvironmentVariable("DISPLAY")) + QStringLiteral(" wayland=")
           + cleanToken(qEnvironmentVariable("WAYLAND_DISPLAY"));
}

bool SingleInstance::requestActivation(const QString& token, const QString& displays)
{
    if (isElsewhere(decodeDisplays(displays), decodeDisplays(displaysHere())))
        return false;
    emit activationRequested(cleanToken(token));
    return true;
}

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
    const std::optional<bool> taken = takeName(bus, QDBusConnectionInterface::DontQueueService);
    if (!taken)
        return std::nullopt;
    if (*taken)
        return Claim::First;
    const QString path = objectPath(m_id);

    QDBusMessage call = QDBusMessage::createMethodCall(m_id, path, QLatin1String(applicationInterface),
                                                       QStringLiteral("Activate"));
    QVariantMap platformData;
    if (!token.isEmpty()) {
        platformData.insert(QStringLiteral("activation-token"), token);
        platformData.insert(QStringLiteral("desktop-startup-id"), token);
    }
    platformData.insert(QLatin1String(displaysKey), displaysHere());
    call << platformData;
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    m_foundAt = QStringLiteral("the name ") + m_id + QStringLiteral(" on the session bus")
                + (address.isEmpty() ? QString() : QLatin1Char(' ') + address);
    const QDBusMessage answer = bus.call(call, QDBus::Block, m_answerTimeout);
    if (answer.type() == QDBusMessage::ReplyMessage)
        return Claim::Forwarded;
    if (answer.type() == QDBusMessage::ErrorMessage && answer.errorName() == elsewhereError(m_id)) {
        m_otherDisplay = describe(decodeDisplays(answer.errorMessage()));
        return Claim::Elsewhere;
    }
    // No answer: the instance holding the name is stopped or stuck. This
    // start takes its place (it allowed that), or runs beside it.
    if (const QDBusReply<uint> pid = bus.interface()->servicePid(m_id); pid.isValid())
        m_otherProcess = pid.value();
    return takeName(bus, QDBusConnectionInterface::ReplaceExistingService).value_or(false) ? Claim::TookOver
                                                                                           : Claim::Failed;
}

std::optional<bool> SingleInstance::takeName(QDBusConnection& bus, QDBusConnectionInterface::ServiceQueueOptions how)
{
    // The object first, so that whoever sees the name can call it.
    auto* object = new ApplicationObject(this, m_id);
    const QString path = objectPath(m_id);
    if (!bus.registerObject(path, object, QDBusConnection::ExportScriptableSlots)) {
        delete object;
        return std::nullopt;
    }
    // A later start may replace this instance should it stop answering.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(m_id, how, QDBusConnectionInterface::AllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_onBus = true;
        return true;
    }
    bus.unregisterObject(path);
    delete object;
    return reply.isValid() ? std::optional<bool>(false) : std::nullopt;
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
    m_socketIdentity = identityOf(path);
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > requestLimit)
                        socket->abort();
                    return;
                }
                // "activate <token> x11=<display> wayland=<display>"; the
                // token may be empty, the displays missing.
                const QStringList parts = QString::fromUtf8(socket->readLine(requestLimit)).trimmed().split(QLatin1Char(' '));
                if (parts.first() != QLatin1String("activate")) {
                    socket->abort();
                    return;
                }
                const QString displays = parts.mid(2).join(QLatin1Char(' '));
                if (isElsewhere(decodeDisplays(displays), decodeDisplays(displaysHere()))) {
                    socket->write("elsewhere " + displaysHere().toUtf8() + '\n');
                    socket->flush();
                    return;
                }
                socket->write("ok\n");
                socket->flush();
                requestActivation(parts.value(1), displays);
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
            m_foundAt = QStringLiteral("the socket ") + path;
            socket.write("activate " + cleanToken(token).toUtf8() + ' ' + displaysHere().toUtf8() + '\n');
            const bool answered = socket.waitForBytesWritten(m_answerTimeout)
                                  && (socket.canReadLine() || socket.waitForReadyRead(m_answerTimeout));
            const QByteArray answer = answered ? socket.readLine(requestLimit).trimmed() : QByteArray();
            if (answer == "ok")
                return Claim::Forwarded;
            if (answer.startsWith("elsewhere ")) {
                m_otherDisplay = describe(decodeDisplays(QString::fromUtf8(answer.mid(10))));
                return Claim::Elsewhere;
            }
            // Connected, but no answer: the instance is stopped or stuck.
            // Its socket is no reason to leave the user without a window:
            // this start takes its place.
            m_otherProcess = peerProcess(socket.socketDescriptor());
            socket.abort();
            QLocalServer::removeServer(path);
            return listen(path) ? Claim::TookOver : Claim::Failed;
        }
        QLocalServer::removeServer(path);
    }
    m_foundAt = QStringLiteral("the socket ") + path;
    return Claim::Failed;
}

#include "SingleInstance.moc"
