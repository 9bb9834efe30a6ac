#include "core/TrashMonitor.h"

#include "platform/FileFacts.h"

#include <QSet>

#include <utility>

#include <fts.h>
#include <sys/stat.h>

namespace {

// Sums allocated sizes, counting a file with several hard links once.
class SizeSum {
public:
    explicit SizeSum(const CancelToken& cancel) : m_cancel(cancel) {}

    void addEntry(const QString& path)
    {
        struct stat st {};
        if (::lstat(FileFacts::encode(path).constData(), &st) != 0)
            return;
        if (S_ISDIR(st.st_mode))
            addBelow(path);
        else
            add(st);
    }

    qint64 total() const { return m_total; }

private:
    // Everything below the folder, not the folder itself. FTS_PHYSICAL reads
    // entries with lstat and never follows a link; FTS_NOCHDIR keeps the
    // working folder.
    void addBelow(const QString& folder)
    {
        QByteArray encoded = FileFacts::encode(folder);
        char* roots[] = {encoded.data(), nullptr};
        FTS* fts = ::fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR, nullptr);
        if (!fts)
            return;
        while (FTSENT* e = ::fts_read(fts)) {
            if (m_cancel.isCancelled())
                break;
            if (e->fts_level == FTS_ROOTLEVEL || e->fts_info == FTS_DP || e->fts_info == FTS_NS
                || e->fts_info == FTS_ERR)
                continue;
            add(*e->fts_statp);
        }
        ::fts_close(fts);
    }

    void add(const struct stat& st)
    {
        if (!S_ISDIR(st.st_mode) && st.st_nlink > 1) {
            const std::pair<quint64, quint64> id{quint64(st.st_dev), quint64(st.st_ino)};
            if (m_seen.contains(id))
                return;
            m_seen.insert(id);
        }
        m_total += qint64(st.st_blocks) * 512;
    }

    CancelToken m_cancel;
    QSet<std::pair<quint64, quint64>> m_seen; // (device, inode)
    qint64 m_total = 0;
};

} // namespace

qint64 TrashMonitor::totalAllocatedSize(const QStringList& entries, const CancelToken& cancel)
{
    SizeSum sum(cancel);
    for (const QString& entry : entries) {
        if (cancel.isCancelled())
            break;
        sum.addEntry(entry);
    }
    return sum.total();
}
