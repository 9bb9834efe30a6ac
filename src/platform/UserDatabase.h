#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

// Who an account is, by its user id: the system's user database (getpwuid),
// or a file in the passwd format (name:password:uid:gid:gecos:home:shell),
// which tests give to stand for it.
namespace UserDatabase {

struct Account {
    QString name;
    QByteArray home; // as the database names it
};

// Looks an account up by its user id; nullopt when there is none.
using Lookup = std::function<std::optional<Account>(uid_t uid)>;

// The system's user database.
std::optional<Account> system(uid_t uid);
// The first entry of `uid` in the passwd-format file at `path`; nullopt when
// it has none or cannot be read. Blocking.
std::optional<Account> fromFile(const QString& path, uid_t uid);

} // namespace UserDatabase
