/*
 * Builds the two desktop entry texts from one shared body. common() writes the shared keys,
 * including the Exec key with the program quoted by quoteExec(), and menuEntry() and
 * autostartEntry() each append their own keys. quoteExec() escapes for the Exec key's quoting and
 * then again for the string escapes that are undone first.
 */
#include "platform/DesktopEntry.h"

#include <QList>

namespace DesktopEntry {

QString applicationId() { return QStringLiteral("app.morvane.Morvane"); }

QString windowClass() { return QStringLiteral("Morvane"); }

QList<int> iconSizes() { return {16, 22, 24, 32, 48, 64, 128, 256, 512}; }

QByteArray quoteExec(const QString& program)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : program) {
        switch (c.unicode()) {
        case '"':
        case '`':
        case '$':
            // The quoting escape's backslash, doubled for the string escapes.
            out += QLatin1String("\\\\") + c;
            break;
        case '\\':
            // A backslash needs four: the string escapes halve them to two, and the quoting halves
            // those to one.
            out += QLatin1String("\\\\\\\\");
            break;
        case '%':
            // Doubling keeps a literal percent from being read as a field code such as %f.
            out += QLatin1String("%%");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out.toUtf8();
}

namespace {

QByteArray common(const QString& program)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.4\n"
           "Name=Morvane\n"
           "GenericName=Disk Cleaner\n"
           "Comment=Find what takes room on the disk and give it back\n"
           "Exec="
           + quoteExec(program) + "\nIcon=" + applicationId().toUtf8() + "\nTerminal=false\n";
}

} // namespace

QByteArray menuEntry(const QString& program)
{
    return common(program)
           + "Categories=System;Utility;\n"
             "Keywords=disk;space;clean;cache;trash;junk;\n"
             "StartupNotify=true\n"
             "StartupWMClass="
           + windowClass().toUtf8() + "\n";
}

QByteArray autostartEntry(const QString& program) { return common(program) + "X-GNOME-Autostart-enabled=true\n"; }

} // namespace DesktopEntry
