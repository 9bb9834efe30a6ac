#pragma once

#include "core/Async.h"
#include "tools/duplicates/DuplicateRecords.h"

#include <QByteArray>

#include <functional>
#include <optional>

struct evp_md_ctx_st;
struct evp_md_st;

// Reads one file for its SHA-256 digest (OpenSSL EVP), safely for a file the
// user may be changing: opened without following a link (O_NOFOLLOW), without
// blocking on a FIFO or device put in its place (O_NONBLOCK) and without
// touching its access time where the system allows it (O_NOATIME, retried
// without on EPERM); then fstat must show a regular file, and, when facts are
// expected, that very file with the same size and date; after the read its
// size and date must be unchanged. One reader per thread: it owns its buffer
// and digest context. Not thread-safe.
class FileDigest {
public:
    enum class Outcome {
        done,       // digest holds the SHA-256 of what was read
        unreadable, // could not be opened or read
        changed,    // not the expected file, or changed while it was read
        cancelled,  // stopped between two reads
    };
    struct Result {
        Outcome outcome = Outcome::unreadable;
        QByteArray digest; // 32 bytes when done
        bool whole = false; // the digest covers the whole file
        qint64 bytesRead = 0;
    };

    explicit FileDigest(qint64 chunkBytes = 1 << 20);
    ~FileDigest();
    FileDigest(const FileDigest&) = delete;
    FileDigest& operator=(const FileDigest&) = delete;

    // The digest of the first `limit` bytes of the file at `path`, or of the
    // whole file when it is no longer than `limit` or `limit` is negative.
    // Reads `chunkBytes` at a time and looks at `cancel` before each read.
    Result digest(const QByteArray& path, const std::optional<ScannedFacts>& expected, qint64 limit,
                  const CancelToken& cancel = {});

    // Test seam: called after each read with the bytes read so far.
    void setChunkHook(std::function<void(qint64 bytesRead)> hook) { m_chunkHook = std::move(hook); }

private:
    std::function<void(qint64)> m_chunkHook;
    QByteArray m_buffer;
    evp_md_st* m_md = nullptr;
    evp_md_ctx_st* m_ctx = nullptr;
};
