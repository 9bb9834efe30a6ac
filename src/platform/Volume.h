#pragma once

#include <QString>

#include <functional>
#include <optional>

// Capacities and name of a volume: the root volume ("/"), or the one holding
// a given path. Any thread.
namespace Volume {

struct Info {
    std::optional<qint64> total;     // nullopt when the volume cannot be read
    std::optional<qint64> available; // nullopt when the available capacity cannot be read
    QString name;                    // the volume's label; empty when it has none
    QString root;                    // where it is mounted ("/"); empty when unknown
};

Info root();
// The volume that holds `path` (links followed, as the system mounts them).
Info of(const QString& path);

// The device (QStorageInfo::device()) of the volume holding `path`; empty when
// it cannot be read. Two btrfs subvolumes of one disk name the same device.
// Never replaced by setReader().
QByteArray device(const QString& path);

// Replaces the reading of root() and of() (tests); an empty function restores
// the real one.
void setReader(std::function<Info()> reader);

} // namespace Volume
