/*
 * Finds browser profiles from the location tables in Places and turns their known files into
 * PrivacyTrail candidates for clearing history, cookies and caches. Each profile root is paired
 * with the cache root at the same position. A Chromium profile is recognized by its folder name,
 * and a Firefox profile by the regular file prefs.js inside it. Each trail list puts Chromium
 * profile files first, then Firefox ones, then the places outside profiles. Each profile also
 * carries a lock path that inUse tests before clearing.
 */
#include "tools/privacy/BrowserProfiles.h"

#include "platform/FileFacts.h"
#include "platform/Places.h"
#include "tools/privacy/TrailFacts.h"

#include <QDir>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>

namespace BrowserProfiles {

namespace {

// The real folders directly inside `root`, by name (links left out).
QStringList subfolders(const QString& root)
{
    if (!FileFacts::isDir(root))
        return {};
    QStringList names = QDir(root).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                                             QDir::Name);
    // QDir's Dirs filter also lists symlinks to folders, so each name is checked again with
    // FileFacts::isDir to drop them.
    names.removeIf([&root](const QString& name) { return !FileFacts::isDir(root + u'/' + name); });
    return names;
}


// Each location text of `rootsKey` with the one of `cachesKey` at its position.
QList<std::pair<QString, QString>> pairedPlaces(Places::Key rootsKey, Places::Key cachesKey)
{
    const QStringList& roots = Places::texts(rootsKey);
    const QStringList& caches = Places::texts(cachesKey);
    QList<std::pair<QString, QString>> out;
    for (qsizetype i = 0; i < roots.size(); ++i) {
        const QStringList root = Places::resolve(roots[i]);
        // A cache list shorter than the root list gives an empty cache. For example, roots [A, B]
        // with caches [C] give (A, C) and (B, ""). A root that resolves to nothing is dropped, and
        // only the first resolved path is kept.
        const QStringList cache = i < caches.size() ? Places::resolve(caches[i]) : QStringList();
        if (!root.isEmpty())
            out.append({root.first(), cache.value(0)});
    }
    return out;
}

// Without a profile, lockPath stays empty, so inUse answers false and the trail is never held back
// as in use.
PrivacyTrail trail(PrivacyTrail::Kind kind, const QString& path, const Profile* profile = nullptr)
{
    PrivacyTrail t;
    t.kind = kind;
    t.path = path;
    if (profile) {
        t.lockPath = profile->lockPath;
        t.browser = profile->browser;
        t.profile = profile->folder;
    }
    return t;
}

QList<PrivacyTrail> outside(Places::Key key, PrivacyTrail::Kind kind)
{
    QList<PrivacyTrail> out;
    for (const QString& path : Places::paths(key))
        out.append(trail(kind, path));
    return out;
}

} // namespace

bool isChromiumProfileName(const QString& name)
{
    // The anchors require the whole name to match: "Default" and "Profile 12" pass, while
    // "Profile", "System Profile" and "Profile 1 copy" do not.
    static const QRegularExpression pattern(QStringLiteral("^(Default|Profile [0-9]+)$"));
    return pattern.match(name).hasMatch();
}

QList<Profile> chromiumProfiles()
{
    QList<Profile> out;
    for (const auto& [root, cache] : pairedPlaces(Places::Key::privacyChromiumRoots, Places::Key::privacyChromiumCaches)) {
        for (const QString& name : subfolders(root)) {
            // The lock sits in the root rather than the profile folder, so one running profile
            // marks every profile of that root as in use.
            if (isChromiumProfileName(name))
                out.append({root + u'/' + name, cache.isEmpty() ? QString() : cache + u'/' + name,
                            root + QStringLiteral("/SingletonLock"), QStringLiteral("Chromium")});
        }
    }
    return out;
}

QList<Profile> firefoxProfiles()
{
    QList<Profile> out;
    for (const auto& [root, cache] : pairedPlaces(Places::Key::privacyFirefoxRoots, Places::Key::privacyFirefoxCaches)) {
        for (const QString& name : subfolders(root)) {
            const QString folder = root + u'/' + name;
            if (TrailFacts::isRegularFile(folder + QStringLiteral("/prefs.js")))
                out.append({folder, cache.isEmpty() ? QString() : cache + u'/' + name, folder + QStringLiteral("/lock"),
                            QStringLiteral("Firefox")});
        }
    }
    return out;
}

bool inUse(const QString& lockPath)
{
    if (lockPath.isEmpty())
        return false;
    struct stat st {};
    if (::lstat(FileFacts::encode(lockPath).constData(), &st) == 0)
        return true;
    // Only "no such entry" errors mean free. Any other failure, such as EACCES, is treated as a
    // held lock.
    return errno != ENOENT && errno != ENOTDIR;
}

QList<PrivacyTrail> historyTrails()
{
    using Kind = PrivacyTrail::Kind;
    QList<PrivacyTrail> out;
    for (const Profile& p : chromiumProfiles()) {
        for (const char* name : {"History", "Shortcuts", "Top Sites"})
            out.append(trail(Kind::database, p.folder + u'/' + QLatin1String(name), &p));
        out.append(trail(Kind::file, p.folder + QStringLiteral("/Visited Links"), &p));
    }
    for (const Profile& p : firefoxProfiles())
        out.append(trail(Kind::places, p.folder + QStringLiteral("/places.sqlite"), &p));
    // Outside places are typed as databases here, but as folders for cookies and caches.
    return out + outside(Places::Key::privacyOtherHistory, Kind::database);
}

QList<PrivacyTrail> cookieTrails()
{
    using Kind = PrivacyTrail::Kind;
    QList<PrivacyTrail> out;
    for (const Profile& p : chromiumProfiles()) {
        for (const char* name : {"Cookies", "Network/Cookies", "Extension Cookies"})
            out.append(trail(Kind::database, p.folder + u'/' + QLatin1String(name), &p));
    }
    for (const Profile& p : firefoxProfiles())
        out.append(trail(Kind::database, p.folder + QStringLiteral("/cookies.sqlite"), &p));
    return out + outside(Places::Key::privacyOtherCookies, Kind::folder);
}

QList<PrivacyTrail> cacheTrails()
{
    using Kind = PrivacyTrail::Kind;
    QList<PrivacyTrail> out;
    for (const QList<Profile>& profiles : {chromiumProfiles(), firefoxProfiles()}) {
        for (const Profile& p : profiles) {
            // A profile whose root had no paired cache root gets no cache trail.
            if (!p.cache.isEmpty())
                out.append(trail(Kind::folder, p.cache, &p));
        }
    }
    return out + outside(Places::Key::privacyOtherCaches, Kind::folder);
}

} // namespace BrowserProfiles
