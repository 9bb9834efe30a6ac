#pragma once

#include "platform/FileFacts.h"
#include "platform/RemovalRights.h"

#include <QString>

#include <unistd.h>

// Tests run as root, whom the system lets remove anything. While one of these
// lives, the removal rules (RemovalRights) are applied to an ordinary account
// instead, which owns only what own() hands it: a file left to root is then
// another account's, a folder of its own without write permission read-only.
// Handing files over needs root: available() is false elsewhere (the test
// skips then).
class ActingUser {
public:
    static constexpr uid_t uid = 4242;
    static constexpr gid_t gid = 4242;

    ActingUser() { RemovalRights::setUserForTests(RemovalRights::User{uid, {gid}}); }
    ~ActingUser() { RemovalRights::setUserForTests(std::nullopt); }
    ActingUser(const ActingUser&) = delete;
    ActingUser& operator=(const ActingUser&) = delete;

    static bool available() { return ::geteuid() == 0; }

    // Hands `path` (not followed when a link) to the user; false on failure.
    static bool own(const QString& path) { return giveTo(path, uid, gid); }
    // Hands `path` and every folder above it up to `top` (both included) to the user.
    static bool ownDown(const QString& top, const QString& path)
    {
        for (QString at = path;; at = at.section(QLatin1Char('/'), 0, -2)) {
            if (!own(at))
                return false;
            if (at == top || !at.startsWith(top + QLatin1Char('/')))
                return at == top;
        }
    }
    // Hands `path` to another account (root's by default).
    static bool giveAway(const QString& path, uid_t owner = 0) { return giveTo(path, owner, owner); }

private:
    static bool giveTo(const QString& path, uid_t owner, gid_t group)
    {
        return ::lchown(FileFacts::encode(path).constData(), owner, group) == 0;
    }
};
