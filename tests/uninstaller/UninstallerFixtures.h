#pragma once

#include "FixtureHome.h"

#include "platform/FileFacts.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVariantMap>

#include <plist/plist.h>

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

// A Flatpak app of the user: its folder with a deployment of `bytes` (one
// hidden file of 10 bytes among them) and "current" when `withCurrent`; its
// exported desktop entry when `exportedName` is set. Returns the folder.
inline QString makeFlatpak(const FixtureHome& fx, const QString& id, qint64 bytes, bool withCurrent = true,
                           const QString& exportedName = {})
{
    const QString app = ".local/share/flatpak/app/" + id;
    fx.writeFile(app + "/x86_64/stable/abc/files/bin/app", bytes - 10, true);
    fx.writeFile(app + "/x86_64/stable/abc/files/.hidden", 10, true);
    if (withCurrent)
        fx.makeLink(app + "/current", "x86_64/stable");
    if (!exportedName.isEmpty())
        fx.writeText(".local/share/flatpak/exports/share/applications/" + id + ".desktop",
                     "[Desktop Entry]\nName=" + exportedName.toUtf8() + "\nExec=/usr/bin/flatpak run " + id.toUtf8() + "\n");
    return fx.path(app);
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
