#pragma once

#include "core/ScanModel.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

class ScanResultsModel;

// The items of one category of the smart scan's results, in the category's
// order, with their selection. Follows the results model: items cleaned away
// leave as row removes, a changed selection as a data change of the
// "selected" role; a category that is gone leaves the model empty.
// Main thread only.
class CategoryItemsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ScanResultsModel* results READ results WRITE setResults NOTIFY resultsChanged)
    // The CategoryType (as int) whose items to show; -1 for none.
    Q_PROPERTY(int categoryType READ categoryType WRITE setCategoryType NOTIFY categoryTypeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1, // text
        NameRole,
        PathRole,
        SizeRole,          // bytes
        FormattedSizeRole,
        ModifiedDateRole,  // date; invalid when unknown
        HasModifiedDateRole,
        SelectedRole,
    };
    Q_ENUM(Role)

    explicit CategoryItemsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    ScanResultsModel* results() const { return m_results; }
    void setResults(ScanResultsModel* results);
    int categoryType() const { return m_type; }
    void setCategoryType(int type);
    int count() const { return int(m_items.size()); }
    const QList<JunkItem>& items() const { return m_items; }

signals:
    void resultsChanged();
    void categoryTypeChanged();
    void countChanged();

private:
    void refresh();
    void selectionUpdated();

    QPointer<ScanResultsModel> m_results;
    int m_type = -1;
    QUuid m_categoryId; // the category value the rows were taken from
    QList<JunkItem> m_items;
};
