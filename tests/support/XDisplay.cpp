/*
 * Starts a virtual X server (Xvfb), optionally with an openbox window manager, and drives it
 * through external tools: xdotool for window search and focus, xwininfo for geometry, import for
 * screenshots. start() must succeed before any other call, because run() points every tool at the
 * display name it reads. On failure m_missing holds a one-line reason. Destruction stops the
 * window manager before the server.
 */
#include "XDisplay.h"
#include "TestPaths.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>

// Asks the process to end first and kills it only after five seconds, so teardown takes at most
// about ten seconds.
void RunningProcess::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

XDisplay::~XDisplay()
{
    m_windowManager.stop();
    m_server.stop();
}

bool XDisplay::start(QSize screen, bool windowManager)
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    m_import = QStandardPaths::findExecutable(QStringLiteral("import"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    // The required tools are checked in order and the first missing one is named, e.g. "xdotool is
    // not installed".
    for (const auto& [tool, path] : {std::pair{"Xvfb", server}, std::pair{"xdotool", m_xdotool},
                                     std::pair{"import", m_import}}) {
        if (path.isEmpty()) {
            m_missing = QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
            return false;
        }
    }
    // openbox and xprop are needed only when a window manager is asked for.
    if (windowManager && (openbox.isEmpty() || xprop.isEmpty())) {
        m_missing = QStringLiteral("openbox or xprop is not installed");
        return false;
    }
    // The server picks a free display and writes its number to a pipe.
    m_server.process.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                    QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.process.waitForStarted(10000)) {
        m_missing = QStringLiteral("Xvfb did not start");
        return false;
    }
    // With -displayfd 1 the number comes on standard output as one line; waiting for a full line
    // avoids reading a partial number.
    if (!QTest::qWaitFor([this] { return m_server.process.canReadLine(); }, 10000)) {
        m_missing = QStringLiteral("Xvfb did not tell its display");
        return false;
    }
    // A line "99" becomes the display name ":99".
    m_name = QLatin1Char(':') + QString::fromUtf8(m_server.process.readLine()).trimmed();
    if (windowManager) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        m_windowManager.process.setProcessEnvironment(env);
        // openbox's error output goes straight to the test's stderr, while its standard output
        // stays unread.
        m_windowManager.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_windowManager.process.start(openbox, {QStringLiteral("--sm-disable")});
        if (!m_windowManager.process.waitForStarted(10000)) {
            m_missing = QStringLiteral("openbox did not start");
            return false;
        }
        // The manager has taken the screen once it announces itself on the root window.
        const bool managing = QTest::qWaitFor(
            [&] { return run(xprop, {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}).contains("window id"); },
            10000);
        if (!managing) {
            m_missing = QStringLiteral("openbox did not take the screen");
            return false;
        }
    }
    return true;
}

QByteArray XDisplay::run(const QString& program, const QStringList& arguments) const
{
    // Each tool runs with DISPLAY set to this display. A tool that hangs is killed after 15
    // seconds, and whatever it printed so far is returned, so callers get short or empty output
    // instead of blocking.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_name);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(15000)) {
        qInfo() << "gave up waiting for" << program << arguments;
        process.kill();
        process.waitForFinished(5000);
    }
    return process.readAllStandardOutput();
}

QByteArray XDisplay::xdotool(const QStringList& arguments) const { return run(m_xdotool, arguments); }

QStringList XDisplay::windowsOfClass(const QString& pattern) const
{
    const QString found = QString::fromUtf8(xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                     QStringLiteral("--class"), pattern}));
    // xdotool prints one window id per line; blank lines are dropped, so no match gives an empty
    // list.
    return found.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QRect XDisplay::geometry(const QString& window) const
{
    // xwininfo's absolute corner: xdotool's geometry of a framed window counts
    // the frame's top edge twice.
    static const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
    QRect rect;
    const QString text = QString::fromUtf8(run(xwininfo, {QStringLiteral("-id"), window}));
    // Lines without a colon are skipped; a line such as "Width: 1440" sets the width.
    // moveLeft/moveTop keep the size and setWidth/setHeight keep the corner, so the fields may
    // come in any order. A missing field keeps QRect's default.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString name = line.left(colon).trimmed();
        const int value = line.mid(colon + 1).trimmed().toInt();
        if (name == QLatin1String("Absolute upper-left X"))
            rect.moveLeft(value);
        else if (name == QLatin1String("Absolute upper-left Y"))
            rect.moveTop(value);
        else if (name == QLatin1String("Width"))
            rect.setWidth(value);
        else if (name == QLatin1String("Height"))
            rect.setHeight(value);
    }
    return rect;
}

// The id is trimmed of the newline xdotool ends it with; with no active window the result is
// empty.
QString XDisplay::activeWindow() const { return QString::fromUtf8(xdotool({QStringLiteral("getactivewindow")})).trimmed(); }

void XDisplay::snap(const QString& name) const
{
    // The artifacts folder is made on demand; the whole root window is captured, so frames and
    // other windows show as well.
    const QString dir = MorvaneTest::artifactsDir();
    QDir().mkpath(dir);
    run(m_import, {QStringLiteral("-display"), m_name, QStringLiteral("-window"), QStringLiteral("root"),
                   dir + QLatin1Char('/') + name + QStringLiteral(".png")});
}
