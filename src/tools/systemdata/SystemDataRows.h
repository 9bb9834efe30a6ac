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
// state) and the highlighted group. They are rebuilt only when the result
// changes; a selection or highlight change touches only the rows concerned,
// and per-group selection sums keep the footer's figures O(groups).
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
    };
    Q_ENUM(Role)

    explicit SystemDataRows(QObject* parent = nullptr);

    // New findings: the groups are rebuilt, the open groups re-opened by name.
    void setItems(const QList<SystemDataItem>& items);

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
    // Takes `ids` out of the selection.
    void deselect(const QSet<QUuid>& ids);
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
    int detailCount(int group) const override { return int(m_groups[group].items.size()); }
    QVariant groupData(int group, int role) const override;
    QVariant detailData(int group, int detail, int role) const override;
    QHash<int, QByteArray> customRoleNames() const override;

private:
    struct Sums {
        qint64 selectable = 0;
        qint64 selected = 0;
        qint64 selectedBytes = 0;
        int tag = 0; // SystemDataRules::Tag, the group's safety summary
    };
    void recount();
    bool validGroup(int group) const { return group >= 0 && group < int(m_groups.size()); }

    QList<SystemDataGroup> m_groups;
    std::vector<Sums> m_sums;
    QHash<QString, int> m_index; // display name -> group
    qint64 m_total = 0;
    QSet<QUuid> m_selected;
    QSet<QString> m_expanded;
    QString m_highlighted;
};
