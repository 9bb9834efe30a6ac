#pragma once

#include "tools/privacy/PrivacyItem.h"

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QtQml/qqmlregistration.h>

// The privacy pane's rows: each section's header row followed by its trail
// rows. update() keeps the rows when only their values changed (so the
// focused row keeps its focus) and rebuilds them otherwise. Main thread only.
class PrivacyRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by PrivacyPaneModel")
public:
    enum Kind { Section, Trail };
    Q_ENUM(Kind)
    enum Role {
        KindRole = Qt::UserRole + 1,
        TitleRole,    // section: its title; trail: the item's name
        ItemIdRole,   // trail: the item's id as text
        CostRole,
        CostWarnsRole,
        CountRole,    // the ITEMS cell
        SizeRole,
        SelectedRole,
        ReasonRole,   // why the trail was not cleared or was left out; empty when neither
        ClearableRole, // false when everything of the item was left out: nothing to select
        SizeTextRole, // in place of the size when everything was left out; empty otherwise
    };

    explicit PrivacyRows(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void update(const QList<PrivacyItem>& items, const QSet<QUuid>& selected, const QHash<QUuid, QString>& reasons);

private:
    struct Row {
        Kind kind = Section;
        QString title;
        PrivacyItem item;
        bool selected = false;
        QString reason;
    };
    QList<Row> m_rows;
};
