#pragma once

#include "tools/largefiles/LargeFile.h"
#include "tools/largefiles/LargeFileSort.h"

#include <QCollatorSortKey>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The files the last walk found, in the walk's order (largest first, stable),
// with what the pane derives from them: each file's kind, the three orders as
// index permutations (built when the files change, the Name order from
// collation keys made once per file), the visible list for an order and a kind
// filter, the kinds present and the totals. Main thread only.
class LargeFileList {
public:
    const std::vector<LargeFile>& files() const { return m_files; }
    bool isEmpty() const { return m_files.empty(); }
    int size() const { return int(m_files.size()); }

    // The file with this id; nullptr when it is not listed.
    const LargeFile* find(LargeFile::Id id) const;
    // The kind of a listed file (LargeFile::kind(), computed once).
    QString kindOf(LargeFile::Id id) const { return m_kinds.value(id); }

    // Adds files (in the order they were found): each goes after the files
    // of its size already listed, so the list stays what a stable sort of all
    // files found so far by size gives.
    void merge(QList<LargeFile> found);
    // Removes the files with these ids, or at these paths. The number removed.
    int removeIds(const QSet<LargeFile::Id>& ids);
    int removePaths(const QSet<QString>& paths);
    void clear();

    // The listed files in `order`, narrowed to `kind` when given, as ids.
    std::vector<LargeFile::Id> visible(LargeFileSort::Order order, const std::optional<QString>& kind) const;

    // The distinct kinds of all listed files, in plain text order (by
    // character code), at most `limit` of them.
    QStringList kinds(int limit) const;
    // The sum of the listed sizes.
    qint64 totalBytes() const { return m_totalBytes; }

private:
    void changed();
    const std::vector<int>& permutation(LargeFileSort::Order order) const;

    std::vector<LargeFile> m_files;
    QHash<LargeFile::Id, int> m_index;
    QHash<LargeFile::Id, QString> m_kinds;
    mutable QHash<LargeFile::Id, QCollatorSortKey> m_nameKeys;
    mutable std::optional<std::vector<int>> m_orders[3];
    QStringList m_kindList; // distinct, in text order
    qint64 m_totalBytes = 0;
};
