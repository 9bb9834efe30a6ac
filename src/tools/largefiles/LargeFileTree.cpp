/*
 * Lists folders for the large-file walk on the examining thread and on helper threads that share
 * one stack of pending folders under a mutex. start pushes the roots and spawns the helpers. Each
 * helper pops a folder, reads its names with getdents64, sorts them by bytes, records the files at
 * or above the threshold and pushes the subfolders. await lets the examining thread wait for, or
 * itself list, the folder it needs next, and release frees an examined folder and returns its
 * entries to the pending budget. A listed folder keeps its descriptor only while subfolders remain
 * to be opened from it and the descriptor budget allows; otherwise openBeneath reaches a folder
 * again from its root.
 */
#include "tools/largefiles/LargeFileTree.h"

#include "core/AppInfo.h"
#include "platform/FileFacts.h"
#include "platform/Mounts.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LargeFileTree {

namespace {

// Bytes handed to each getdents64 call; every listing thread, the examining one included, owns one
// buffer of this size.
constexpr size_t kReadBuffer = 64 * 1024;

// Exact, case-sensitive match against the same eight names as skippedDirectoryNames; list applies
// it to every entry below a root, whatever its type.
bool isSkippedName(const char* name)
{
    static constexpr std::array<std::string_view, 8> skipped = {
        "node_modules", ".git", ".build", "DerivedData", "Pods", ".gradle", "build", "__pycache__"};
    const std::string_view n(name);
    return std::find(skipped.begin(), skipped.end(), n) != skipped.end();
}

// AppInfo::isInsideMediaLibrary for one name, without leaving bytes for the
// common case of a plain ASCII extension.
bool isMediaLibraryName(const char* name)
{
    // Built once, on first use, from AppInfo's list and lowercased, so the per-entry test compares
    // plain bytes.
    static const std::vector<std::string> extensions = [] {
        std::vector<std::string> list;
        for (const QString& e : AppInfo::mediaLibraryExtensions())
            list.push_back(e.toLower().toStdString());
        return list;
    }();
    const char* dot = std::strrchr(name, '.');
    if (!dot)
        return false;
    const std::string_view ext(dot + 1);
    // An empty extension (a trailing dot) or one longer than 32 bytes, which would not fit
    // `lower`, is not a media library.
    if (ext.empty() || ext.size() > 32)
        return false;
    char lower[33];
    for (size_t i = 0; i < ext.size(); ++i) {
        const auto c = static_cast<unsigned char>(ext[i]);
        // A non-ASCII byte cannot be lowered by the ASCII rule below, so the whole name is decoded
        // and AppInfo decides.
        if (c >= 0x80)
            return AppInfo::isInsideMediaLibrary(FileFacts::decode(name));
        // ASCII-only lowering: "MOV" becomes "mov"; every other byte is kept as it is.
        lower[i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    const std::string_view key(lower, ext.size());
    return std::find(extensions.begin(), extensions.end(), key) != extensions.end();
}

bool isPackage(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    // Needs a dot that is neither the first nor the last character, so ".app" or "name." are never
    // decoded; only then does FileFacts judge the whole name.
    return dot && dot != name && dot[1] != 0 && FileFacts::isPackageName(FileFacts::decode(name));
}

// The seconds are widened to 64 bits before the multiplication, so it does not wrap in a 32-bit
// time_t.
qint64 nanoseconds(const struct timespec& t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// A subfolder, never through a link nor into another mount.
int openChild(int parentFd, const char* name) { return Mounts::openFolder(parentFd, name); }

} // namespace

// --- Folder ---------------------------------------------------------------------

Folder::Folder(std::string path, int fd) : m_name(std::move(path)), m_fd(fd) {}

// A subfolder starts with no descriptor; it gets one when listed, from its parent's descriptor or
// from the root.
Folder::Folder(Folder* parent, std::string name) : m_parent(parent), m_name(std::move(name)) {}

// Closes whatever descriptor is still held: a root's before release, or a subfolder's whose own
// subfolders were not all opened.
Folder::~Folder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// --- Lister ---------------------------------------------------------------------

Lister::Lister(Settings settings, CancelToken cancel)
    : m_settings(std::move(settings)), m_cancel(std::move(cancel)), m_buffer(new char[kReadBuffer])
{
}

Lister::~Lister() { stop(); }

void Lister::start(const std::vector<Folder*>& roots)
{
    {
        std::lock_guard lock(m_mutex);
        // Pushed in reverse so the first root ends on top and is taken first.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it)
            m_stack.push_back(*it);
    }
    // `threads` counts the examining thread, so threads - 1 helpers start; with 1 none do and
    // await lists every folder itself.
    for (int i = 1; i < m_settings.threads; ++i) {
        try {
            m_helpers.emplace_back([this] { helperLoop(); });
        } catch (...) {
            break; // no thread: the walk goes on with those it has
        }
    }
}

// The flag is set under the mutex so no helper misses it between testing its wait condition and
// sleeping.
void Lister::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_work.notify_all();
    for (std::thread& t : m_helpers) {
        if (t.joinable())
            t.join();
    }
}

void Lister::helperLoop()
{
    // Each helper owns its read buffer, so lists run in parallel without sharing one.
    std::unique_ptr<char[]> buffer(new char[kReadBuffer]);
    for (;;) {
        Folder* folder = nullptr;
        {
            std::unique_lock lock(m_mutex);
            // Sleeps while nothing is queued or while pendingBudget entries already wait for the
            // examination; release wakes the helpers when the count drops back below.
            m_work.wait(lock, [this] {
                return m_stopping || (!m_stack.empty() && m_pendingEntries < m_settings.pendingBudget);
            });
            if (m_stopping)
                return;
            // Takes the most recently pushed folder, so the helpers go depth first as the
            // examination does; Claimed tells await a helper has it.
            folder = m_stack.back();
            m_stack.pop_back();
            folder->m_state = Folder::Claimed;
        }
        list(folder, buffer.get());
    }
}

void Lister::await(Folder* folder)
{
    // Checked without the lock; this acquire pairs with the release store in finishListing, so the
    // folder's vectors are visible.
    if (folder->m_listed.load(std::memory_order_acquire))
        return;
    std::unique_lock lock(m_mutex);
    if (folder->m_state == Folder::Pending) {
        // No helper has taken it: list it here, out of the queue.
        const auto at = std::find(m_stack.rbegin(), m_stack.rend(), folder);
        if (at != m_stack.rend())
            m_stack.erase(std::next(at).base());
        folder->m_state = Folder::Claimed;
        lock.unlock();
        list(folder, m_buffer.get());
        return;
    }
    // A helper is listing it: recording the awaited folder lets finishListing wake this thread for
    // that folder only.
    m_awaited = folder;
    m_listed.wait(lock, [folder] { return folder->m_listed.load(std::memory_order_acquire); });
    m_awaited = nullptr;
}

void Lister::release(Folder* folder)
{
    // Counted before the vectors are freed, to give this folder's share back to the pending
    // budget.
    const qint64 count = qint64(folder->entries.size());
    // Swapping with empty vectors frees their capacity too, which clear would keep.
    std::vector<char>().swap(folder->names);
    std::vector<Entry>().swap(folder->entries);
    std::vector<Record>().swap(folder->records);
    // Destroys the subfolders, closing any descriptor they still hold; the examination has
    // released each of them before.
    folder->children.clear();
    if (folder->isRoot() && folder->m_fd >= 0) {
        ::close(folder->m_fd);
        folder->m_fd = -1;
    }
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        // Wakes the helpers only when this release crosses from at or over the budget to under it:
        // budget 200,000, pending 200,300, count 500 leaves 199,800 and wakes them.
        wake = m_pendingEntries >= m_settings.pendingBudget && m_pendingEntries - count < m_settings.pendingBudget;
        m_pendingEntries -= count;
    }
    if (wake)
        m_work.notify_all();
}

int Lister::openBeneath(const Folder* folder) const
{
    // Component by component from the root, no link followed: the parent's
    // descriptor was given up to stay within the budget.
    std::vector<const Folder*> chain;
    const Folder* at = folder;
    // Collects the folders from this one up to its root, the root excluded.
    for (; !at->isRoot(); at = at->m_parent)
        chain.push_back(at);
    int dir = at->m_fd;
    // Opens name after name from the root down, closing each intermediate descriptor but never the
    // root's; a failed open leaves -1 and ends the loop.
    for (auto it = chain.rbegin(); it != chain.rend() && dir >= 0; ++it) {
        const int next = openChild(dir, (*it)->m_name.c_str());
        if (dir != at->m_fd)
            ::close(dir);
        dir = next;
    }
    return dir;
}

void Lister::opened(Folder* parent)
{
    // Only the call that takes the count from 1 to 0 closes the parent; a root keeps its
    // descriptor until release.
    if (parent->m_unopened.fetch_sub(1, std::memory_order_acq_rel) != 1 || parent->isRoot())
        return;
    // Every subfolder is open: the parent's descriptor has done its work.
    if (parent->m_fd >= 0) {
        ::close(parent->m_fd);
        parent->m_fd = -1;
        // The freed slot lets another listed folder keep its descriptor.
        m_openFolders.fetch_sub(1, std::memory_order_relaxed);
    }
}

int Lister::openFolder(Folder* folder)
{
    if (folder->isRoot())
        return folder->m_fd;
    Folder* parent = folder->m_parent;
    int fd = -1;
    // A hook returning true counts as a failed open; opened still runs, so the parent's descriptor
    // is given up all the same.
    const bool refused = m_settings.openHook && m_settings.openHook(folder->m_name.c_str());
    if (!refused)
        fd = parent->m_fd >= 0 ? openChild(parent->m_fd, folder->m_name.c_str()) : openBeneath(folder);
    opened(parent);
    return fd;
}

void Lister::list(Folder* folder, char* buffer)
{
    // A folder that cannot be opened is still finished, with no entries or subfolders, so await
    // returns for it.
    const int fd = openFolder(folder);
    if (fd < 0) {
        finishListing(folder);
        return;
    }

    // Read every name first (the entries kept), then examine them in byte order.
    struct Raw {
        // Offset into `names`, kept as a 32-bit number like Entry::name.
        std::uint32_t name;
        unsigned char type;
    };
    std::vector<Raw> raws;
    std::vector<char>& names = folder->names;
    for (;;) {
        if (m_cancel.isCancelled())
            break; // the examination stops before it would read this folder
        const ssize_t n = ::getdents64(fd, buffer, kReadBuffer);
        if (n <= 0)
            break; // the end, or a folder that vanished or cannot be read further
        for (const char* p = buffer; p < buffer + n;) {
            const auto* record = reinterpret_cast<const dirent64*>(p);
            p += record->d_reclen;
            const char* name = record->d_name;
            // Every name starting with a dot is dropped, "." and ".." among them; skipped names,
            // media libraries and trashes are dropped too, so they are neither counted nor
            // entered.
            if (name[0] == '.' || isSkippedName(name) || isMediaLibraryName(name) || m_trashes.leavesOut(fd, name))
                continue;
            const size_t length = std::strlen(name);
            // The offset is taken before the insert, since `names` may reallocate and pointers
            // into it would not survive.
            raws.push_back({std::uint32_t(names.size()), record->d_type});
            // Stored with its NUL, so nameOf can hand out C strings.
            names.insert(names.end(), name, name + length + 1);
        }
    }
    // strcmp compares as unsigned bytes, giving the fixed order the examination relies on whatever
    // order getdents64 returned.
    std::sort(raws.begin(), raws.end(),
              [&names](const Raw& a, const Raw& b) { return std::strcmp(&names[a.name], &names[b.name]) < 0; });
    // The folder's identity, to know the mount points among its entries
    // without a look at them.
    struct stat self {};
    const Mounts::PointsBelow* mounted = m_settings.mountPoints.get();
    // A folder that cannot be stat'ed is not checked against the mount table; its entries are then
    // looked at only through statAt.
    if (mounted && ::fstat(fd, &self) != 0)
        mounted = nullptr;

    folder->entries.reserve(raws.size());
    size_t done = 0;
    for (const Raw& raw : raws) {
        // Cancellation is tested once per 1024 entries; a cut folder keeps the entries examined so
        // far.
        if ((++done & 1023) == 0 && m_cancel.isCancelled())
            break;
        const char* name = &names[raw.name];
        Entry entry{raw.name, 0, Kind::Plain};
        unsigned char type = raw.type;
        // A mount point from the table stays a plain entry and is not stat'ed, so a volume that
        // does not answer cannot block here.
        if (mounted && mounted->contains(self, name)) {
            folder->entries.push_back(entry); // another volume: examined, nothing more
            continue;
        }
        // Only regular or unknown types are stat'ed; a folder that getdents64 reports as one is
        // entered without a stat.
        if (type == DT_REG || type == DT_UNKNOWN) {
            struct stat st {};
            bool mountPoint = false;
            if (Mounts::statAt(fd, name, st, &mountPoint)) {
                // A file mounted here (a single-file bind mount) belongs to another volume.
                if (S_ISREG(st.st_mode) && st.st_size >= m_settings.threshold && !mountPoint) {
                    entry.kind = Kind::Record;
                    entry.index = std::uint32_t(folder->records.size());
                    folder->records.push_back({qint64(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_atim),
                                               st.st_dev, st.st_ino});
                }
                // An unknown type is settled here; anything that is not a folder is a plain file
                // from now on.
                type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
            } else {
                type = DT_REG; // examined, no record
            }
        }
        // A package stays a single entry and is not entered.
        if (type == DT_DIR && !isPackage(name)) {
            entry.kind = Kind::Folder;
            entry.index = std::uint32_t(folder->children.size());
            folder->children.push_back(std::make_unique<Folder>(folder, std::string(name)));
        }
        folder->entries.push_back(entry);
    }

    if (!folder->isRoot()) {
        // Kept only with subfolders to open from it and a free slot; fetch_add reserves the slot
        // first and the else branch undoes it when the budget was full.
        const bool keep = !folder->children.empty()
            && m_openFolders.fetch_add(1, std::memory_order_relaxed) < m_settings.descriptorBudget;
        if (keep) {
            folder->m_fd = fd;
        } else {
            if (!folder->children.empty())
                m_openFolders.fetch_sub(1, std::memory_order_relaxed);
            ::close(fd);
        }
    }
    // Set before finishListing pushes the children under the mutex, so no helper can open a child
    // before the count exists.
    folder->m_unopened.store(int(folder->children.size()), std::memory_order_relaxed);
    finishListing(folder);
}

void Lister::finishListing(Folder* folder)
{
    bool wakeExamination = false;
    size_t queued = 0;
    {
        std::lock_guard lock(m_mutex);
        // These entries now wait for the examination; release subtracts them again.
        m_pendingEntries += qint64(folder->entries.size());
        // Reversed so the first child by name ends on top and is taken next.
        for (auto it = folder->children.rbegin(); it != folder->children.rend(); ++it)
            m_stack.push_back(it->get());
        queued = folder->children.size();
        folder->m_state = Folder::Listed;
        folder->m_listed.store(true, std::memory_order_release);
        // Only the examining thread waits on m_listed, and only for m_awaited.
        wakeExamination = m_awaited == folder;
    }
    if (wakeExamination)
        m_listed.notify_one();
    // A single child needs just one helper; several children may keep several busy.
    if (queued > 1)
        m_work.notify_all();
    else if (queued == 1)
        m_work.notify_one();
}

} // namespace LargeFileTree
