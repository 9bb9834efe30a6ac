#pragma once

#include "FixtureHome.h"

#include "platform/FileFacts.h"
#include "tools/uninstaller/UninstallerEngine.h"

#include <QByteArray>
#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QtTest>
#include <QVariantMap>

#include <plist/plist.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <unistd.h>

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

// The metadata file `flatpak build-finish` writes for an app whose
// [Context] filesystems are `filesystems` (none: no [Context] group).
inline QByteArray flatpakMetadata(const QString& id, const QStringList& filesystems)
{
    QByteArray out = "[Application]\nname=" + id.toUtf8() + "\nruntime=org.test.Platform/x86_64/1\n"
                     "sdk=org.test.Platform/x86_64/1\ncommand=app\n";
    if (!filesystems.isEmpty())
        out += "\n[Context]\nfilesystems=" + filesystems.join(';').toUtf8() + ";\n";
    return out;
}

// A Flatpak app laid out as Flatpak deploys it in the installation
// `installation` (the user's by default; "/var/lib/flatpak" for the
// computer's), which holds its repository (repo/config, repo/objects):
// app/<id>/current -> x86_64/<branch>, <branch>/active -> the
// commit, the commit's metadata (granting `filesystems`) and files (`bytes`
// in all, one hidden file of 10 bytes among them) and, when `name` is set,
// its deployed desktop entry exported as Flatpak exports it, a relative link
// in exports/share/applications (the app then measures `bytes` when they
// hold the entry). Without `withCurrent` the app has no current deployment.
// Returns the app's folder.
inline QString makeFlatpak(const FixtureHome& fx, const QString& id, qint64 bytes, bool withCurrent = true,
                           const QString& name = {}, const QString& installation = ".local/share/flatpak",
                           const QStringList& filesystems = {}, const QString& branch = "stable")
{
    const QString app = installation + "/app/" + id;
    const QString deployed = app + "/x86_64/" + branch + "/" + flatpakCommit();
    if (!FileFacts::exists(fx.path(installation + "/repo/config"))) {
        fx.writeText(installation + "/repo/config", "[core]\nrepo_version=1\nmode=bare-user-only\n");
        fx.makeDir(installation + "/repo/objects");
    }
    const QByteArray metadata = flatpakMetadata(id, filesystems);
    fx.writeText(deployed + "/metadata", metadata);
    qint64 rest = bytes - 10 - metadata.size();
    if (!name.isEmpty()) {
        const QByteArray entry = flatpakEntry(id, name);
        fx.writeText(deployed + "/export/share/applications/" + id + ".desktop", entry);
        fx.makeLink(installation + "/exports/share/applications/" + id + ".desktop",
                    "../../../app/" + id + "/current/active/export/share/applications/" + id + ".desktop");
        rest -= entry.size();
    }
    fx.writeFile(deployed + "/files/bin/app", std::max<qint64>(rest, 0), true);
    fx.writeFile(deployed + "/files/.hidden", 10, true);
    fx.makeLink(app + "/x86_64/" + branch + "/active", flatpakCommit());
    if (withCurrent)
        fx.makeLink(app + "/current", "x86_64/" + branch);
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

// The listed app of identifier `id` (a fresh listing) in the installation
// named `installation` (empty: the user's, or no Flatpak); an empty one when none.
inline UninstallerEngine::AppInfo listedApp(const QString& id, const QString& installation = {})
{
    UninstallerEngine engine;
    for (const auto& app : engine.installedApps()) {
        if (app.bundleID == id && app.installationName == installation)
            return app;
    }
    return {};
}

// The MD5 of every file below `folder`, by path; a link's own target text
// (a link that dangles after a removal is still the same link).
inline QMap<QString, QByteArray> checksums(const QString& folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        char target[4096];
        const ssize_t n = ::readlink(FileFacts::encode(path).constData(), target, sizeof target);
        QFile file(path);
        if (n > 0)
            out.insert(path, "link to " + QByteArray(target, int(n)));
        else if (file.open(QIODevice::ReadOnly))
            out.insert(path, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5));
    }
    return out;
}

// Sets an environment variable for one test and restores it after.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_saved(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentValue()
    {
        if (m_had)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_saved;
};

// A program run in the test's environment; its output when it failed.
inline std::optional<QString> runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return program + " cannot be started";
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + " " + arguments.join(' ') + ": " + QString::fromLocal8Bit(process.readAll());
    return std::nullopt;
}

// Builds the Flatpak app `id` named `name` with a 64-pixel icon of `colour`
// into the local repository `repo` on `branch` with the flatpak program, as a
// packager does (no runtime is needed to build or install it without
// dependencies); `finish` are more options of `flatpak build-finish`
// (--filesystem=xdg-config/x writes that grant into its metadata).
inline std::optional<QString> buildFlatpak(const FixtureHome& fx, const QString& repo, const QString& id,
                                           const QString& name, QColor colour, const QString& branch = "stable",
                                           const QStringList& finish = {})
{
    const QString dir = "/build/" + id + "-" + branch;
    fx.writeText(dir + "/metadata", "[Application]\nname=" + id.toUtf8() + "\nruntime=org.test.Platform/x86_64/1\n"
                                    "sdk=org.test.Platform/x86_64/1\n");
    fx.writeText(dir + "/files/bin/hello", "#!/bin/sh\n");
    fx.writeText(dir + "/files/share/applications/" + id + ".desktop",
                 "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=hello\nIcon=" + id.toUtf8() + "\n");
    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(colour);
    QDir().mkpath(fx.path(dir + "/files/share/icons/hicolor/64x64/apps"));
    icon.save(fx.path(dir + "/files/share/icons/hicolor/64x64/apps/" + id + ".png"));
    if (auto failed = runTool("flatpak", QStringList{"build-finish", fx.path(dir), "--command=hello"} + finish))
        return failed;
    return runTool("flatpak", {"build-export", repo, fx.path(dir), branch});
}

// Finds `app`'s leftovers and uninstalls it with all of them, checking that
// exactly `offered` (home-relative) were offered, whether the review says
// that shared data stays, and that every other file of the home and the
// system folders is where it was, unchanged (a Flatpak app's installation is
// flatpak's to change; an AppImage goes with every name of its file). Fails
// the running test otherwise.
inline void uninstallsExactlyItsOwn(const FixtureHome& fx, const UninstallerEngine::AppInfo& app, QStringList offered,
                                    bool sharedStays)
{
    const auto files = [&fx] {
        QMap<QString, QByteArray> all = checksums(fx.home());
        all.insert(checksums(fx.root()));
        return all;
    };
    const QMap<QString, QByteArray> before = files();
    UninstallerEngine engine;
    bool stays = false;
    const auto found = engine.findResiduals(app, &stays);
    QStringList got;
    for (const auto& leftover : found)
        got << leftover.url.mid(fx.home().size() + 1);
    got.sort();
    offered.sort();
    QCOMPARE(got, offered);
    QCOMPARE(stays, sharedStays);

    const auto result = engine.uninstall(app, found);
    QVERIFY2(result.appRemoved, qPrintable(result.reason));
    QCOMPARE(result.leftoversMoved, int(found.size()));
    QStringList gone;
    for (const QString& entry : std::as_const(offered))
        gone << fx.path(entry);
    if (app.kind == AppSources::Kind::appImage)
        gone << app.appURL << app.aliases;
    const QMap<QString, QByteArray> after = files();
    for (auto it = before.begin(); it != before.end(); ++it) {
        const bool removed = std::any_of(gone.begin(), gone.end(), [&](const QString& g) {
            return it.key() == g || it.key().startsWith(g + "/");
        });
        if (app.kind == AppSources::Kind::flatpak && it.key().startsWith(app.installation + "/"))
            continue;
        if (removed)
            QVERIFY2(!after.contains(it.key()), qPrintable(it.key()));
        else
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
    }
}

} // namespace UninstallerFixtures
