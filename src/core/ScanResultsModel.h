#pragma once

#include "core/ScanModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

// The categories of the smart scan's results, one row each, in the order of
// AppState's results. Owned by AppState, which is the only writer; it also
// owns the selection and the expanded categories that the rows show.
//
// Changes arrive as row inserts, removes, moves and data changes (a reset only
// when a list holds one category type twice), so a view keeps its rows.
// Main thread only.
class ScanResultsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        CategoryIdRole = Qt::UserRole + 1, // text
        TypeRole,           // int, the CategoryType
        NameRole,           // display name
        SymbolRole,
        ColorRole,
        SubtitleRole,
        SafetyRole,         // int, 0 safe, 1 caution
        SafetyLabelRole,    // "Safe" / "Review"
        ItemCountRole,
        TotalSizeRole,      // bytes
        FormattedSizeRole,
        SelectedCountRole,  // items of the category that are selected
        SelectionStateRole, // 0 none, 1 some, 2 all (of the items that can be selected)
        ExpandedRole,
        SelectableRole,     // at least one item can be selected
    };
    Q_ENUM(Role)

    ScanResultsModel(const QSet<QUuid>& selection, const QSet<CategoryType>& expanded, const QSet<QUuid>& locked,
                     QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_categories.size()); }
    const QList<CleanCategory>& categories() const { return m_categories; }
    // Row of the category of `type`; -1 when absent.
    Q_INVOKABLE int rowOf(int type) const;
    Q_INVOKABLE bool isSelected(const QString& itemId) const;
    bool isSelected(const QUuid& id) const { return m_selection.contains(id); }

    // --- writes (AppState) ----------------------------------------------------
    void append(const CleanCategory& category);
    // Turns the rows into `categories`: rows are matched by category type, so
    // a reordered or pruned list moves, removes and updates rows in place.
    void setCategories(const QList<CleanCategory>& categories);
    void clear();
    // The selection changed: updates the rows whose selected count changed.
    void selectionUpdated();
    // The set of expanded categories changed.
    void expansionUpdated();
    // The set of locked items changed.
    void lockUpdated();

signals:
    void countChanged();
    // Emitted after every change of the selection (item models follow it).
    void selectionChanged();

private:
    int selectedCountOf(const CleanCategory& category) const;
    int selectableCountOf(const CleanCategory& category) const;
    static bool typesUnique(const QList<CleanCategory>& list);

    const QSet<QUuid>& m_selection;
    const QSet<CategoryType>& m_expanded;
    const QSet<QUuid>& m_locked;
    QList<CleanCategory> m_categories;
    QList<int> m_selectedCounts; // per row, as last announced
};
