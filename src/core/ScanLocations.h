#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

// Helpers the smart-scan scanners share to find and list their locations.
// Safe from any thread.
namespace ScanLocations {

// `relative` appended to the home folder.
QString home(const QString& relative);
// An absolute location ("/var/log") joined to the system root.
QString system(const QString& absolute);
// A location as the scanners' tables write it: absolute when it begins with
// "/", else home-relative.
QString resolve(const QString& location);

// The last component of a path ("log" for ".../var/log").
QString lastComponent(const QString& path);

// The names in a folder, one level, hidden ones included, in listing order;
// nullopt when it cannot be listed. A link to a folder is not listed through.
std::optional<QStringList> list(const QString& folder);

// Orders items by size, largest first; equal sizes keep their order.
template <typename List>
void sortBySizeDescending(List& items)
{
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.size > b.size; });
}

} // namespace ScanLocations
