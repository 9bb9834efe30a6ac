#pragma once

#include "tools/duplicates/DuplicateRecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// Which copy of a duplicate group is kept: by the keep rule chosen for all
// groups, unless the user named a copy of that group to keep instead (the
// override). Pure functions; any thread.
namespace DuplicateSelection {

// In the order of the Keep menu.
enum class KeepRule { newest, oldest, shallowest };

// "Newest copy", "Oldest copy", "Shallowest path".
QString text(KeepRule rule);
// The rule whose text is exactly `text` (case-sensitive); nothing otherwise.
std::optional<KeepRule> fromText(const QString& text);
// Every rule, in menu order.
const QList<KeepRule>& allRules();

// The number of components of an absolute path as the system splits it, the
// root folder counting as the first: "/Users/a/x.mov" has four.
int pathDepth(const QString& path);

// The kept copy: the copy whose id is `override` when the group has one;
// otherwise the first copy, replaced by each later copy that is strictly
// better by the rule (newest: a later date; oldest: an earlier date; a missing
// date counts as the distant past for newest and the distant future for
// oldest; shallowest: fewer path components). Nothing for a group without copies.
std::optional<DuplicateFile> keeper(const DuplicateGroup& group, KeepRule rule,
                                    const std::optional<QUuid>& override = std::nullopt);
// The position of the kept copy in group.files; -1 without copies.
qsizetype keeperIndex(const DuplicateGroup& group, KeepRule rule, const std::optional<QUuid>& override = std::nullopt);

// The group's other copies, in the group's order; empty without a keeper.
QList<DuplicateFile> filesToDelete(const DuplicateGroup& group, KeepRule rule,
                                   const std::optional<QUuid>& override = std::nullopt);

} // namespace DuplicateSelection
