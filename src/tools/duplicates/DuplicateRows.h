#pragma once

#include "tools/duplicates/DuplicateFindings.h"
#include "ui/components/TwoLevelModel.h"

#include <QtQml/qqmlregistration.h>

// The duplicate finder's list: one row per group, followed by its copies (the
// kept copy first, the others by path) while the group is expanded. It owns
// the findings and turns every change of them into the smallest change of
// rows: a click on a group or a copy updates that group's rows, a new keep
// rule updates the rows in place, new groups reset the list (all collapsed).
// Main thread only.
class DuplicateRows : public TwoLevelModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by DuplicateFinderModel")

public:
    enum Roles {
        // group rows
        TitleRole = FirstCustomRole,
        SelectionRole,  // SelectionState
        CopyCountRole,
        EachBytesRole,
        ReclaimableRole,
        SelectableRole, // the group has copies to delete (its box can tick them)
        // copy rows
        NameRole,
        PathRole,
        IsKeeperRole,
        DateTextRole,
        BytesRole,
        TagHelpRole,
        ReasonRole,     // why the removal would refuse the copy; empty for one it can take
        LockedRole,     // the removal would refuse the copy: neither kept nor deleted
        DeletesRole,    // the next removal takes the copy: not the kept one, not left out, not locked
    };

    explicit DuplicateRows(QObject* parent = nullptr);

    const DuplicateFindings& findings() const { return m_findings; }

    // New groups (all collapsed), with the copies the removal would refuse.
    void setGroups(QList<DuplicateGroup> groups, QHash<QUuid, QString> locks = {});
    void setRule(DuplicateSelection::KeepRule rule);
    // Keeps the copy shown at `detail` of `group` (0: the kept copy) instead.
    // The kept copy is shown first, so the copy moves there: the answer is
    // the list row it is shown at now (where a current row follows it; its
    // own row when it already was the kept copy), -1 while its group is
    // collapsed or for an index out of range.
    Q_INVOKABLE int keepThisCopy(int group, int detail);
    // Includes every copy to delete of the group, or none when all were.
    Q_INVOKABLE void toggleGroupSelection(int group);
    void deselect(const QSet<QUuid>& copyIds);
    // Locks copies the removal refused, each with its reason.
    void lock(const QHash<QUuid, QString>& reasons);
    // Removes copies, keeping the choices; see DuplicateFindings::removeCopies.
    // Resets the list (all collapsed) when the groups changed.
    bool removeCopies(const QSet<QUuid>& copyIds);

    // The copy shown at `detail` of `group`; nullptr when out of range.
    const DuplicateFile* copyAt(int group, int detail) const;

signals:
    // The totals or a group's selection changed.
    void findingsChanged();

protected:
    int groupCount() const override { return m_findings.groupCount(); }
    int detailCount(int group) const override;
    QVariant groupData(int group, int role) const override;
    QVariant detailData(int group, int detail, int role) const override;
    QHash<int, QByteArray> customRoleNames() const override;

private:
    void allRowsChanged();

    DuplicateFindings m_findings;
};
