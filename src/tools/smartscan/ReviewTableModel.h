#pragma once

#include "core/ScanModel.h"
#include "ui/components/PaneKit.h"
#include "ui/components/TwoLevelModel.h"

#include <QColor>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QVariantList>

#include <optional>
#include <vector>

class AppState;
class ScanResultsModel;

// The rows of the review table: every category of the smart scan's results
// is a group row; an expanded category (AppState's expandedCategories) lists
// its items below it, largest first, the first eight until the user asks for
// the rest through a "Show <n> more" row. An item that cannot go carries its
// reason (a warning mark and the row's tooltip); one the guard refuses has
// its box disabled, and so has a category with no such item left. The model
// keeps no selection and no expansion of its own: it shows AppState's and changes them only through
// AppState's operations. It follows the results model row by row (inserts,
// removes, moves, changes), so the view keeps its rows and only the rows on
// screen are ever built, however many items a category holds.
//
// Main thread only.
class ReviewTableModel : public TwoLevelModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState* appState READ appState WRITE setAppState NOTIFY appStateChanged)
    // The column titles (ColumnHeader's list): "", CATEGORY, SAFETY, ITEMS, SIZE.
    Q_PROPERTY(QVariantList columns READ columns CONSTANT)
    // Where the show-more button starts: in line with the items' symbols.
    Q_PROPERTY(qreal moreIndent READ moreIndent CONSTANT)

public:
    // What a row is; QML chooses the delegate by the rowKind role.
    enum RowKind { CategoryRow, ItemRow, MoreRow };
    Q_ENUM(RowKind)

    enum Role {
        RowKindRole = FirstCustomRole,
        // category rows
        CategoryIdRole,     // text
        TypeRole,           // int, the CategoryType
        SubtitleRole,       // the tooltip
        SafetyRole,         // int, a Safety level
        ItemCountRole,
        TotalSizeRole,      // bytes
        SelectionStateRole, // a SelectionState: none, some or all of its items selected
        SelectableRole,     // category: one item can be selected; item: it can be selected
        // item rows
        ItemIdRole,         // text
        PathRole,
        DisplayPathRole,    // the path with the home folder as "~"
        SizeRole,           // bytes
        DateTextRole,       // "" when the item has no date
        SelectedRole,
        ReasonRole,         // why the item cannot go; "" for most items
        SymbolRole,         // "folder", or the warning mark when there is a reason
        SymbolColorRole,
        // both, and the more-row's title
        NameRole,
    };
    Q_ENUM(Role)

    static constexpr int kItemLimit = 8;

    explicit ReviewTableModel(QObject* parent = nullptr);

    AppState* appState() const { return m_state; }
    void setAppState(AppState* state);
    static QVariantList columns();
    static qreal moreIndent() { return 79; }

    // --- rules ---------------------------------------------------------------------
    // Positions of `items` largest first; equal sizes keep their order.
    static std::vector<int> largestFirst(const QList<JunkItem>& items);
    // How many items an expanded category lists: all when `showAll` or when it
    // has at most eight, else eight.
    static int visibleItemCount(int itemCount, bool showAll);
    // The items behind the show-more row; 0 when there is no such row.
    static int hiddenItemCount(int itemCount, bool showAll) { return itemCount - visibleItemCount(itemCount, showAll); }
    static QString showMoreTitle(int hidden); // "Show <n> more"
    // What a press on a category's box asks for: select all unless all are selected.
    static bool selectsOnPress(SelectionState::State state) { return state != SelectionState::All; }
    // The date column: the modification date as "Mar 12, 2024"; empty without one.
    static QString dateText(const std::optional<QDateTime>& date);
    // An item's symbol: a folder, or a warning mark (in the warning colour)
    // when it carries a reason it cannot go.
    static QString itemSymbol(bool hasReason);
    static QColor itemSymbolColor(bool hasReason);

    // --- actions (through AppState) -------------------------------------------------------
    // The category's box was pressed.
    Q_INVOKABLE void toggleCategorySelection(int group);
    // The category row was pressed outside its box.
    Q_INVOKABLE void toggleCategoryExpanded(int group);
    // The item's box was pressed.
    Q_INVOKABLE void toggleItemSelection(int group, int detail);
    // "Show <n> more": lists every item of the category until it is collapsed.
    Q_INVOKABLE void showAllItems(int group);

    // The shown item rows of a group (tests).
    int visibleItemRows(int group) const;

signals:
    void appStateChanged();

protected:
    int groupCount() const override { return int(m_groups.size()); }
    int detailCount(int group) const override;
    QVariant groupData(int group, int role) const override;
    QVariant detailData(int group, int detail, int role) const override;
    QHash<int, QByteArray> customRoleNames() const override;

private:
    struct Entry {
        CleanCategory category;
        qint64 totalSize = 0;
        bool showAll = false;
        int detailRows = 0;             // item rows plus the show-more row
        mutable std::vector<int> order; // largest first; made when first needed
    };
    Entry makeEntry(const CleanCategory& category, bool showAll) const;
    static int detailRowsOf(const Entry& e);
    const JunkItem* itemAt(int group, int detail) const;
    void resetFromResults();
    void insertFromResults(int first, int last);
    void removeGroups(int first, int last);
    void moveFromResults(int start, int end, int destination);
    void refreshGroup(int group);
    void followExpansion(int first, int last);
    void followSelection();
    void followNotes();
    SelectionState::State selectionOf(int group) const;

    QPointer<AppState> m_state;
    QPointer<ScanResultsModel> m_results;
    std::vector<Entry> m_groups;
};
