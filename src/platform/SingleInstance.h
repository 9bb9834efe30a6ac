#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QLocalServer;

// One running application per user session. The first process claims the
// application id on the session bus (the freedesktop Application interface's
// Activate, at /<id with dots as slashes>) or, where there is no session bus,
// listens on a local socket in the user's private run-time folder. A later
// start finds it there, asks it to bring its main window forward and ends.
// A request from another display (two displays may share the run-time folder
// and its bus) is declined: the window would come forward where the user who
// started the later one does not see it. An instance that holds the id but
// does not answer (stopped, or stuck) is not a reason to leave the user
// without a window: the later start takes its place and names it, so that
// the user can end it. A quitting instance lets the id go first (release()).
//
// Main thread only; needs a QCoreApplication.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        First,     // this process is the one instance: it answers later starts
        Forwarded, // another instance runs and was asked to come forward
        Failed,    // another instance holds the id, did not answer and could not be replaced
        Elsewhere, // another instance runs on another display: it stays there
        TookOver,  // another instance held the id but did not answer: this one is the instance now
    };

    // `id` is a reverse-DNS application id ("app.morvane.Morvane").
    explicit SingleInstance(const QString& id, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Claims the instance (call once). `token` is handed to the running
    // instance with the request: the launcher's activation token or startup
    // id, which lets it take the focus; it may be empty.
    Claim claim(const QString& token);

    // Stops answering and lets the id go (the bus name, the socket file
    // while it is still this instance's), so that a later start is the one
    // instance at once. Called by a quitting process as its event loop ends,
    // and by the destructor; idempotent.
    void release();

    // How long a later start waits for the running instance's answer
    // (milliseconds, 5 s; tests shorten it).
    void setAnswerTimeout(int ms) { m_answerTimeout = ms; }

    // The local socket's path: <run-time folder>/<id>.socket; empty when the
    // user has no private run-time folder.
    QString socketPath() const;

    // Once claim() has returned Forwarded, Failed or Elsewhere: where the
    // other instance was found ("the socket /run/user/1000/<id>.socket", "the
    // session bus name <id>") and, for Elsewhere, the display it runs on as
    // it told ("display :1").
    QString foundAt() const { return m_foundAt; }
    QString otherDisplay() const { return m_otherDisplay; }
    // Once claim() has returned TookOver or Failed: the process id of the
    // instance that did not answer; 0 when the system did not tell.
    qint64 otherProcess() const { return m_otherProcess; }

    // The session-bus object path for `id`: "/" and the id with "." as "/".
    static QString objectPath(const QString& id);
    // The launcher's activation token (XDG_ACTIVATION_TOKEN), else its X11
    // startup id (DESKTOP_STARTUP_ID), else empty.
    static QString launchToken();

    // Called by the bus and socket front ends with the request's token and
    // the displays the requesting process shows on (its DISPLAY and
    // WAYLAND_DISPLAY, encoded as by displaysHere()). Emits
    // activationRequested and returns true; returns false without it when
    // the request came from another display.
    bool requestActivation(const QString& token, const QString& displays = {});
    // This process's displays, encoded for a request or an answer:
    // "x11=<DISPLAY> wayland=<WAYLAND_DISPLAY>".
    static QString displaysHere();

signals:
    // A later start asked this instance to come forward.
    void activationRequested(const QString& token);

private:
    std::optional<Claim> claimOnBus(const QString& token);
    // Exports the object and asks the bus for the id `how`: true when this
    // instance holds it now, false when another does (nothing is left
    // exported), nullopt when the bus did not answer.
    std::optional<bool> takeName(QDBusConnection& bus, QDBusConnectionInterface::ServiceQueueOptions how);
    Claim claimOnSocket(const QString& token);
    bool listen(const QString& path);

    QString m_id;
    QString m_foundAt;
    QString m_otherDisplay;
    qint64 m_otherProcess = 0;
    int m_answerTimeout = 5000;
    bool m_onBus = false;
    std::unique_ptr<QLocalServer> m_server;
    QByteArray m_socketIdentity; // device and inode of the socket file this instance made
};
