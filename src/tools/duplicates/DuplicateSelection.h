#pragma once

#include "tools/duplicates/DuplicateRecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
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

// Which copies the user can remove (and so keep): a copy the removal would
// refuse is neither kept nor deleted; it stays where it is. Empty: every copy.
using Removable = std::function<bool(const DuplicateFile&)>;

// The kept copy, chosen among the removable copies: the copy whose id is
// `override` when the group has one; otherwise the first, replaced by each
// later copy that is strictly better by the rule (newest: a later date;
// oldest: an earlier date; a missing date counts as the distant past for
// newest and the distant future for oldest; shallowest: fewer path
// components). Nothing for a group without removable copies.
std::optional<DuplicateFile> keeper(const DuplicateGroup& group, KeepRule rule,
                                    const std::optional<QUuid>& override = std::nullopt,
                                    const Removable& removable = {});
// The position of the kept copy in group.files; -1 when there is none.
qsizetype keeperIndex(const DuplicateGroup& group, KeepRule rule, const std::optional<QUuid>& override = std::nullopt,
                      const Removable& removable = {});

// The group's other removable copies, in the group's order; empty without a keeper.
QList<DuplicateFile> filesToDelete(const DuplicateGroup& group, KeepRule rule,
                                   const std::optional<QUuid>& override = std::nullopt,
                                   const Removable& removable = {});

} // namespace DuplicateSelection
