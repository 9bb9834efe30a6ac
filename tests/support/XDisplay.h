#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

// A process that is stopped (terminated, then killed) and waited for when it
// goes out of scope.
struct RunningProcess {
    QProcess process;
    ~RunningProcess() { stop(); }
    void stop();
};

// A virtual X server (Xvfb) of one screen for a test, with a window manager
// (openbox) when asked, and the X tools a test drives it with: xdotool for
// windows, keys and clicks, ImageMagick's import for pictures.
//
//   XDisplay x;
//   if (!x.start({1024, 700}, true)) QSKIP(qPrintable(x.missing()));
//   env.insert("DISPLAY", x.name());
class XDisplay {
public:
    XDisplay() = default;
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // Starts the server (and the window manager); false when a tool is
    // missing (missing() names it) or the server did not start.
    bool start(QSize screen, bool windowManager);
    QString missing() const { return m_missing; }
    // ":N"
    QString name() const { return m_name; }

    // Runs an X tool on this display with an argument list and returns its
    // standard output (waits at most 15 s).
    QByteArray run(const QString& program, const QStringList& arguments) const;
    QByteArray xdotool(const QStringList& arguments) const;

    // Visible windows whose class (WM_CLASS) matches the regular expression.
    QStringList windowsOfClass(const QString& pattern) const;
    // A window's rectangle on the screen (its inside, without the frame).
    QRect geometry(const QString& window) const;
    // The window that has the focus, as xdotool names it.
    QString activeWindow() const;
    // Saves the whole screen as <build>/test-artifacts/<name>.png.
    void snap(const QString& name) const;

private:
    QString m_missing;
    QString m_name;
    QString m_xdotool;
    QString m_import;
    RunningProcess m_server;
    RunningProcess m_windowManager;
};
