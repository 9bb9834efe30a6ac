// Writes the files that install Morvane as a desktop application: the
// application icon drawn from the product mark at every size the icon theme
// keeps, and the applications-menu entry for the installed program.
//
//   morvane-desktop-files icons <folder>
//       <folder>/hicolor/<n>x<n>/apps/<id>.png for each size, then <folder>/stamp
//   morvane-desktop-files entry <program> <file>
//       the menu entry starting <program>, written to <file>
//
// Exits 0 on success, 1 with a message on standard error otherwise.
#include "platform/DesktopEntry.h"
#include "ui/components/AppIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>

namespace {

bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

int fail(const QString& message)
{
    QTextStream(stderr) << "morvane-desktop-files: " << message << '\n';
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // Drawing needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);

    if (args.size() == 2 && args[0] == QLatin1String("icons")) {
        const QString folder = args[1];
        for (int size : DesktopEntry::iconSizes()) {
            const QString path = QStringLiteral("%1/hicolor/%2x%2/apps/%3.png")
                                     .arg(folder)
                                     .arg(size)
                                     .arg(DesktopEntry::applicationId());
            QDir().mkpath(QFileInfo(path).absolutePath());
            if (!AppIcon::image(size).save(path, "PNG"))
                return fail(QStringLiteral("could not write %1").arg(path));
        }
        if (!write(folder + QStringLiteral("/stamp"), {}))
            return fail(QStringLiteral("could not write the stamp in %1").arg(folder));
        return 0;
    }
    if (args.size() == 3 && args[0] == QLatin1String("entry")) {
        if (!write(args[2], DesktopEntry::menuEntry(args[1])))
            return fail(QStringLiteral("could not write %1").arg(args[2]));
        return 0;
    }
    return fail(QStringLiteral("usage: icons <folder> | entry <program> <file>"));
}
