/*
 * Computes a SHA-256 digest of a file, or of its first bytes, while checking that the file read is
 * the one expected and did not change during the read. openForReading refuses a path that has
 * become a mount point and opens without following links. The Descriptor closes the file on every
 * return. digest compares fstat facts with the expected facts before reading and with its own
 * earlier fstat after reading. It hashes through one reusable buffer and a digest context that the
 * object owns.
 */
#include "tools/duplicates/FileDigest.h"

#include "platform/Mounts.h"

#include <openssl/evp.h>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int openForReading(const QByteArray& path)
{
    // A volume mounted on the file since it was collected is another's (and
    // its server may be gone): it is told without a request to it.
    struct stat st {};
    bool mountPoint = false;
    // Failing with EXDEV here means the digest reports the path as unreadable without ever opening
    // it on the other volume.
    if (Mounts::statAt(AT_FDCWD, path.constData(), st, &mountPoint) && mountPoint) {
        errno = EXDEV;
        return -1;
    }
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.constData(), flags | O_NOATIME);
    // The retry only drops O_NOATIME; every other flag is kept.
    if (fd < 0 && errno == EPERM) // O_NOATIME is for the file's owner only
        fd = ::open(path.constData(), flags);
    return fd;
}

struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// The buffer is never smaller than 4096 bytes, so a chunkBytes of 100 still reads 4096 bytes at a
// time. A failed fetch or context allocation leaves a null pointer, which digest turns into an
// unreadable result.
FileDigest::FileDigest(qint64 chunkBytes)
    : m_buffer(qsizetype(std::max<qint64>(chunkBytes, 4096)), Qt::Uninitialized),
      m_md(EVP_MD_fetch(nullptr, "SHA256", nullptr)), m_ctx(EVP_MD_CTX_new())
{
}

FileDigest::~FileDigest()
{
    EVP_MD_CTX_free(m_ctx);
    EVP_MD_free(m_md);
}

FileDigest::Result FileDigest::digest(const QByteArray& path, const std::optional<ScannedFacts>& expected,
                                      qint64 limit, const CancelToken& cancel)
{
    if (!m_md || !m_ctx || path.isEmpty())
        return {};
    const Descriptor file{openForReading(path)};
    if (file.fd < 0)
        return {};
    struct stat before;
    if (::fstat(file.fd, &before) != 0)
        return {};
    if (!S_ISREG(before.st_mode))
        return {Outcome::changed, {}, false, 0};
    if (expected && scannedFacts(before) != *expected)
        return {Outcome::changed, {}, false, 0};

    const qint64 size = before.st_size;
    const bool whole = limit < 0 || size <= limit;
    // The sequential-read hint is given only for a whole read longer than one buffer; a prefix
    // read or a single-chunk file skips it.
    if (whole && size > m_buffer.size())
        ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (EVP_DigestInit_ex(m_ctx, m_md, nullptr) != 1)
        return {};
    // A whole read goes on to the end of the file, so a file that grew is seen.
    const qint64 wanted = whole ? -1 : limit;
    qint64 total = 0;
    for (;;) {
        if (cancel.isCancelled())
            return {Outcome::cancelled, {}, false, total};
        qint64 ask = m_buffer.size();
        if (wanted >= 0)
            ask = std::min(ask, wanted - total);
        if (ask == 0)
            break;
        const ssize_t n = ::read(file.fd, m_buffer.data(), size_t(ask));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return {};
        }
        if (n == 0)
            break;
        if (EVP_DigestUpdate(m_ctx, m_buffer.constData(), size_t(n)) != 1)
            return {};
        total += n;
        if (m_chunkHook)
            m_chunkHook(total);
    }
    struct stat after;
    if (::fstat(file.fd, &after) != 0)
        return {};
    const qint64 expectedRead = whole ? size : limit;
    // A file that shrank reads short, and one that grew during a whole read reads past size; both
    // count as changed, as do any new size or date.
    if (total != expectedRead || scannedFacts(after) != scannedFacts(before))
        return {Outcome::changed, {}, false, total};
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_ctx, reinterpret_cast<unsigned char*>(out.data()), &length) != 1)
        return {};
    out.resize(length);
    return {Outcome::done, out, whole, total};
}
