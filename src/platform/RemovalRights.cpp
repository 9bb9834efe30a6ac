/*
 * Judges whether the current user could unlink a path, from its folder's permission bits and the
 * owners of folder and entry. It also resolves paths through links with realpath(). currentUser()
 * returns a test user instead, when one is set, under a mutex. realFolder() remembers resolutions
 * per thread in a small hash. FolderPin, counted per thread, clears that hash when the first pin
 * starts and, while any pin lives, lets lookups answer without a stat.
 */
#include "platform/RemovalRights.h"

#include "platform/FileFacts.h"

#include <QHash>
#include <QMutex>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace RemovalRights {

namespace {
QMutex g_userMutex;
std::optional<User> g_testUser;

// realFolder()'s answers on this thread, and the FolderPins living on it.
struct Known {
    FileFacts::FileId id;
    QString real;
};
thread_local QHash<QString, Known> t_known;
thread_local int t_folderPins = 0;

// The folder above `path` and the last piece; nullopt for "/" or a relative path.
std::optional<std::pair<QString, QString>> splitLast(const QString& path)
{
    QString p = path;
    // Trailing slashes go first, so "/a/b/" splits like "/a/b" into "/a" and "b". "/a" gives "/"
    // and "a", while "/" and "a" give nullopt.
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || p.size() <= 1)
        return std::nullopt;
    return std::pair{slash == 0 ? QStringLiteral("/") : p.left(slash), p.mid(slash + 1)};
}
} // namespace

bool permits(const Facts& facts, const User& user)
{
    if (user.uid == 0)
        return true;
    // Exactly one class applies: an owner is judged by the owner bits alone, even when the group
    // or others bits would grant more. For example, a folder with mode 0755 owned by someone else,
    // with the user not in its group, needs o+wx and fails.
    mode_t need = S_IWOTH | S_IXOTH;
    if (user.uid == facts.folderOwner)
        need = S_IWUSR | S_IXUSR;
    else if (user.groups.contains(facts.folderGroup))
        need = S_IWGRP | S_IXGRP;
    if ((facts.folderMode & need) != need)
        return false;
    if (facts.folderMode & S_ISVTX)
        return user.uid == facts.entryOwner || user.uid == facts.folderOwner;
    return true;
}

User currentUser()
{
    {
        QMutexLocker lock(&g_userMutex);
        if (g_testUser)
            return *g_testUser;
    }
    User user;
    user.uid = ::geteuid();
    user.groups << ::getegid();
    // The second call can report fewer groups if the set changed between the calls, so the loop
    // runs to `got`; a call that fails returns -1 and adds none.
    const int n = ::getgroups(0, nullptr);
    if (n > 0) {
        QList<gid_t> more(n);
        const int got = ::getgroups(n, more.data());
        for (int i = 0; i < got; ++i)
            user.groups << more[i];
    }
    return user;
}

void setUserForTests(std::optional<User> user)
{
    QMutexLocker lock(&g_userMutex);
    g_testUser = std::move(user);
}

bool mayUnlink(const QString& path)
{
    const auto split = splitLast(path);
    if (!split)
        return false;
    struct stat entry {};
    struct stat folder {};
    // lstat judges a link at `path` as the entry itself, not its target, while the folder is
    // stat'ed through links.
    if (::lstat(FileFacts::encode(path).constData(), &entry) != 0
        || ::stat(FileFacts::encode(split->first).constData(), &folder) != 0)
        return false;
    return permits({folder.st_uid, folder.st_gid, folder.st_mode, entry.st_uid}, currentUser());
}

std::optional<QString> realPath(const QString& path)
{
    char* resolved = ::realpath(FileFacts::encode(path).constData(), nullptr);
    if (!resolved)
        return std::nullopt;
    const QString out = FileFacts::decode(resolved);
    std::free(resolved);
    return out;
}

FolderPin::FolderPin()
{
    // What an earlier pin of this thread kept is looked at again.
    if (t_folderPins++ == 0)
        t_known.clear();
}
FolderPin::~FolderPin() { --t_folderPins; }

std::optional<QString> realFolder(const QString& folder)
{
    // Each thread keeps its own answers: the threads of a batch ask at once.
    auto& known = t_known;
    // Under a pin a cached answer comes back with no stat at all, even if the folder changed
    // meanwhile.
    if (t_folderPins > 0) {
        if (const auto it = known.constFind(folder); it != known.cend())
            return it->real;
    }
    struct stat st {};
    if (::stat(FileFacts::encode(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    const FileFacts::FileId id{st.st_dev, st.st_ino};
    // Without a pin a cached answer stands only while the name still leads to the same device and
    // inode; at 16 entries the whole cache is dropped.
    if (const auto it = known.constFind(folder); it != known.cend() && it->id == id)
        return it->real;
    const std::optional<QString> real = realPath(folder);
    if (real) {
        if (known.size() >= 16)
            known.clear();
        known.insert(folder, {id, *real});
    }
    return real;
}

std::optional<QString> realLocation(const QString& path)
{
    const auto split = splitLast(path);
    if (!split)
        return std::nullopt;
    const std::optional<QString> resolved = realPath(split->first);
    if (!resolved)
        return std::nullopt;
    QString folder = *resolved;
    // realpath() of the root is "/", so a slash is added only when missing: "/x/y", with /x a link
    // to /data/x, gives "/data/x/y".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + split->second;
}

} // namespace RemovalRights
