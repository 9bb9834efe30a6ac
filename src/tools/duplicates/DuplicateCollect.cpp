// The collect stage: a walk of the scan folders on a few threads. Each thread
// takes a folder from the shared queue, reads all its entries (lstat through
// the folder's descriptor; links, hidden entries, packages, skipped names and
// trashes are passed over, and so are the mount points the mount table names),
// sorts them by name and queues its subfolders. A scan folder that is or lies
// in a trash is not walked. The folders
// form a tree that is flattened at the end, depth first, so the collected
// order is the same whatever thread read which folder.
#include "tools/duplicates/DuplicateStages.h"

#include "platform/FolderLooks.h"
#include "platform/Mounts.h"
#include "platform/TrashLocation.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DuplicateStages {

const QStringList& skippedDirectoryNames()
{
    static const QStringList names = {QStringLiteral("node_modules"), QStringLiteral(".git"),
                                      QStringLiteral(".build"), QStringLiteral("Pods"),
                                      QStringLiteral("__pycache__")};
    return names;
}

namespace {

bool isSkippedName(const char* name)
{
    static const std::vector<QByteArray> names = [] {
        std::vector<QByteArray> bytes;
        for (const QString& n : skippedDirectoryNames())
            bytes.push_back(n.toUtf8());
        return bytes;
    }();
    for (const QByteArray& n : names) {
        if (std::strcmp(name, n.constData()) == 0)
            return true;
    }
    return false;
}

bool hasSkippedComponent(const QByteArray& path)
{
    for (const QByteArray& piece : path.split('/')) {
        if (!piece.isEmpty() && isSkippedName(piece.constData()))
            return true;
    }
    return false;
}

// A package is one item: its contents are not entered.
bool isPackageFolder(const char* name)
{
    return std::strchr(name + 1, '.') && FileFacts::isPackageName(FileFacts::decode(name));
}

// `relative` below the open folder `base`, refusing a link or a mount point
// anywhere on the way.
int openFolderBelow(int base, const QByteArray& relative) { return Mounts::openFolder(base, relative.constData()); }

struct Entry {
    QByteArray name;
    int child = -1; // the folder's node; -1 for a file
    ScannedFacts facts;
};

struct Node {
    QByteArray path;     // full path, no closing "/" (empty for "/")
    QByteArray relative; // below its scan folder; empty for the scan folder itself
    int root = 0;        // index of its scan folder's descriptor
    std::vector<Entry> entries;
};

class Walk {
public:
    Walk(qint64 minSize, const Settings& settings, const CancelToken& cancel)
        : m_minSize(minSize), m_settings(settings), m_cancel(cancel)
    {
    }
    ~Walk()
    {
        for (int fd : m_roots)
            ::close(fd);
    }

    // Whether `folder` is one to walk at all, by its text and the test hook.
    bool admits(const QString& folder) const
    {
        const QByteArray path = FileFacts::encode(folder);
        return !path.isEmpty() && !hasSkippedComponent(path) && !failsOpen(folder);
    }

    // A scan folder, opened (through a link at the folder itself) as `fd`,
    // which the walk then owns; false when it is not walked.
    bool addRoot(const QString& folder, int fd)
    {
        const QByteArray path = FileFacts::encode(folder);
        if (fd < 0)
            return false;
        if (TrashLocation::isTrashOrInOne(folder)) {
            ::close(fd);
            return false;
        }
        m_roots.push_back(fd);
        m_mountPoints.add(fd);
        m_nodes.push_back(Node{path == "/" ? QByteArray() : path, {}, int(m_roots.size()) - 1, {}});
        m_queue.push_back(int(m_nodes.size()) - 1);
        m_top.push_back(int(m_nodes.size()) - 1);
        return true;
    }

    void run(int threads)
    {
        std::vector<std::thread> helpers;
        for (int i = 1; i < threads; ++i) {
            try {
                helpers.emplace_back([this] { work(); });
            } catch (...) {
                break; // the walk goes on with the threads it has
            }
        }
        work();
        for (std::thread& t : helpers)
            t.join();
    }

    std::vector<Collected> flatten() const
    {
        std::vector<Collected> out;
        std::vector<std::pair<const Node*, size_t>> stack;
        for (int top : m_top) {
            stack.push_back({&m_nodes[size_t(top)], 0});
            while (!stack.empty()) {
                auto& [node, next] = stack.back();
                if (next == node->entries.size()) {
                    stack.pop_back();
                    continue;
                }
                const Entry& entry = node->entries[next++];
                if (entry.child >= 0)
                    stack.push_back({&m_nodes[size_t(entry.child)], 0});
                else
                    out.push_back(Collected{node->path + '/' + entry.name, entry.facts});
            }
        }
        return out;
    }

private:
    bool failsOpen(const QString& path) const { return m_settings.openHook && m_settings.openHook(path); }

    void work()
    {
        for (;;) {
            Node* node = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_queue.empty() || m_active == 0; });
                if (m_queue.empty())
                    return; // nothing queued and no one reading: the walk is over
                node = &m_nodes[size_t(m_queue.front())];
                m_queue.pop_front();
                ++m_active;
            }
            std::vector<std::pair<size_t, QByteArray>> folders;
            if (!m_cancel.isCancelled())
                read(*node, folders);
            std::lock_guard lock(m_mutex);
            for (const auto& [at, name] : folders) {
                const QByteArray relative = node->relative.isEmpty() ? name : node->relative + '/' + name;
                m_nodes.push_back(Node{node->path + '/' + name, relative, node->root, {}});
                const int index = int(m_nodes.size()) - 1;
                node->entries[at].child = index;
                m_queue.push_back(index);
            }
            --m_active;
            m_wake.notify_all();
        }
    }

    // Reads the node's entries; `folders` gets the entries (by position in
    // the sorted list) that are folders to walk.
    void read(Node& node, std::vector<std::pair<size_t, QByteArray>>& folders) const
    {
        int fd = -1;
        if (node.relative.isEmpty()) {
            fd = ::dup(m_roots[size_t(node.root)]);
        } else if (!failsOpen(FileFacts::decode(node.path))) {
            fd = openFolderBelow(m_roots[size_t(node.root)], node.relative);
        }
        if (fd < 0)
            return;
        // The folder's identity, to know the mount points among its entries
        // without a look at them.
        struct stat self {};
        const bool mountsBelow = !m_mountPoints.isEmpty() && ::fstat(fd, &self) == 0;
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return;
        }
        while (const dirent* d = ::readdir(dir)) {
            const char* name = d->d_name;
            if (name[0] == '.' || isSkippedName(name) || m_trashes.leavesOut(::dirfd(dir), name))
                continue; // hidden (".", ".." too), a skipped name or a trash
            if (mountsBelow && m_mountPoints.contains(self, name))
                continue; // another volume mounted here, passed over unseen
            if (d->d_type == DT_LNK || d->d_type == DT_FIFO || d->d_type == DT_SOCK || d->d_type == DT_CHR
                || d->d_type == DT_BLK)
                continue;
            if (d->d_type == DT_DIR) {
                // Opened later without following a link, so it needs no lstat now.
                if (!isPackageFolder(name))
                    node.entries.push_back(Entry{QByteArray(name), -2, {}});
                continue;
            }
            struct stat st;
            bool mountPoint = false;
            if (!Mounts::statAt(::dirfd(dir), name, st, &mountPoint))
                continue; // gone or unreadable: passed over
            if (mountPoint)
                continue; // a file or folder of another volume mounted here
            if (S_ISDIR(st.st_mode)) {
                if (!isPackageFolder(name))
                    node.entries.push_back(Entry{QByteArray(name), -2, {}});
            } else if (S_ISREG(st.st_mode) && qint64(st.st_size) >= m_minSize) {
                node.entries.push_back(
                    Entry{QByteArray(name), -1, scannedFacts(st)});
            }
        }
        ::closedir(dir);
        std::sort(node.entries.begin(), node.entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
        for (size_t i = 0; i < node.entries.size(); ++i) {
            if (node.entries[i].child == -2) {
                node.entries[i].child = -1;
                folders.push_back({i, node.entries[i].name});
            }
        }
    }

    const qint64 m_minSize;
    const Settings& m_settings;
    const CancelToken m_cancel;
    const TrashLocation::WalkFilter m_trashes;
    std::vector<int> m_roots;  // descriptors of the scan folders
    Mounts::PointsBelow m_mountPoints; // below them, by the mount table
    std::vector<int> m_top;    // their nodes, in folder order
    std::deque<Node> m_nodes;  // references stay valid as it grows
    std::deque<int> m_queue;   // nodes waiting to be read
    int m_active = 0;          // nodes being read
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

} // namespace

std::vector<Collected> collect(const QStringList& folders, qint64 minSize, const Settings& settings,
                               const CancelToken& cancel, QStringList* leftOut)
{
    Walk walk(minSize, settings, cancel);
    QStringList wanted;
    for (const QString& folder : folders) {
        if (walk.admits(folder))
            wanted << folder;
    }
    // Opened under the bound of a volume's look: one that does not answer is
    // left out and the walk goes on with the others.
    const FolderLooks::Opened opened = FolderLooks::open(wanted);
    for (qsizetype i = 0; i < wanted.size(); ++i)
        walk.addRoot(wanted[i], opened.descriptors[size_t(i)]);
    if (leftOut)
        *leftOut = opened.silent;
    walk.run(std::max(1, settings.threads));
    if (cancel.isCancelled())
        return {};
    return walk.flatten();
}

std::vector<Collected> collapseIdentities(std::vector<Collected> files)
{
    struct Hash {
        size_t operator()(const FileFacts::FileId& id) const noexcept
        {
            return std::hash<quint64>()(quint64(id.inode) * 0x9E3779B97F4A7C15ull ^ quint64(id.device));
        }
    };
    std::unordered_set<FileFacts::FileId, Hash> seen;
    seen.reserve(files.size());
    std::vector<Collected> kept;
    kept.reserve(files.size());
    for (Collected& file : files) {
        if (seen.insert(file.facts.id).second)
            kept.push_back(std::move(file));
    }
    return kept;
}

std::vector<int> candidatesBySize(const std::vector<Collected>& files)
{
    std::vector<int> order(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return files[size_t(a)].facts.size > files[size_t(b)].facts.size; });
    std::vector<int> candidates;
    candidates.reserve(order.size());
    for (size_t i = 0; i < order.size();) {
        size_t end = i + 1;
        while (end < order.size() && files[size_t(order[end])].facts.size == files[size_t(order[i])].facts.size)
            ++end;
        if (end - i > 1)
            candidates.insert(candidates.end(), order.begin() + qsizetype(i), order.begin() + qsizetype(end));
        i = end;
    }
    return candidates;
}

} // namespace DuplicateStages
