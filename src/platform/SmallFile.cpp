/*
 * Whole-file reading and replacing of small files through raw POSIX descriptors. read() and
 * readOwn() each open the name once, check what they got with fstat on that same descriptor, and
 * read through readToEnd, which refuses anything past the limit. replace() never writes at the
 * name itself: it writes a fresh hidden file beside it with writeAll, flushes it through
 * syncToDisk and renames it over the name. syncToDisk uses the hook set by setSyncStep, kept
 * behind a mutex because any thread may call these functions.
 */
#include "platform/SmallFile.h"

#include "platform/FileFacts.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SmallFile {

namespace {

// Reads the open file `fd` to its end. nullopt when a read fails or the file
// holds more than `limit` bytes (one byte past the limit is asked for, so a
// file that grew after its size was looked at is refused too).
std::optional<QByteArray> readToEnd(int fd, qint64 limit)
{
    // The buffer is one byte longer than the limit. With a limit of 1048576, a file that fills all
    // 1048577 bytes is too large, while one that stops at 1048576 bytes is accepted.
    QByteArray data(qsizetype(limit) + 1, Qt::Uninitialized);
    qsizetype used = 0;
    // The loop ends when the buffer is full or a read returns 0 at the end of the file; short
    // reads just continue from `used`.
    while (used < data.size()) {
        const ssize_t n = ::read(fd, data.data() + used, size_t(data.size() - used));
        // A read interrupted by a signal is retried, not treated as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        used += n;
    }
    // Only a file that filled the spare byte gets here with used > limit. The caller tells this
    // case from a read error by errno, which this path leaves untouched.
    if (used > limit)
        return std::nullopt;
    data.resize(used);
    return data;
}

// Writes every byte of `bytes`, looping because write may accept fewer bytes than it was given.
bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A zero return counts as a failure because otherwise the loop would make no progress;
        // errno may then be unset, which replace() maps to EIO.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QString largerThan(qint64 limit)
{
    // Whole multiples of 1 MiB are given in MB: 2097152 gives "is larger than 2 MB", while 1500000
    // and 0 are given in bytes.
    if (limit > 0 && limit % (1 << 20) == 0)
        return QStringLiteral("is larger than %1 MB").arg(limit >> 20);
    return QStringLiteral("is larger than %1 bytes").arg(limit);
}

QString notWritten(int error) { return QStringLiteral("cannot be written (%1)").arg(qt_error_string(error)); }

// Guards g_syncStep, which setSyncStep may change while replace() runs on another thread.
QMutex g_syncMutex;
SyncStep g_syncStep;

int syncToDisk(int fd)
{
    // The step is copied under the lock and called outside it, so a slow hook never holds the
    // mutex.
    SyncStep step;
    {
        QMutexLocker lock(&g_syncMutex);
        step = g_syncStep;
    }
    // An empty std::function tests false, so the default flush is fsync(2).
    return step ? step(fd) : ::fsync(fd);
}

// A descriptor closed when it goes out of scope.
struct Fd {
    // -1 means no descriptor is held, so the destructor closes nothing.
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::optional<QByteArray> read(const QString& path, qint64 limit)
{
    // O_NOFOLLOW refuses a link at the last name, and O_NONBLOCK keeps the open from waiting on a
    // FIFO that has no writer. The checks below all look at this one descriptor.
    Fd file{::open(FileFacts::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW)};
    if (file.fd < 0)
        return std::nullopt;
    struct stat st {};
    // The size check here refuses early; readToEnd still refuses a file that grew afterwards.
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit)
        return std::nullopt;
    return readToEnd(file.fd, limit);
}

OwnFile readOwn(const QString& path, qint64 limit)
{
    const QByteArray name = FileFacts::encode(path);
    if (name.isEmpty())
        return {OwnFile::State::Refused, {}, QStringLiteral("cannot be named")};
    // O_RDWR means a file this user can read but not write is refused, under the default branch
    // below.
    Fd file{::open(name.constData(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) {
        switch (errno) {
        case ENOENT:
            // A default OwnFile has the state Missing, with no bytes and no refusal.
            return {};
        case ELOOP:
            // With O_NOFOLLOW, a symbolic link at the name fails with ELOOP.
            return {OwnFile::State::Refused, {}, QStringLiteral("is a link")};
        case EISDIR: // a folder
        case ENXIO:  // a socket
        case ENODEV:
            return {OwnFile::State::Refused, {}, QStringLiteral("is not a regular file")};
        default:
            return {OwnFile::State::Refused, {},
                    QStringLiteral("cannot be read and written (%1)").arg(qt_error_string(errno))};
        }
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        return {OwnFile::State::Refused, {}, QStringLiteral("cannot be read (%1)").arg(qt_error_string(errno))};
    if (!S_ISREG(st.st_mode))
        return {OwnFile::State::Refused, {}, QStringLiteral("is not a regular file")};
    if (st.st_size > limit)
        return {OwnFile::State::Refused, {}, largerThan(limit)};
    if (st.st_uid != ::geteuid())
        return {OwnFile::State::Refused, {}, QStringLiteral("belongs to another user")};
    // errno is cleared so that a nullopt with errno still 0 can only mean the file grew past the
    // limit.
    errno = 0;
    std::optional<QByteArray> bytes = readToEnd(file.fd, limit);
    if (!bytes) {
        return {OwnFile::State::Refused, {},
                errno != 0 ? QStringLiteral("cannot be read (%1)").arg(qt_error_string(errno)) : largerThan(limit)};
    }
    return {OwnFile::State::Read, std::move(*bytes), {}};
}

std::optional<QString> replace(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    const QByteArray folder = FileFacts::encode(info.path());
    const QByteArray name = FileFacts::encode(info.fileName());
    if (folder.isEmpty() || name.isEmpty() || name == "." || name == "..")
        return QStringLiteral("cannot be named");
    // The folder is reached as the user laid it out (links included); only
    // the entry at the name is never followed.
    Fd dir{::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    // A missing folder is made with all its parents, then opened once more. Any other open failure
    // is reported as it is.
    if (dir.fd < 0 && errno == ENOENT && QDir().mkpath(info.path()))
        dir.fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd < 0)
        return notWritten(errno);

    QByteArray fresh;
    Fd file;
    // Tries up to 100 random names of the form ".<name>.<base-36 number>". O_EXCL never takes an
    // entry that exists, so EEXIST leads to a new name and any other error ends the call.
    for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
        fresh = '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        file.fd = ::openat(dir.fd, fresh.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                           0600);
        if (file.fd < 0 && errno != EEXIST)
            return notWritten(errno);
    }
    // When all 100 names were taken, the failure is reported as EEXIST.
    if (file.fd < 0)
        return notWritten(EEXIST);

    int error = 0;
    // errno is cleared so that a failure which sets no errno is reported as EIO rather than as a
    // stale code.
    errno = 0;
    if (!writeAll(file.fd, bytes) || syncToDisk(file.fd) != 0)
        error = errno != 0 ? errno : EIO;
    // The descriptor is taken out of the Fd before it is closed, so the destructor does not close
    // it again; an error from close still counts.
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // The rename happens only after a complete write, flush and close, within the one folder
    // descriptor. A folder at the name makes it fail, and the old entry is left as it was.
    if (error == 0 && ::renameat(dir.fd, fresh.constData(), dir.fd, name.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlinkat(dir.fd, fresh.constData(), 0);
        return notWritten(error);
    }
    // The new name lasts a crash too; a folder that cannot be flushed changes
    // nothing of what was written.
    ::fsync(dir.fd);
    return std::nullopt;
}

void setSyncStep(SyncStep step)
{
    // Replaces the hook under the mutex that syncToDisk reads it with; an empty step brings back
    // fsync.
    QMutexLocker lock(&g_syncMutex);
    g_syncStep = std::move(step);
}

} // namespace SmallFile
