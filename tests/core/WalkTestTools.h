#pragma once

// Tools shared by the folder-walk tests: an independent measure to compare
// the walk with, and small fixture helpers.

#include "platform/FileFacts.h"

#include <QDir>
#include <QString>
#include <QtTest>

#include <fcntl.h>
#include <ftw.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace WalkTest {

// An independent measure to compare the walk with: nftw over the tree, by the
// rules the settings give. Folders named in `refused` count as unreadable.
struct Oracle {
    bool hidden = false;
    bool packages = false;
    bool logical = false;
    bool oneFileSystem = false;
    std::set<std::pair<dev_t, ino_t>> skip;
    std::set<std::string> refused;
};

struct OracleRun {
    Oracle rules;
    dev_t device = 0;
    std::set<std::pair<dev_t, ino_t>>* seen = nullptr;
    qint64 bytes = 0;
    qint64 entries = 0;
};
inline OracleRun* g_run = nullptr;

inline int oracleVisit(const char* path, const struct stat* st, int type, FTW* ftw)
{
    OracleRun& r = *g_run;
    if (ftw->level == 0) {
        r.device = st->st_dev;
        return FTW_CONTINUE;
    }
    const char* name = path + ftw->base;
    const bool folder = type == FTW_D || type == FTW_DNR;
    const auto pass = folder ? FTW_SKIP_SUBTREE : FTW_CONTINUE;
    if (name[0] == '.' && !r.rules.hidden)
        return pass;
    if (type == FTW_SL || type == FTW_SLN || type == FTW_NS)
        return FTW_CONTINUE;
    if (r.rules.oneFileSystem && st->st_dev != r.device)
        return pass;
    if (folder && r.rules.skip.count({st->st_dev, st->st_ino}))
        return pass;
    if (!folder && st->st_nlink > 1 && !r.seen->insert({st->st_dev, st->st_ino}).second)
        return FTW_CONTINUE;
    ++r.entries;
    r.bytes += r.rules.logical ? (folder ? 0 : qint64(st->st_size)) : qint64(st->st_blocks) * 512;
    if (folder && r.rules.refused.count(name))
        return FTW_SKIP_SUBTREE;
    if (folder && !r.rules.packages && FileFacts::isPackageName(FileFacts::decode(name)))
        return FTW_SKIP_SUBTREE;
    return FTW_CONTINUE;
}

// The oracle's (bytes, entries) below `root`; `seen` carries the hard links
// counted over several calls.
inline std::pair<qint64, qint64> oracle(const QString& root, const Oracle& rules,
                                 std::set<std::pair<dev_t, ino_t>>* seen = nullptr)
{
    std::set<std::pair<dev_t, ino_t>> own;
    OracleRun run{rules, 0, seen ? seen : &own, 0, 0};
    g_run = &run;
    ::nftw(FileFacts::encode(root).constData(), oracleVisit, 16, FTW_PHYS | FTW_ACTIONRETVAL);
    g_run = nullptr;
    return {run.bytes, run.entries};
}

inline struct stat lstatOf(const QString& path)
{
    struct stat st {};
    ::lstat(FileFacts::encode(path).constData(), &st);
    return st;
}

inline void writeRaw(const QByteArray& path, qint64 bytes)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    const QByteArray chunk(int(bytes), 'x');
    QCOMPARE(::write(fd, chunk.constData(), size_t(chunk.size())), ssize_t(chunk.size()));
    ::close(fd);
}

inline void hardLink(const QString& from, const QString& to)
{
    QCOMPARE(::link(FileFacts::encode(from).constData(), FileFacts::encode(to).constData()), 0);
}

inline int openDescriptors()
{
    return int(QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

} // namespace WalkTest
