#pragma once

#include "FixtureHome.h"

#include "platform/FileFacts.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QVariantMap>

#include <plist/plist.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Applications laid out in a fixture home the way their sources keep them.
namespace UninstallerFixtures {

// An information list holding `keys` (text values), written by libplist in
// the binary or the XML form.
inline QByteArray plistBytes(const QVariantMap& keys, bool binary)
{
    plist_t dict = plist_new_dict();
    for (auto it = keys.begin(); it != keys.end(); ++it)
        plist_dict_set_item(dict, it.key().toUtf8().constData(), plist_new_string(it.value().toString().toUtf8().constData()));
    char* data = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin(dict, &data, &length);
    else
        plist_to_xml(dict, &data, &length);
    QByteArray out(data, qsizetype(length));
    std::free(data);
    plist_free(dict);
    return out;
}

// A bundle at `relative` with an information list and one file of `bytes`;
// its logical size is returned.
inline qint64 makeBundle(const FixtureHome& fx, const QString& relative, const QVariantMap& keys, bool binary,
                         qint64 bytes = 1000)
{
    const QByteArray list = plistBytes(keys, binary);
    fx.writeText(relative + "/Contents/Info.plist", list);
    fx.writeFile(relative + "/Contents/MacOS/tool", bytes, true);
    return list.size() + bytes;
}

// The commit folder a fixture Flatpak app is deployed in.
inline QString flatpakCommit() { return QStringLiteral("0d5b6a1c9e2f4b7a8c3d1e6f0a9b8c7d6e5f4a3b2c1d0e9f8a7b6c5d4e3f2a1b"); }

// The desktop entry Flatpak deploys for an app, as `flatpak build-finish`
// rewrites it.
inline QByteArray flatpakEntry(const QString& id, const QString& name)
{
    return "[Desktop Entry]\nType=Application\nName=" + name.toUtf8()
           + "\nExec=/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=app --file-forwarding " + id.toUtf8()
           + " @@u %U @@\nIcon=" + id.toUtf8() + "\nX-Flatpak=" + id.toUtf8() + "\n";
}

// A Flatpak app laid out as Flatpak deploys it in the installation
// `installation` (the user's by default; "/var/lib/flatpak" for the
// computer's): app/<id>/current -> x86_64/stable, stable/active -> the
// commit, the commit's files (`bytes` in all, one hidden file of 10 bytes
// among them) and, when `name` is set, its deployed desktop entry exported
// as Flatpak exports it, a relative link in exports/share/applications
// (the app then measures `bytes` when they hold the entry). Without
// `withCurrent` the app has no current deployment. Returns the app's folder.
inline QString makeFlatpak(const FixtureHome& fx, const QString& id, qint64 bytes, bool withCurrent = true,
                           const QString& name = {}, const QString& installation = ".local/share/flatpak")
{
    const QString app = installation + "/app/" + id;
    const QString deployed = app + "/x86_64/stable/" + flatpakCommit();
    qint64 rest = bytes - 10;
    if (!name.isEmpty()) {
        const QByteArray entry = flatpakEntry(id, name);
        fx.writeText(deployed + "/export/share/applications/" + id + ".desktop", entry);
        fx.makeLink(installation + "/exports/share/applications/" + id + ".desktop",
                    "../../../app/" + id + "/current/active/export/share/applications/" + id + ".desktop");
        rest -= entry.size();
    }
    fx.writeFile(deployed + "/files/bin/app", std::max<qint64>(rest, 0), true);
    fx.writeFile(deployed + "/files/.hidden", 10, true);
    fx.makeLink(app + "/x86_64/stable/active", flatpakCommit());
    if (withCurrent)
        fx.makeLink(app + "/current", "x86_64/stable");
    return fx.path(app);
}

// An icon of `side` pixels in one colour, deployed with a Flatpak app and
// exported as Flatpak exports it (a relative link in exports/share/icons).
// Returns whether it was written.
inline bool exportFlatpakIcon(const FixtureHome& fx, const QString& id, int side, const QColor& colour,
                              const QString& installation = ".local/share/flatpak")
{
    const QString size = QStringLiteral("%1x%1").arg(side);
    const QString below = "share/icons/hicolor/" + size + "/apps/" + id + ".png";
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    const QString deployed = fx.path(installation + "/app/" + id + "/x86_64/stable/" + flatpakCommit() + "/export/" + below);
    QDir().mkpath(QFileInfo(deployed).path());
    if (!image.save(deployed))
        return false;
    fx.makeLink(installation + "/exports/" + below, "../../../../../../app/" + id + "/current/active/export/" + below);
    return true;
}

// A file of `bytes` whose first bytes are an ELF header, with the AppImage
// mark when `appImage`.
inline QString makeElf(const FixtureHome& fx, const QString& relative, qint64 bytes, bool appImage = true)
{
    QByteArray head("\x7f" "ELF\x02\x01\x01\x00", 8);
    head += appImage ? QByteArray("AI\x02", 3) : QByteArray(3, '\0');
    head += QByteArray(int(bytes - head.size()), 'x');
    return fx.writeText(relative, head);
}

// Puts a new AppImage in place of the one at `relative` (a new entry: made
// beside it, then renamed over it).
inline void replaceFile(const FixtureHome& fx, const QString& relative, qint64 bytes)
{
    const QString fresh = makeElf(fx, relative + ".new", bytes);
    ::rename(FileFacts::encode(fresh).constData(), FileFacts::encode(fx.path(relative)).constData());
}

} // namespace UninstallerFixtures
