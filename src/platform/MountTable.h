#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <vector>

// One reading of a mount table in the mountinfo format, parsed into an index
// by mount id and by mount point, and the readings of the calling thread's
// own table, kept per mount namespace. The helpers of Mounts; any thread.
class MountTable {
public:
    // Parses `text` (lines of /proc/<pid>/mountinfo; lines it cannot read
    // are passed over).
    explicit MountTable(const QByteArray& text);

    // Whether the entry `name` of the folder `folderPath` (as the kernel names
    // it), which lies on the mount `mountId`, is a mount point or holds one at
    // any depth: a mount point in its tree as the table names places, or on
    // its file system below the entry through whichever mount shows it.
    // nullopt when the table cannot tell (the mount is not in it, the folder
    // lies outside it, or the name is not one entry's).
    std::optional<bool> holds(quint64 mountId, const QByteArray& folderPath, const QByteArray& name) const;

    // The (device, inode) of every mount point's root but "/", as lstat
    // sees it now; looked up once per reading, on first use.
    struct Identity {
        dev_t device;
        ino_t inode;
        friend bool operator==(const Identity&, const Identity&) = default;
    };
    bool isMountRoot(const Identity& identity) const;

    // The mount points strictly below the folder `folder` (as the kernel
    // names it), sorted, each once, without those that lie below another of
    // them: what a walk of the folder meets first. Looks at no file.
    std::vector<QByteArray> pointsBelow(const QByteArray& folder) const;

    // The reading of the calling thread's mount table: the kept one of its
    // mount namespace while the kernel reports no change (and `fresh` is
    // false and no SharedReading began since), else the table read anew.
    // nullptr when there is no table to read.
    static std::shared_ptr<const MountTable> current(bool fresh);
    // The first look after this reads the table anew (Mounts::SharedReading).
    static void readAgain();

    struct Mount {
        quint64 id = 0;
        quint64 parent = 0;
        QByteArray device; // "major:minor" of the file system
        QByteArray root;   // the folder of the file system the mount shows
        QByteArray point;  // where it is mounted
        QByteArray type;   // the file system's type ("ext4", "tmpfs", ...)
    };
    // Every mount, in table order.
    const std::vector<Mount>& mounts() const { return m_mounts; }

private:

    std::vector<Mount> m_mounts;
    QHash<quint64, qsizetype> m_byId;
    // Every mount point, sorted: those in an entry's tree are one range.
    std::vector<QByteArray> m_points;
    // By device: where on that file system each mount point lies (its holder's
    // root followed by its place below the holder's mount point), sorted.
    QHash<QByteArray, std::vector<QByteArray>> m_places;

    mutable std::once_flag m_rootsMade;
    mutable QSet<Identity> m_roots;
};

size_t qHash(const MountTable::Identity& id, size_t seed = 0) noexcept;
