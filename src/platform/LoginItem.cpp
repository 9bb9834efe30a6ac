/*
 * Manages the autostart entry as one file. It counts as enabled when it exists without a hidden or
 * disabled line. Enabling writes the whole entry through QSaveFile and disabling removes it; both
 * report the state by reading the file back.
 */
#include "platform/LoginItem.h"

#include "platform/DesktopEntry.h"
#include "platform/FileFacts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace LoginItem {

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/morvane.desktop");
}

bool isEnabled()
{
    QFile f(entryPath());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

bool isAvailable()
{
    // Links are followed on purpose: a linked configuration folder is usual.
    QString dir = QFileInfo(entryPath()).absolutePath();
    // Walks up to the nearest existing ancestor. For example, with ~/.config missing, the home
    // folder must be a writable, searchable folder.
    for (;;) {
        const QByteArray encoded = FileFacts::encode(dir);
        struct stat st {};
        if (::stat(encoded.constData(), &st) == 0)
            return S_ISDIR(st.st_mode) && ::access(encoded.constData(), W_OK | X_OK) == 0;
        if (errno != ENOENT)
            return false;
        const QString parent = QFileInfo(dir).absolutePath();
        if (parent == dir)
            return false;
        dir = parent;
    }
}

bool setEnabled(bool on)
{
    const QString path = entryPath();
    if (!on) {
        QFile::remove(path);
        // The result comes from reading back: a failed remove still reports success if the entry
        // left behind is disabled.
        return !isEnabled();
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray entry = DesktopEntry::autostartEntry(QCoreApplication::applicationFilePath());
    QSaveFile f(path);
    // Either way the state is read back; a failed commit leaves any earlier entry in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(entry) != entry.size() || !f.commit())
        return isEnabled();
    return isEnabled();
}

} // namespace LoginItem
