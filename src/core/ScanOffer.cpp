/*
 * Decides whether a scan finding is offered. offers() standardizes the path and rejects mount
 * points; on the removable-only table it also needs the junk guard to pass at the path and at its
 * resolved real location, and unlink rights. holdsMount() asks the mount table whether something
 * is mounted below a finding.
 */
#include "core/ScanOffer.h"

#include "core/DeletionGuard.h"
#include "platform/Beneath.h"
#include "platform/FileOps.h"
#include "platform/Mounts.h"
#include "platform/Places.h"
#include "platform/RemovalRights.h"

#include <cerrno>

namespace ScanOffer {

bool onlyRemovable() { return Places::selected() == Places::Table::Linux; }

bool admitsRealLocation(const QString& real, const QString& realHome)
{
    const QString home = DeletionGuard::standardize(realHome);
    const auto refusal = DeletionGuard::judge(real, DeletionGuard::Scope::makeJunk(), home);
    if (!refusal)
        return true;
    const QString path = DeletionGuard::standardize(real);
    // A refusal still admits a location that lies outside the home. With home "/home/u", the real
    // path "/home/u2/x" passes because the test uses "/home/u/" with the slash, not a bare prefix.
    // A refusal under any rule other than outside never admits.
    return refusal->rule == DeletionGuard::Rule::outside && path != home && !path.startsWith(home + QLatin1Char('/'));
}

namespace {

// A finding reached through a linked folder is judged where it really lies too.
bool realLocationAdmitted(const QString& path, const QString& home)
{
    const std::optional<QString> real = RemovalRights::realLocation(path);
    if (!real)
        return false;
    // No real location means the finding is not offered. When the real location equals the path,
    // no link lay on the way and the guard has already judged it. Otherwise home is resolved too,
    // keeping it as given if that fails.
    return *real == path || admitsRealLocation(*real, RemovalRights::realPath(home).value_or(home));
}

} // namespace

bool offers(const QString& rawPath)
{
    const QString path = DeletionGuard::standardize(rawPath);
    // A mount point is neither measured from above nor removed: never offered.
    if (Mounts::isMountPoint(path))
        return false;
    if (!onlyRemovable())
        return true;
    const QString home = Places::home();
    return !DeletionGuard::refusalReason(path, DeletionGuard::Scope::makeJunk(), home)
           && realLocationAdmitted(path, home) && RemovalRights::mayUnlink(path);
}

bool holdsMount(const QString& path)
{
    const auto where = Beneath::locate(path);
    int error = 0;
    // A finding that cannot be located gives false. Only a refusal whose error is EXDEV counts as
    // holding a mount; any other error gives false.
    return where && !FileOps::takesNoMount(where->parent.get(), where->name, &error) && error == EXDEV;
}

} // namespace ScanOffer
