/*
 * Keeps the per-group results (GroupState) and the running totals in step with the groups, keep
 * overrides, deselections and locks. Every mutator changes these choices and then calls recompute
 * for one group or recomputeAll. recompute subtracts the group's old state from the totals,
 * rebuilds the state with DuplicateSelection::keeperIndex (locked copies excluded), adds it back,
 * and clears the group's cached shown order. shownOrder rebuilds that order on demand. m_states
 * and m_shownOrder must match m_groups in length, which recomputeAll restores after any change to
 * the list.
 */
#include "tools/duplicates/DuplicateFindings.h"

#include <algorithm>

void DuplicateFindings::setGroups(QList<DuplicateGroup> groups, QHash<QUuid, QString> locks)
{
    m_groups = std::move(groups);
    // Overrides and deselections are cleared with the new list; the rule is kept.
    m_overrides.clear();
    m_deselected.clear();
    m_locks = std::move(locks);
    recomputeAll();
}

void DuplicateFindings::setRule(KeepRule rule)
{
    m_rule = rule;
    // With no overrides, the new rule alone picks every group's keeper.
    m_overrides.clear();
    recomputeAll();
}

std::optional<QUuid> DuplicateFindings::overrideOf(int g) const
{
    // g must be in range; at() is used without a check here.
    const auto found = m_overrides.constFind(m_groups.at(g).id);
    if (found == m_overrides.cend())
        return std::nullopt;
    return *found;
}

bool DuplicateFindings::keepThisCopy(int g, qsizetype file)
{
    // Out-of-range indices return false before any state is touched.
    if (g < 0 || g >= groupCount() || file < 0 || file >= m_groups.at(g).files.size())
        return false;
    if (m_states[size_t(g)].keeper == file || isLocked(m_groups.at(g).files.at(file).id))
        return false;
    // insert replaces any earlier override for this group, so only the latest choice counts.
    m_overrides.insert(m_groups.at(g).id, m_groups.at(g).files.at(file).id);
    recompute(g);
    return true;
}

void DuplicateFindings::toggleGroupSelection(int g)
{
    if (g < 0 || g >= groupCount())
        return;
    const GroupState& s = m_states[size_t(g)];
    // Selection none or partial includes every copy; all excludes every copy. With three copies to
    // delete and one deselected, the state is partial, so the click includes all three.
    const bool include = s.selection != Selection::all;
    const DuplicateGroup& group = m_groups.at(g);
    for (qsizetype i = 0; i < group.files.size(); ++i) {
        // The keeper and locked copies are skipped, so a toggle never adds them to m_deselected.
        if (i == s.keeper || isLocked(group.files.at(i).id))
            continue;
        if (include)
            m_deselected.remove(group.files.at(i).id);
        else
            m_deselected.insert(group.files.at(i).id);
    }
    recompute(g);
}

void DuplicateFindings::deselect(const QSet<QUuid>& copyIds)
{
    // Ids may belong to several groups, so every group is recomputed.
    m_deselected.unite(copyIds);
    recomputeAll();
}

void DuplicateFindings::lock(const QHash<QUuid, QString>& reasons)
{
    // Returning early on an empty map avoids a full recompute.
    if (reasons.isEmpty())
        return;
    for (auto it = reasons.cbegin(); it != reasons.cend(); ++it) {
        m_locks.insert(it.key(), it.value());
        // A locked copy is neither kept nor deleted, so its deselection is dropped.
        m_deselected.remove(it.key());
    }
    recomputeAll();
}

bool DuplicateFindings::removeCopies(const QSet<QUuid>& copyIds)
{
    // When no group holds any of the ids, nothing changes and false is returned.
    if (!holdsAny(copyIds))
        return false;
    QList<DuplicateGroup> kept;
    kept.reserve(m_groups.size());
    for (const DuplicateGroup& group : std::as_const(m_groups)) {
        QList<DuplicateFile> left;
        for (const DuplicateFile& file : group.files) {
            if (!copyIds.contains(file.id))
                left.append(file);
        }
        // The copy chosen to keep stays chosen while it is still there.
        const QUuid chosen = m_overrides.take(group.id); // null: none chosen
        // A group left with one copy or none is dropped, and its override has already been taken
        // out above. Three copies with two removed leaves one, so the group goes.
        if (left.size() < 2)
            continue;
        if (!chosen.isNull()
            && std::any_of(left.cbegin(), left.cend(), [&](const DuplicateFile& f) { return f.id == chosen; }))
            m_overrides.insert(group.id, chosen);
        // The surviving group keeps its id and hash, so its override key still matches.
        kept.append(DuplicateGroup{group.id, group.hash, std::move(left)});
    }
    // Removed ids are purged from the deselections and the locks so neither set keeps stale
    // entries.
    for (const QUuid& id : copyIds) {
        m_deselected.remove(id);
        m_locks.remove(id);
    }
    m_groups = std::move(kept);
    // Dropped groups shift later indices, so every state and cache is rebuilt.
    recomputeAll();
    return true;
}

bool DuplicateFindings::holdsAny(const QSet<QUuid>& copyIds) const
{
    if (copyIds.isEmpty())
        return false;
    for (const DuplicateGroup& group : m_groups) {
        for (const DuplicateFile& file : group.files) {
            if (copyIds.contains(file.id))
                return true;
        }
    }
    return false;
}

QList<DuplicateFindings::Removal> DuplicateFindings::filesToDelete() const
{
    QList<Removal> out;
    // m_selectedCount counts the same copies the loop below collects, so the reserve is exact.
    out.reserve(m_selectedCount);
    for (int g = 0; g < groupCount(); ++g) {
        const GroupState& s = m_states[size_t(g)];
        if (s.selected == 0)
            continue;
        const DuplicateGroup& group = m_groups.at(g);
        for (qsizetype i = 0; i < group.files.size(); ++i) {
            const QUuid& id = group.files.at(i).id;
            // This mirrors recompute's selected count: not the keeper, not deselected, not locked.
            if (i != s.keeper && !m_deselected.contains(id) && !isLocked(id))
                out.append(Removal{group.files.at(i), group.files.at(s.keeper)});
        }
    }
    return out;
}

void DuplicateFindings::add(const GroupState& s, int sign)
{
    // A sign of -1 takes a group's old contribution out of the totals; +1 puts the new one in.
    m_reclaimable += sign * s.reclaimable;
    m_selectedBytes += sign * s.selectedBytes;
    m_selectedCount += sign * s.selected;
    m_extraCopies += sign * s.toDelete;
    m_lockedCount += sign * s.locked;
}

void DuplicateFindings::recompute(int g)
{
    GroupState& s = m_states[size_t(g)];
    // The old state is subtracted first so the totals stay sums over all groups. After
    // recomputeAll's reset, this subtracts zeros.
    add(s, -1);
    const DuplicateGroup& group = m_groups.at(g);
    GroupState next;
    // The predicate passed to keeperIndex rules out locked copies, so a locked copy is never the
    // keeper.
    next.keeper = DuplicateSelection::keeperIndex(group, m_rule, overrideOf(g),
                                                  [this](const DuplicateFile& file) { return !isLocked(file.id); });
    for (qsizetype i = 0; i < group.files.size(); ++i) {
        const DuplicateFile& file = group.files.at(i);
        // Locked copies are counted before the keeper check and never reach toDelete or the byte
        // totals.
        if (isLocked(file.id)) {
            ++next.locked;
            continue;
        }
        if (i == next.keeper)
            continue;
        ++next.toDelete;
        next.reclaimable += file.size;
        if (!m_deselected.contains(file.id)) {
            ++next.selected;
            next.selectedBytes += file.size;
        }
    }
    // For example, toDelete 3 and selected 3 gives all, selected 1 gives partial, and selected 0
    // or toDelete 0 gives none.
    if (next.toDelete == 0 || next.selected == 0)
        next.selection = Selection::none;
    else
        next.selection = next.selected == next.toDelete ? Selection::all : Selection::partial;
    s = next;
    add(s, +1);
    // The keeper may have moved, so the cached order is invalidated.
    m_shownOrder[size_t(g)].clear();
}

const std::vector<int>& DuplicateFindings::shownOrder(int g) const
{
    std::vector<int>& order = m_shownOrder[size_t(g)];
    const DuplicateGroup& group = m_groups.at(g);
    // An empty vector means not yet computed. A group without files returns its empty order every
    // time.
    if (!order.empty() || group.files.isEmpty())
        return order;
    const qsizetype keeper = m_states[size_t(g)].keeper;
    order.reserve(size_t(group.files.size()));
    for (qsizetype i = 0; i < group.files.size(); ++i) {
        if (i != keeper)
            order.push_back(int(i));
    }
    // stable_sort orders by url, and copies with equal urls keep their order in files.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return group.files.at(a).url < group.files.at(b).url; });
    // The keeper goes first only when there is one; with keeper -1 the list is just the sorted
    // copies.
    if (keeper >= 0)
        order.insert(order.begin(), int(keeper));
    return order;
}

void DuplicateFindings::recomputeAll()
{
    // The states and caches are resized to the new group count and reset to defaults, and the
    // totals are zeroed, before each group is recomputed.
    m_states.assign(size_t(m_groups.size()), GroupState{});
    m_shownOrder.assign(size_t(m_groups.size()), {});
    m_reclaimable = m_selectedBytes = m_selectedCount = 0;
    m_extraCopies = m_lockedCount = 0;
    for (int g = 0; g < groupCount(); ++g)
        recompute(g);
}
