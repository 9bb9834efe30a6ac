#pragma once

#include "tools/largefiles/LargeFile.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

class LargeFileList;

// The rows the large-file pane shows: the visible files, in order, each row
// one file. A new list of rows is applied as removals and insertions of rows
// (the files kept stay where they are relative to each other, so the view
// keeps its place); a new order of the same rows is a layout change. Never a
// reset. A change in many scattered runs (a kind filter) is one removal and
// one insertion of the span it touches: views apply a signal per run at a
// cost that grows with the runs before it. Rows that only arrive (a
// publication) are inserted run by run up to a thousand runs, so the views
// keep the rows they show.
// Main thread only.
//
// Roles: fileId, name, folder (the parent folder with "~", closing "/"), path,
// kind, lastOpened (text), lastOpenedWarns (never opened, or not for over a
// year), size, selected, locked (the move to the Trash would refuse the file,
// or refused it: it cannot be ticked), reason (why; empty for a file the move
// can take).
class LargeFileRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("LargeFileFinderModel.rows")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        FileIdRole = Qt::UserRole + 1,
        NameRole,
        FolderRole,
        PathRole,
        KindRole,
        LastOpenedRole,
        LastOpenedWarnsRole,
        SizeRole,
        SelectedRole,
        ReasonRole,
        LockedRole,
    };

    // Reads the files from `list`, the selection from `selected` and the
    // locked files with why from `locks`; all three belong to the caller and
    // outlive the rows.
    LargeFileRows(const LargeFileList& list, const QSet<LargeFile::Id>& selected,
                  const QHash<LargeFile::Id, QString>& locks, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<LargeFile::Id>& ids() const { return m_ids; }
    // The row of a file; -1 when it is not shown.
    int rowOf(LargeFile::Id id) const;

    // Shows `ids`. Rows no longer in it are removed, new ones inserted; when
    // the rows kept are in another order, they are then reordered (a layout
    // change). Past a few dozen runs of changes (a thousand when rows only
    // arrive), the rows between the first and the last change are removed
    // and those of `ids` inserted instead.
    void show(const std::vector<LargeFile::Id>& ids);
    // The selection or lock of these files changed.
    void refresh(const QSet<LargeFile::Id>& ids);
    // Every row's texts (the relative dates age).
    void refreshAll();

    // The moment the last-opened texts are measured against; the current time
    // when unset (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    class IdSet;

signals:
    void countChanged();

private:
    void showRuns(const std::vector<LargeFile::Id>& ids, const IdSet& wanted, const IdSet& kept);
    void replaceSpan(const std::vector<LargeFile::Id>& ids);
    void reorder(const std::vector<LargeFile::Id>& ids);
    QDateTime now() const;

    const LargeFileList& m_list;
    const QSet<LargeFile::Id>& m_selected;
    const QHash<LargeFile::Id, QString>& m_locks;
    std::vector<LargeFile::Id> m_ids;
    std::function<QDateTime()> m_clock;
};
