#pragma once

#include "tools/duplicates/DuplicateRecords.h"
#include "tools/duplicates/DuplicateSelection.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <vector>

// The groups of the last scan with the user's choices: the keep rule, the
// copy kept instead in some groups (overrides) and the copies left out of the
// removal (deselected); and the copies the removal would refuse (locked, each
// with its reason), which are neither kept nor deleted nor counted: the kept
// copy is always one the user could remove, and what a group frees is what
// the removal can take. What each group keeps and deletes, and the totals,
// are kept up to date as the choices change, per group, so that a click costs
// the group it touches and not the whole list. Plain logic; one thread.
class DuplicateFindings {
public:
    using KeepRule = DuplicateSelection::KeepRule;
    enum class Selection { none, partial, all };

    // What follows from the choices for one group.
    struct GroupState {
        qsizetype keeper = -1;        // position of the kept copy in files; -1 without removable copies
        int toDelete = 0;             // removable copies other than the kept one
        int locked = 0;               // copies the removal would refuse
        int selected = 0;             // of those, the ones not deselected
        qint64 reclaimable = 0;       // bytes of the copies to delete, deselection aside
        qint64 selectedBytes = 0;     // bytes of the selected ones
        Selection selection = Selection::none;
    };

    // New groups with the copies the removal would refuse (copy id -> why);
    // drops every override and deselection. The rule stays.
    void setGroups(QList<DuplicateGroup> groups, QHash<QUuid, QString> locks = {});
    const QList<DuplicateGroup>& groups() const { return m_groups; }
    int groupCount() const { return int(m_groups.size()); }
    const DuplicateGroup& group(int g) const { return m_groups.at(g); }
    const GroupState& state(int g) const { return m_states[size_t(g)]; }
    // Positions in the group's files in the order the list shows them: the
    // kept copy, then the others by path. Worked out when first asked for
    // (only groups that are shown need it).
    const std::vector<int>& shownOrder(int g) const;

    KeepRule rule() const { return m_rule; }
    // Changes the rule and drops every override; deselections stay.
    void setRule(KeepRule rule);
    // Keeps the copy at `file` (a position in the group's files) instead; false
    // when it already is the kept copy or is locked (nothing changes).
    // Deselections stay.
    bool keepThisCopy(int g, qsizetype file);
    // All copies to delete of the group are included when the group is
    // partly or not at all selected, else all are left out.
    void toggleGroupSelection(int g);
    // Leaves these copies out of the removal.
    void deselect(const QSet<QUuid>& copyIds);

    bool isDeselected(const QUuid& copy) const { return m_deselected.contains(copy); }
    std::optional<QUuid> overrideOf(int g) const;

    // Why the removal would refuse a copy; empty for a copy it can take.
    QString reasonOf(const QUuid& copy) const { return m_locks.value(copy); }
    bool isLocked(const QUuid& copy) const { return m_locks.contains(copy); }
    // Locks these copies too (the removal refused them), each with its reason.
    void lock(const QHash<QUuid, QString>& reasons);
    qint64 lockedCount() const { return m_lockedCount; }

    // Removes these copies from their groups. The groups left keep their ids
    // and the user's choices: the copies left keep their deselection, and a
    // group keeps the copy chosen to keep while that copy is still in it. A
    // group left with fewer than two copies is dropped. True when the groups
    // changed (a group held one of the copies).
    bool removeCopies(const QSet<QUuid>& copyIds);
    // True when a group holds one of these copies.
    bool holdsAny(const QSet<QUuid>& copyIds) const;

    // Totals over all groups; locked copies count in none of them.
    qint64 reclaimableBytes() const { return m_reclaimable; }
    // The copies a removal could take (deselection aside): every removable
    // copy but the kept one of its group.
    qint64 extraCopyCount() const { return m_extraCopies; }
    qint64 selectedBytes() const { return m_selectedBytes; }
    qint64 selectedCount() const { return m_selectedCount; }

    // The copies a removal takes now, group by group in the group's order,
    // each with the copy its group keeps.
    struct Removal {
        DuplicateFile copy;
        DuplicateFile keeper;
    };
    QList<Removal> filesToDelete() const;

private:
    void recompute(int g);
    void recomputeAll();
    void add(const GroupState& s, int sign);

    QList<DuplicateGroup> m_groups;
    std::vector<GroupState> m_states;
    mutable std::vector<std::vector<int>> m_shownOrder; // empty: not worked out yet
    KeepRule m_rule = KeepRule::newest;
    QHash<QUuid, QUuid> m_overrides; // group id -> kept copy id
    QSet<QUuid> m_deselected;
    QHash<QUuid, QString> m_locks; // copy id -> why the removal would refuse it
    qint64 m_reclaimable = 0;
    qint64 m_extraCopies = 0;
    qint64 m_selectedBytes = 0;
    qint64 m_selectedCount = 0;
    qint64 m_lockedCount = 0;
};
