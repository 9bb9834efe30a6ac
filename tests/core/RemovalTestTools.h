#pragma once

// Small tools shared by the removal tests: reading Trash records and holding
// the single removals of a batch at a gate.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWaitCondition>

#include <algorithm>
#include <sys/stat.h>

namespace RemovalTest {

// The record of an entry of a trash's files folder: <trash>/info/<name>.trashinfo.
inline QString recordPath(const QString& trashedPath)
{
    const QFileInfo fi(trashedPath);
    return QFileInfo(fi.absolutePath()).absolutePath() + QStringLiteral("/info/") + fi.fileName()
           + QStringLiteral(".trashinfo");
}

// The decoded Path= line of a record; empty when there is none.
inline QString recordedPath(const QString& trashedPath)
{
    QFile f(recordPath(trashedPath));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("Path="))
            return QFile::decodeName(QByteArray::fromPercentEncoding(line.mid(5)));
    }
    return {};
}

// True when something (a broken link too) lies at `path`.
inline bool present(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

inline bool isLink(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

inline QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Names in a folder, hidden ones included, sorted.
inline QStringList namesIn(const QString& dir)
{
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Holds every single removal of a batch until the test releases it, and keeps
// an ordered log of starts and reports ("start 3", "report 1") as they happen.
// The hook runs on the batch's workers, the reports on the batch's thread.
class Gate {
public:
    // The removal start hook: logs the start and waits for release(index).
    void enter(qsizetype index)
    {
        QMutexLocker lock(&m_mutex);
        m_log << QStringLiteral("start %1").arg(index);
        m_entered << index;
        ++m_held;
        m_peak = std::max(m_peak, m_held);
        m_changed.wakeAll();
        while (!m_released.contains(index) && !m_all)
            m_changed.wait(&m_mutex);
        --m_held;
    }
    void logReport(qint64 completed)
    {
        QMutexLocker lock(&m_mutex);
        m_log << QStringLiteral("report %1").arg(completed);
        ++m_reports;
        m_changed.wakeAll();
    }
    void release(qsizetype index)
    {
        QMutexLocker lock(&m_mutex);
        m_released.insert(index);
        m_changed.wakeAll();
    }
    void releaseAll()
    {
        QMutexLocker lock(&m_mutex);
        m_all = true;
        m_changed.wakeAll();
    }
    // Waits until `count` removals have started; false after 20 s.
    bool waitStarted(int count) { return waitFor([&] { return m_entered.size() >= count; }); }
    // Waits until `count` reports have been made; false after 20 s.
    bool waitReports(int count) { return waitFor([&] { return m_reports >= count; }); }

    // The elements whose removal has started, sorted.
    QList<qsizetype> started() const
    {
        QMutexLocker lock(&m_mutex);
        QList<qsizetype> sorted = m_entered;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
    QStringList log() const
    {
        QMutexLocker lock(&m_mutex);
        return m_log;
    }
    int peak() const
    {
        QMutexLocker lock(&m_mutex);
        return m_peak;
    }

private:
    template <typename Pred>
    bool waitFor(Pred done)
    {
        QMutexLocker lock(&m_mutex);
        QDeadlineTimer deadline(20'000);
        while (!done()) {
            if (!m_changed.wait(&m_mutex, deadline))
                return done();
        }
        return true;
    }

    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    QList<qsizetype> m_entered;
    QSet<qsizetype> m_released;
    QStringList m_log;
    bool m_all = false;
    int m_held = 0;
    int m_peak = 0;
    int m_reports = 0;
};

} // namespace RemovalTest
