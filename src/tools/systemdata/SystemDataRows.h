#pragma once

#include "tools/systemdata/SystemDataModel.h"
#include "ui/components/TwoLevelModel.h"

#include <QHash>
#include <QList>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <QUuid>

#include <vector>

// The rows of the System Data result list: one group row per subcategory that
// has findings, largest group first, each followed by its findings (largest
// first, equal sizes in the result's order) while it is open. The rows keep
// the pane's view state over a result: the selection (finding ids), the open
// groups (by display name, so a group that leaves and comes back keeps its
// state) and the highlighted group. They are rebuilt when a new result comes;
// findings that leave (a removal) take only their own rows with them, and a
// selection or highlight change touches only the rows concerned. Per-group
// selection sums keep the footer's figures O(groups).
//
// Protected findings are never selected: toggles pass them over, and they
// count nowhere. Ids of findings no longer in the result may stay in the
// selection; they count nowhere either.
//
// Main thread only.
class SystemDataRows : public TwoLevelModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The System Data pane model owns its rows")

public:
    enum Role {
        NameRole = FirstCustomRole, // group: display name; item: the finding's name
        SymbolRole,                 // group
        SymbolColorRole,            // group
        CountTextRole,              // group: "3 items"
        ExplanationRole,            // group
        TagTextRole,                // group: the safety summary
        TagColorRole,               // group
        ShareTextRole,              // group: "12%"
        BytesRole,                  // both
        SelectionRole,              // group: a SelectionState
        HasBoxRole,                 // both: the row offers a selection box
        BoxHelpRole,                // group: the box's tooltip
        HighlightedRole,            // group
        SelectedRole,               // item
        PathRole,                   // item: the path itself, for reveal
        DisplayPathRole,            // item: the path with the home folder as "~"
        ExistsRole,                 // item: something is at the path now (lstat)
        TitleRole,                  // group: the name shown (the platform's words)
    };
    Q_ENUM(Role)

    explicit SystemDataRows(QObject* parent = nullptr);

    // Which groups are open after new findings.
    enum class Opening {
        Keep,    // those open before, by name
        Largest, // only the largest group (none open when there are no findings)
    };
    // New findings: the groups are rebuilt and opened as `opening` says.
    void setItems(const QList<SystemDataItem>& items, Opening opening = Opening::Keep);
    // The findings `removed` leave the groups and the selection. Only their
    // rows go (neighbouring rows together; an open group that would take
    // hundreds of separate removals has its rows replaced instead, in one
    // removal and one insertion); a group left empty goes, and a
    // group whose size now ranks it elsewhere moves there. The rows, open
    // groups, highlight and selection end as setItems() over the findings
    // that stay would leave them.
    void removeItems(const QList<SystemDataItem>& removed);

    // --- groups and open groups ----------------------------------------------------
    const QList<SystemDataGroup>& groups() const { return m_groups; }
    // The group index of a display name; -1 when it has no group.
    Q_INVOKABLE int groupIndex(const QString& name) const;
    const QSet<QString>& expandedNames() const { return m_expanded; }
    // Opens or closes the group (remembered by name).
    Q_INVOKABLE void toggleOpen(int group);
    // Opens the named group; never closes one. Remembered even while the
    // group has no findings.
    void open(const QString& name);
    // Replaces the set of open groups.
    void setExpandedNames(const QSet<QString>& names);

    // --- highlight -------------------------------------------------------------------
    QString highlighted() const { return m_highlighted; }
    void setHighlighted(const QString& name);

    // --- selection ---------------------------------------------------------------------
    const QSet<QUuid>& selection() const { return m_selected; }
    // The group's box: all or none of its selectable findings selected, or some.
    int selectionState(int group) const;
    // A click on the group's box: selects every selectable finding of a group
    // that is not wholly selected, else deselects them all.
    Q_INVOKABLE void toggleGroup(int group);
    // A click on a finding's box; nothing for a protected finding.
    Q_INVOKABLE void toggleItem(int group, int detail);
    // Empties the selection.
    void clearSelection();
    // Number and bytes of the selected removable findings of the result.
    qint64 selectedCount() const;
    qint64 selectedBytes() const;
    // The selected removable findings in `items` order (the removal's list).
    QList<SystemDataItem> selectedItems(const QList<SystemDataItem>& items) const;

    qint64 totalBytes() const { return m_total; }

signals:
    void selectionChanged();
    void highlightedChanged();
    void expandedChanged();

protected:
    int groupCount() const override { return int(m_groups.size()); }
    int detailCount(int group) const override;
    QVariant groupData(int group, int role) const override;
    QVariant detailData(int group, int detail, int role) const override;
    QHash<int, QByteArray> customRoleNames() const override;

private:
    struct Sums {
        qint64 selectable = 0;
        qint64 selected = 0;
        qint64 selectedBytes = 0;
        qint64 review = 0;    // findings marked for review
        qint64 shownOnly = 0; // protected findings
        int tag = 0;          // SystemDataRules::Tag, the group's safety summary
    };
    // While removeItems() takes findings out of `group`, its details are
    // items[0, kept) followed by items[kept + gap, end): those kept so far
    // moved to the front, those not yet looked at still in place. Each run of
    // removed findings leaves in its own row removal, so the rows stay right
    // between runs without moving the rest of the list each time. (With
    // gap == items.size() the group shows no details: its rows are being
    // replaced.)
    struct Compaction {
        int group = -1;
        qsizetype kept = 0;
        qsizetype gap = 0;
    };
    void recount();
    void retag(Sums& sums, qsizetype count) const;
    // Takes the findings whose id is in `ids` out of group `group`.
    void compact(int group, const QSet<QUuid>& ids);
    // Takes out the groups left empty; returns the first index that changed
    // (groupCount() when none did).
    int dropEmptyGroups();
    // Moves the groups to their order: largest first, equal sizes in
    // subcategory order (as orderedGroups()).
    void reorder();
    void reindex();
    const SystemDataItem& itemAt(int group, int detail) const;
    bool validGroup(int group) const { return group >= 0 && group < int(m_groups.size()); }

    QList<SystemDataGroup> m_groups;
    std::vector<Sums> m_sums;
    Compaction m_compaction;
    QHash<QString, int> m_index; // display name -> group
    qint64 m_total = 0;
    QSet<QUuid> m_selected;
    QSet<QString> m_expanded;
    QString m_highlighted;
};
