#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <sys/types.h>

// Whether the current user may remove an entry, and where an entry really
// lies when the folders above it pass through links. Reads the file system
// (lstat/stat/realpath); safe from any thread.
namespace RemovalRights {

struct User {
    uid_t uid = 0;
    QList<gid_t> groups; // the effective group and the supplementary ones
};

// Owner, group and mode of a folder, and the owner of an entry in it.
struct Facts {
    uid_t folderOwner = 0;
    gid_t folderGroup = 0;
    mode_t folderMode = 0;
    uid_t entryOwner = 0;
};

// The rule: root may unlink anything; any other user needs write and search
// permission on the folder (by owner, group or others, as the mode grants
// them), and in a sticky folder (/tmp, /var/crash) must own the entry or the
// folder.
bool permits(const Facts& facts, const User& user);

// The user the rules are applied to: the process's effective user, unless a
// test set another one.
User currentUser();
void setUserForTests(std::optional<User> user);

// True when `path` exists and currentUser() may unlink it from its folder.
// Only the entry itself is judged, not what a folder holds.
bool mayUnlink(const QString& path);

// `path` resolved through every link on the way, itself included; nullopt
// when it cannot be resolved.
std::optional<QString> realPath(const QString& path);
// realPath() of a folder asked for again and again (a home folder, the home
// trash): resolved anew only when the folder its name leads to is another
// one (a single stat otherwise), and, while a FolderPin lives on the calling
// thread, answered from that thread's first resolution; nullopt when it is
// no folder or cannot be resolved.
std::optional<QString> realFolder(const QString& folder);
// For work that asks per file (a batch of removals): realFolder() on this
// thread answers from its first resolution of each folder while one lives.
class FolderPin {
public:
    FolderPin();
    ~FolderPin();
    FolderPin(const FolderPin&) = delete;
    FolderPin& operator=(const FolderPin&) = delete;
};
// `path` with the folders above it resolved through links (its last piece is
// kept as it is, a link there not followed); nullopt when they cannot be
// resolved.
std::optional<QString> realLocation(const QString& path);

} // namespace RemovalRights
