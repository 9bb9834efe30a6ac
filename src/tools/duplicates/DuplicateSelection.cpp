/*
 * Chooses which copy of a duplicate group to keep and which copies to delete, from a keep rule, an
 * optional user-named copy and an optional filter of removable copies. The rule texts and
 * allRules() hold the menu's labels and order, and fromText maps a label back by trying each
 * rule's text. keeperIndex is the core: keeper and filesToDelete both go through it, so the kept
 * copy and the delete list always agree.
 */
#include "tools/duplicates/DuplicateSelection.h"

namespace DuplicateSelection {

QString text(KeepRule rule)
{
    // Each case returns, so shallowest falls through to the return below; this keeps every path of
    // the function ending in a return.
    switch (rule) {
    case KeepRule::newest:
        return QStringLiteral("Newest copy");
    case KeepRule::oldest:
        return QStringLiteral("Oldest copy");
    case KeepRule::shallowest:
        break;
    }
    return QStringLiteral("Shallowest path");
}

std::optional<KeepRule> fromText(const QString& value)
{
    // The lookup goes through text(), so a label changed there is matched here with no second
    // table to update.
    for (KeepRule rule : allRules()) {
        if (text(rule) == value)
            return rule;
    }
    return std::nullopt;
}

const QList<KeepRule>& allRules()
{
    static const QList<KeepRule> rules = {KeepRule::newest, KeepRule::oldest, KeepRule::shallowest};
    return rules;
}

int pathDepth(const QString& path)
{
    // The root counts as one component and empty pieces count as none, so doubled or trailing
    // slashes add nothing: "a//b/" gives 0 + 2 = 2, and "/" gives 1.
    int depth = path.startsWith(QLatin1Char('/')) ? 1 : 0;
    for (const QStringView piece : QStringView(path).split(QLatin1Char('/'))) {
        if (!piece.isEmpty())
            ++depth;
    }
    return depth;
}

namespace {

bool isBetter(const DuplicateFile& candidate, const DuplicateFile& current, KeepRule rule)
{
    switch (rule) {
    case KeepRule::newest:
        // A missing date is the distant past: it never wins, and loses to any date.
        return candidate.modifiedDate && (!current.modifiedDate || *candidate.modifiedDate > *current.modifiedDate);
    case KeepRule::oldest:
        // A missing date is the distant future.
        return candidate.modifiedDate && (!current.modifiedDate || *candidate.modifiedDate < *current.modifiedDate);
    case KeepRule::shallowest:
        break;
    }
    // The comparison is strict, so on equal depth the earlier copy stays the best.
    return pathDepth(candidate.url) < pathDepth(current.url);
}

} // namespace

qsizetype keeperIndex(const DuplicateGroup& group, KeepRule rule, const std::optional<QUuid>& override,
                      const Removable& removable)
{
    const auto eligible = [&](qsizetype i) { return !removable || removable(group.files.at(i)); };
    // An override whose id is not in the group, or whose copy is not removable, is passed over,
    // and the rule decides instead.
    if (override) {
        for (qsizetype i = 0; i < group.files.size(); ++i) {
            if (group.files.at(i).id == *override && eligible(i))
                return i;
        }
    }
    qsizetype best = -1;
    for (qsizetype i = 0; i < group.files.size(); ++i) {
        // Only a strictly better copy replaces the best, so among equals the first removable copy
        // in group order is kept.
        if (eligible(i) && (best < 0 || isBetter(group.files.at(i), group.files.at(best), rule)))
            best = i;
    }
    return best;
}

std::optional<DuplicateFile> keeper(const DuplicateGroup& group, KeepRule rule, const std::optional<QUuid>& override,
                                    const Removable& removable)
{
    const qsizetype at = keeperIndex(group, rule, override, removable);
    if (at < 0)
        return std::nullopt;
    return group.files.at(at);
}

QList<DuplicateFile> filesToDelete(const DuplicateGroup& group, KeepRule rule, const std::optional<QUuid>& override,
                                   const Removable& removable)
{
    QList<DuplicateFile> out;
    const std::optional<DuplicateFile> kept = keeper(group, rule, override, removable);
    if (!kept)
        return out;
    for (const DuplicateFile& file : group.files) {
        // Copies the filter refuses are neither kept nor listed, so they stay where they are.
        if (file.id != kept->id && (!removable || removable(file)))
            out.append(file);
    }
    return out;
}

} // namespace DuplicateSelection
