#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>

#include <vector>

// A two-level list (groups, each with its detail rows) as one flat list model,
// the shape a tool pane's ListView shows: every group is one row, followed by
// its detail rows while it is expanded. Expanding and collapsing a group insert
// and remove its detail rows (never a reset), so a list of 100,000 rows stays
// cheap: the view builds only the rows on screen, and the rows of each group
// sit in a Fenwick tree, so finding a row's group, a group's first row and
// expanding or collapsing a group each take O(log groups), whatever the size.
//
// A tool's model derives from it, keeps its own data and answers the four
// virtual functions. Every change of the data is framed by the protected
// begin/end calls (the way QAbstractItemModel frames its own), so the flat rows
// and the expansion flags follow. The base keeps which groups are expanded
// (all collapsed after a reset or when inserted) and nothing else.
//
// Roles of every row (besides the subclass's own, numbered from FirstCustomRole):
//   kind         TwoLevelModel.Group or TwoLevelModel.Detail
//   groupIndex   the group's index
//   detailIndex  the detail's index in its group; -1 on a group row
//   isExpanded   the group is expanded (on a detail row: its group's flag)
//   detailCount  the number of details of the group
// QML: count, groupCount, toggleExpanded(group), setExpanded(group, on),
// isExpanded(group) and the row lookups below.
//
// A tool's model, in short:
//   class DuplicateRows : public TwoLevelModel {
//       int groupCount() const override { return int(m_sets.size()); }
//       int detailCount(int g) const override { return int(m_sets[g].files.size()); }
//       QVariant groupData(int g, int role) const override { ... }
//       QVariant detailData(int g, int d, int role) const override { ... }
//       void setResults(QList<Set> sets) { beginResetGroups(); m_sets = std::move(sets); endResetGroups(); }
//   };
// and its pane chooses the row by `kind` (see ToolPane).
// Main thread only.
class TwoLevelModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A tool's list model derives from TwoLevelModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int groupCount READ groupTotal NOTIFY countChanged)

public:
    enum Kind { Group, Detail };
    Q_ENUM(Kind)
    enum Role {
        KindRole = Qt::UserRole + 1,
        GroupIndexRole,
        DetailIndexRole,
        ExpandedRole,
        DetailCountRole,
        FirstCustomRole = Qt::UserRole + 32,
    };

    explicit TwoLevelModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_total; }
    int groupTotal() const { return int(m_rows.size()); }

    Q_INVOKABLE bool isExpanded(int group) const;
    // Shows or hides the group's details; nothing for an index out of range or
    // a flag that is already so.
    Q_INVOKABLE void setExpanded(int group, bool expanded);
    Q_INVOKABLE void toggleExpanded(int group);

    // The flat row of a group's own row; -1 when out of range.
    Q_INVOKABLE int rowOfGroup(int group) const;
    // The flat row of a shown detail; -1 when out of range or collapsed.
    Q_INVOKABLE int rowOfDetail(int group, int detail) const;
    // The group a flat row belongs to; -1 when out of range.
    Q_INVOKABLE int groupOfRow(int row) const;
    // The detail index of a flat row; -1 for a group row or out of range.
    Q_INVOKABLE int detailOfRow(int row) const;

signals:
    void countChanged();

protected:
    // The subclass's data. Called only while the data is consistent (outside a
    // begin/end frame, and in the end call after the change).
    virtual int groupCount() const = 0;
    virtual int detailCount(int group) const = 0;
    virtual QVariant groupData(int group, int role) const = 0;
    virtual QVariant detailData(int group, int detail, int role) const = 0;
    // Names of the subclass's roles (numbered from FirstCustomRole).
    virtual QHash<int, QByteArray> customRoleNames() const { return {}; }

    // New content throughout; every group ends collapsed.
    void beginResetGroups();
    void endResetGroups();
    // Groups [first, last] are inserted before the current group `first`,
    // collapsed.
    void beginInsertGroups(int first, int last);
    void endInsertGroups();
    // Groups [first, last] and their shown details are removed.
    void beginRemoveGroups(int first, int last);
    void endRemoveGroups();
    // Details [first, last] of `group` are removed (rows only change while the
    // group is expanded).
    void beginRemoveDetails(int group, int first, int last);
    void endRemoveDetails();
    // Details [first, last] of `group` are inserted before its current detail `first`.
    void beginInsertDetails(int group, int first, int last);
    void endInsertDetails();
    // Group `from` (its row and shown details) moves to index `to`; the groups
    // between shift by one and keep their expansion. `from` != `to`.
    void beginMoveGroup(int from, int to);
    void endMoveGroup();
    // Values changed: a group's row (and, with `withDetails`, its shown
    // details), or one detail's row. Empty `roles` means all roles.
    void groupChanged(int group, bool withDetails = false, const QList<int>& roles = {});
    void detailChanged(int group, int detail, const QList<int>& roles = {});

private:
    int shownDetails(int group) const { return m_rows[size_t(group)] - 1; }
    int firstRow(int group) const;   // rows of the groups before `group`
    void addRows(int group, int delta);
    void rebuildTree();

    // Rows of each group (1 + its shown details), their Fenwick tree (1-based)
    // and their sum.
    std::vector<int> m_rows;
    std::vector<int> m_tree{0};
    int m_total = 0;
    std::vector<char> m_expanded;
    struct Pending {
        enum Op { None, Reset, InsertGroups, RemoveGroups, InsertDetails, RemoveDetails, MoveGroup } op = None;
        int group = 0, first = 0, last = 0;
        bool rowsChanged = false;
    } m_pending;
};
