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

#include <optional>
#include <vector>

// The files the last walk found, in the walk's order (largest first, stable),
// with what the pane derives from them: each file's kind, the three orders as
// index permutations (an order once asked for is kept up to date as files
// come and go, the Name order from collation keys made once per file), the
// visible list for an order and a kind filter, the kinds present and the
// totals. Main thread only, except prepare().
class LargeFileList {
public:
    // A file with what the list derives from it once: its kind and the
    // collation key of its name.
    struct Arrival {
        LargeFile file;
        QString kind;
        QCollatorSortKey nameKey;
    };
    // Any thread: the walk's worker prepares its records before handing them over.
    static Arrival prepare(LargeFile file);

    const std::vector<LargeFile>& files() const { return m_files; }
    bool isEmpty() const { return m_files.empty(); }
    int size() const { return int(m_files.size()); }

    // The file with this id; nullptr when it is not listed.
    const LargeFile* find(LargeFile::Id id) const;
    // The kind of a listed file (LargeFile::kind(), computed once).
    QString kindOf(LargeFile::Id id) const;

    // Adds files (in the order they were found): each goes after the files
    // of its size already listed, so the list stays what a stable sort of all
    // files found so far by size gives.
    void merge(QList<Arrival> found);
    void merge(const QList<LargeFile>& found);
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
    void reindex();
    const std::vector<int>& permutation(LargeFileSort::Order order) const;
    // True when file `a` comes before file `b` (indices) in `order`; ties go by index.
    bool before(LargeFileSort::Order order, int a, int b) const;

    // Parallel vectors, one entry per file, in the list's order.
    std::vector<LargeFile> m_files;
    std::vector<QString> m_kinds;
    std::vector<QCollatorSortKey> m_nameKeys;
    std::vector<qint64> m_openedKeys;
    QHash<LargeFile::Id, int> m_index;
    mutable std::optional<std::vector<int>> m_orders[3];
    QMap<QString, int> m_kindCounts; // files per kind, in text order
    qint64 m_totalBytes = 0;
};
