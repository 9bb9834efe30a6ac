#pragma once

#include "core/ScannerEngine.h"

#include <QHash>
#include <QStringList>

#include <optional>

// Helpers of the scanner tests.
namespace ScanTest {

// A measure giving each path its size from `sizes` and 0 to every other
// path, so that sizes can be placed exactly on a threshold.
inline ScannerEngine::Measure sizeTable(const QHash<QString, qint64>& sizes)
{
    return [sizes](const QString& path) { return sizes.value(path, 0); };
}

// The names of a category's items, in order.
inline QStringList names(const std::optional<CleanCategory>& category)
{
    QStringList out;
    for (const JunkItem& i : category->items)
        out << i.name;
    return out;
}

} // namespace ScanTest
