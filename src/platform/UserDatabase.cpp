/*
 * Builds Accounts from passwd entries, looked up by uid in the system's database or in the first
 * matching entry of a passwd-format file; an entry lacking a name or home gives nullopt.
 */
#include "platform/UserDatabase.h"

#include "platform/FileFacts.h"

#include <cstdio>
#include <memory>
#include <pwd.h>

namespace UserDatabase {

namespace {

std::optional<Account> accountOf(const passwd* entry)
{
    if (!entry || !entry->pw_name || !entry->pw_dir)
        return std::nullopt;
    return Account{FileFacts::decode(entry->pw_name), QByteArray(entry->pw_dir)};
}

} // namespace

std::optional<Account> system(uid_t uid) { return accountOf(::getpwuid(uid)); }

std::optional<Account> fromFile(const QString& path, uid_t uid)
{
    // The deleter closes the file on every return, and "e" asks for close-on-exec.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(FileFacts::encode(path).constData(), "re"),
                                                     &std::fclose);
    if (!file)
        return std::nullopt;
    while (const passwd* entry = ::fgetpwent(file.get())) {
        if (entry->pw_uid == uid)
            return accountOf(entry);
    }
    return std::nullopt;
}

} // namespace UserDatabase
