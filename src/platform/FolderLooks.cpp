#include "platform/FolderLooks.h"

#include "platform/FileFacts.h"
#include "platform/VolumeLooks.h"

#include <memory>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace FolderLooks {

namespace {

// What the looks opened, shared with their threads: a look that ends after
// the call has returned closes what it opened.
struct Shared {
    std::mutex mutex;
    std::vector<int> descriptors;
    bool taken = false; // the call has returned
};

} // namespace

Opened open(const QStringList& folders)
{
    const auto shared = std::make_shared<Shared>();
    shared->descriptors.assign(size_t(folders.size()), -1);
    std::vector<QByteArray> paths;
    QList<QByteArray> keys;
    for (const QString& folder : folders) {
        paths.push_back(FileFacts::encode(folder));
        // The folder itself, not its volume: a home's other folders answer
        // while one of them is a share that does not.
        keys << QByteArrayLiteral("folder ") + paths.back();
    }
    const VolumeLooks::Answers answers = VolumeLooks::run(keys, [shared, paths](qsizetype i) {
        const QByteArray& path = paths[size_t(i)];
        const int fd = path.isEmpty() ? -1 : ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::lock_guard lock(shared->mutex);
        if (shared->taken) {
            if (fd >= 0)
                ::close(fd);
        } else {
            shared->descriptors[size_t(i)] = fd;
        }
        return QStringList();
    });

    Opened out;
    out.descriptors.assign(size_t(folders.size()), -1);
    std::lock_guard lock(shared->mutex);
    shared->taken = true;
    for (size_t i = 0; i < out.descriptors.size(); ++i) {
        int& fd = shared->descriptors[i];
        if (answers.found[i]) {
            out.descriptors[i] = std::exchange(fd, -1);
            continue;
        }
        // Answered just past the bound: too late all the same.
        if (fd >= 0)
            ::close(std::exchange(fd, -1));
        out.silent << folders[qsizetype(i)];
    }
    return out;
}

QStringList silent(const QStringList& folders)
{
    Opened opened = open(folders);
    for (int fd : opened.descriptors) {
        if (fd >= 0)
            ::close(fd);
    }
    return opened.silent;
}

} // namespace FolderLooks
