#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/stat.h>
#include <vector>

// Where one mount ends and another begins, told by the mount itself
// (statx: the entry is the root of a mount, or its mount id differs from its
// folder's), not by the device: a bind mount of the same file system keeps the
// device and is found too. Where the kernel gives neither, the mount points of
// the thread's mount table are compared by identity. Every walk stops at a
// mount point below where it starts, and no mount point is offered for
// removal. Any thread.
//
// The mount table (/proc/thread-self/mountinfo) is parsed once per reading
// into an index by mount id and by mount point, so that one look costs about
// the same with thousands of mounts as with a few. A reading is kept per mount
// namespace and read again as soon as the kernel reports a change of the
// table (POLLPRI on the open table). A rename of a folder that holds a mount
// changes the table's text without such a report, so what a folder holds is
// read anew for every look, unless a SharedReading lives (a batch of
// removals): then the batch's looks share one reading, read again at the
// start of the batch (of the first of batches that overlap) and on every
// change the kernel reports.
namespace Mounts {

// lstat of `name` in the open folder `dir` (no link followed, no automount)
// into `st`, with `*mountPoint` set when the entry is the root of a mount. One
// system call where the kernel has statx. The values are those the system
// holds (statx's AT_STATX_DONT_SYNC): exact on a local file system, as fresh
// as its attribute cache on a network one; so the root of a mount, also one
// made during a walk, is told without a request to the volume mounted there,
// which may never answer. False with errno on failure.
bool statAt(int dir, const char* name, struct stat& st, bool* mountPoint);

// The mount id of an open entry (statx, else /proc/self/fdinfo); 0 when the
// kernel cannot tell.
quint64 mountId(int fd);

// Whether the entry `name` of the open folder `dir` is the root of a mount or
// a folder with a mount point anywhere below it, as the kernel's mount table
// of this thread tells: a mount whose mount point lies in the entry's tree on
// its file system, through whichever mount of that file system (a bind mount
// showing the folder at another place counts too). No link is followed; a
// missing entry holds nothing. nullopt when the table cannot tell (none to
// read, the folder's mount or name not in it): the caller looks for itself.
std::optional<bool> holdsMount(int dir, const char* name);

// The rule of holdsMount() on the text of a mount table in the mountinfo
// format, for the entry `name` of the folder named `folderPath` by the kernel
// (as /proc/self/fd tells it), which lies on the mount `mountId`. Pure.
std::optional<bool> holdsMountIn(const QByteArray& table, quint64 mountId, const QByteArray& folderPath,
                                 const QByteArray& name);

// While one lives, holdsMount() answers every thread from one reading of its
// namespace's mount table, read again when the kernel reports a change; the
// first look after the first of several that overlap is made reads the table
// anew. Made by each batch of removals for its length. Any thread.
class SharedReading {
public:
    SharedReading();
    ~SharedReading();
    SharedReading(const SharedReading&) = delete;
    SharedReading& operator=(const SharedReading&) = delete;
};

// Test hooks. false makes holdsMount() read no table (nullopt for every
// folder), as on a system without one.
void setTableReading(bool enabled);
// false makes statAt() pass over statx's STATX_ATTR_MOUNT_ROOT, as on
// kernels before 5.8: the mount table's identities answer instead.
void setMountRootAttribute(bool used);

// The mount points below folders that a walk is about to enter, known from
// the thread's mount table by their paths before any entry is looked at: a
// walk passes over them without a look, so a mount that does not answer (a
// network share whose server is gone) costs it nothing. Each is held as its
// folder's identity and its name, so that a walk that reaches folders by
// their descriptors recognises them. Add the walk's folders first; then any
// thread may ask.
class PointsBelow {
public:
    // Adds the mount points below the open folder `fd` (those below another
    // of them left out, as a walk never reaches them). Their folders are
    // looked at without crossing a mount. Nothing when the table cannot tell.
    void add(int fd);
    bool isEmpty() const { return m_points.empty(); }
    // Whether the entry `name` of the folder with this identity is one of them.
    bool contains(dev_t device, ino_t inode, const char* name) const;
    // The same for the folder whose lstat the walk holds.
    bool contains(const struct stat& folder, const char* name) const { return contains(folder.st_dev, folder.st_ino, name); }
    // The same for the open folder `dir` (one fstat, none while empty).
    bool contains(int dir, const char* name) const;

private:
    struct Point {
        dev_t device;
        ino_t inode;
        QByteArray name;
    };
    std::vector<Point> m_points;
};

// Whether the thread's mount table names the entry `name` of the open folder
// `dir` a mount point (no file looked at); false when it cannot tell.
bool namedInTable(int dir, const char* name);

// What the kernel calls the open entry `fd`; empty when it cannot tell.
QByteArray kernelPath(int fd);

// True when the two open entries lie on one mount (same device and, where
// the kernel tells it, the same mount).
bool onSameMount(int a, int b);

// Opens the folder `relative` (one name or several joined by "/") below the
// open folder `dir` for reading, following no link and crossing no mount
// point: openat2 with RESOLVE_NO_XDEV where the kernel has it (no extra
// system call), else openat and a look at the mount of what was opened.
// -1 with errno (ELOOP: a link, EXDEV: a mount point on the way or at the end).
int openFolder(int dir, const char* relative);

// True when the entry at `path` (not followed when it is a link) is the root
// of a mount.
bool isMountPoint(const QString& path);

// The root folder of the mount that holds `path` (links in it followed, as
// the system resolves it); empty when it cannot be read.
QString mountRoot(const QString& path);

// What the kernel calls the open folder `fd` (its real path, no link in
// it), from /proc/self/fd; empty when it cannot tell.
QByteArray pathOf(int fd);

// The whole text of a mount table in the mountinfo format, read to its end
// (a /proc file has no size to go by); empty when it cannot be opened.
QByteArray readTable(const QByteArray& path = QByteArrayLiteral("/proc/self/mountinfo"));
// The open file `fd` read from where it stands to its end.
QByteArray readToEnd(int fd);
// A field of /proc/self/mountinfo with its octal escapes ("\040" for a
// space) undone.
QByteArray unescape(const QByteArray& field);

} // namespace Mounts
