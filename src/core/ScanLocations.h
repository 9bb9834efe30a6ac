#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

// Helpers the smart-scan scanners share to list their places and name their
// findings. The places themselves come from Places. Safe from any thread.
namespace ScanLocations {

// The last component of a path ("log" for ".../var/log").
QString lastComponent(const QString& path);

// What a finding at `path` is called: the application's folder for anything
// below one of the per-application folders (Places::Key::sandboxedApps:
// "org.mozilla.firefox" for ~/.var/app/org.mozilla.firefox/cache), else the
// last component.
QString itemName(const QString& path);

// A folder's own link may be listed through only when the scan checks where
// its findings really lie (ScanOffer::onlyRemovable()).
enum class AtLink { stop, listThrough };

// The names in a folder, one level, hidden ones included, in listing order;
// nullopt when it cannot be listed. A link at `folder` itself is listed
// through only with AtLink::listThrough; nothing below it is ever followed.
// Mount points the mount table names are left out, never looked at.
std::optional<QStringList> list(const QString& folder, AtLink atLink = AtLink::stop);
// The paths of the entries list() gives; none when it gives nothing.
QStringList entries(const QString& folder, AtLink atLink = AtLink::stop);

// Orders items by size, largest first; equal sizes keep their order.
template <typename List>
void sortBySizeDescending(List& items)
{
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.size > b.size; });
}

} // namespace ScanLocations
