#pragma once

#include "tools/largefiles/LargeFile.h"
#include "tools/largefiles/LargeFileSort.h"

#include <QCollatorSortKey>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// The files the last walk found, with what the pane derives from them: each
// file's kind, the three orders (Size is the list's own order: largest first,
// stable), the visible list for an order and a kind filter, the kinds present
// and the totals. The files are kept where they arrived, never moved by later
// arrivals; each order is a permutation of them, and a batch of new files
// arrives already in all three (sorted off the main thread) to be merged in.
// Main thread only, except prepare().
class LargeFileList {
public:
    // A file with what the list derives from it once: its kind, the
    // collation key of its name and its key in the Last opened order.
    struct Arrival {
        LargeFile file;
        QString kind;
        QCollatorSortKey nameKey;
        qint64 openedKey = 0;
    };
    // Files ready to merge: largest first (stable), with their Last opened and
    // Name orders as indices into `arrivals` (equal keys in the batch's order).
    struct Batch {
        QList<Arrival> arrivals;
        std::vector<int> byDate;
        std::vector<int> byName;

        bool isEmpty() const { return arrivals.isEmpty(); }
        // Leaves out the files `drop` names, keeping both orders.
        void removeIf(const std::function<bool(const LargeFile&)>& drop);
    };
    // Any thread: the walk's worker prepares its records before handing them
    // over, so that the main thread only merges.
    static Batch prepare(QList<LargeFile> files);

    // The listed files, largest first (stable): a copy.
    std::vector<LargeFile> files() const;
    // The listed files in the order they arrived.
    const std::deque<LargeFile>& inArrivalOrder() const { return m_files; }
    bool isEmpty() const { return m_files.empty(); }
    int size() const { return int(m_files.size()); }

    // The file with this id; nullptr when it is not listed.
    const LargeFile* find(LargeFile::Id id) const;
    // The kind of a listed file (LargeFile::kind(), computed once).
    QString kindOf(LargeFile::Id id) const;

    // Adds files (in the order they were found): each goes after the files
    // of its size already listed, so the list stays what a stable sort of all
    // files found so far by size gives.
    void merge(Batch batch);
    void merge(const QList<LargeFile>& found) { merge(prepare(found)); }
    // Removes the files with these ids, or at these paths. The number removed.
    int removeIds(const QSet<LargeFile::Id>& ids);
    int removePaths(const QSet<QString>& paths);
    void clear();

    // The listed files in `order`, narrowed to `kind` when given, as ids. Files
    // that compare equal keep their order in the list.
    //   Size  largest first
    //   Date  last opened, oldest first; a missing date counts as the distant past
    //   Name  by the collation keys of their names, ascending
    std::vector<LargeFile::Id> visible(LargeFileSort::Order order, const std::optional<QString>& kind) const;

    // The distinct kinds of all listed files, in plain text order (by
    // character code), at most `limit` of them.
    QStringList kinds(int limit) const;
    // The sum of the listed sizes.
    qint64 totalBytes() const { return m_totalBytes; }

private:
    // True when the file in slot `a` comes before the one in slot `b` in
    // `order`; equal keys go by the Size order (size, then arrival).
    bool before(LargeFileSort::Order order, int a, int b) const;
    // Merges `fresh` (slots of new files, in `order`) into that order.
    void mergeOrder(LargeFileSort::Order order, std::vector<int> fresh);

    // Parallel sequences, one slot per file, in the order of arrival. Deques:
    // growing never moves the files already listed to fresh memory.
    std::deque<LargeFile> m_files;
    std::deque<QString> m_kinds;
    std::deque<QCollatorSortKey> m_nameKeys;
    std::deque<qint64> m_openedKeys;
    QHash<LargeFile::Id, int> m_index;  // id -> slot
    std::vector<int> m_orders[3];       // the slots in each order
    QMap<QString, int> m_kindCounts; // files per kind, in text order
    qint64 m_totalBytes = 0;
};
