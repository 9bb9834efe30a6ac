#pragma once

#include "tools/largefiles/LargeFile.h"

#include <QCollatorSortKey>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

// The three orders of the large-file list. Each case is also its display
// text. QML: LargeFileSort.Size, LargeFileSort.Date, LargeFileSort.Name.
namespace LargeFileSort {
Q_NAMESPACE
QML_ELEMENT

enum Order { Size, Date, Name };
Q_ENUM_NS(Order)

// The cases in the order of the pane's chips.
const QList<Order>& all();
// "Size", "Last opened", "Name".
QString text(Order order);
// The case whose text is exactly `text`.
std::optional<Order> fromText(const QString& text);

// The sort key of a file name for the Name order: case-insensitive, in the
// user's locale. Made once per file; any thread.
QCollatorSortKey nameKey(const QString& name);

// The key of a file in the Date order: its last-opened time in ms, a missing
// date the distant past.
qint64 openedKey(const LargeFile& file);

// True when `a` comes before `b` in the Size order (larger first). Equal sizes
// compare equal: a stable sort keeps their order.
inline bool largerFirst(const LargeFile& a, const LargeFile& b) { return a.size > b.size; }

} // namespace LargeFileSort
