// The hash stage. Candidates come in runs of equal size. Helper threads take
// jobs from one queue: first the prefix of every candidate in order; once a
// run's prefixes are all read, the members whose first bytes another member
// shares are queued to be read whole, ahead of the remaining prefixes. The
// calling thread settles the candidates in order and makes the reports, so
// they do not depend on which thread finished first.
#include "tools/duplicates/DuplicateStages.h"
#include "tools/duplicates/FileDigest.h"

#include <QHash>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace DuplicateStages {

namespace {

class HashRun {
public:
    HashRun(const std::vector<Collected>& files, const std::vector<int>& order, const Settings& settings,
            const CancelToken& cancel)
        : m_files(files), m_order(order), m_settings(settings), m_cancel(cancel), m_n(int(order.size())),
          m_prefix(size_t(m_n)), m_settled(size_t(m_n), 0), m_digests(size_t(m_n)), m_runOf(size_t(m_n))
    {
        // Runs of equal size: [begin, end) of positions in `order`.
        for (int i = 0; i < m_n;) {
            int end = i + 1;
            while (end < m_n && size(end) == size(i))
                ++end;
            m_runs.push_back({i, end, end - i});
            for (int k = i; k < end; ++k)
                m_runOf[size_t(k)] = int(m_runs.size()) - 1;
            i = end;
        }
    }

    std::vector<Digest> run(const HashReport& report)
    {
        std::vector<std::thread> helpers;
        const int threads = std::max(1, m_settings.threads);
        for (int i = 0; i < threads; ++i) {
            try {
                helpers.emplace_back([this] { work(); });
            } catch (...) {
                if (helpers.empty()) // not even one: hash on this thread, then report
                    work();
                break;
            }
        }
        settleInOrder(report);
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_workReady.notify_all();
        for (std::thread& t : helpers)
            t.join();
        return std::move(m_digests);
    }

private:
    struct Run {
        int begin, end, unread;
    };
    struct Job {
        int index;
        bool whole;
    };

    qint64 size(int position) const { return m_files[size_t(m_order[size_t(position)])].facts.size; }
    const Collected& file(int position) const { return m_files[size_t(m_order[size_t(position)])]; }

    void settleInOrder(const HashReport& report)
    {
        QHash<QByteArray, int> seen;
        int found = 0;
        int cursor = 0;
        std::unique_lock lock(m_mutex);
        while (cursor < m_n) {
            if (cursor % 10 == 0 && m_reported <= cursor) {
                m_reported = cursor + 1;
                lock.unlock();
                if (report)
                    report(cursor, found);
                lock.lock();
            }
            if (m_cancel.isCancelled())
                return;
            if (!m_settled[size_t(cursor)]) {
                // Cancellation raises no signal: look at it now and then.
                m_settledOne.wait_for(lock, std::chrono::milliseconds(50));
                continue;
            }
            if (const Digest& digest = m_digests[size_t(cursor)]; digest && ++seen[*digest] == 2)
                ++found;
            ++cursor;
        }
    }

    void work()
    {
        FileDigest reader(m_settings.chunkBytes);
        for (;;) {
            Job job{};
            {
                std::unique_lock lock(m_mutex);
                m_workReady.wait(lock, [this] {
                    return m_stopped || !m_whole.empty() || m_nextPrefix < m_n || m_settledCount == m_n;
                });
                if (m_stopped || m_settledCount == m_n || m_cancel.isCancelled())
                    return;
                if (!m_whole.empty()) {
                    job = {m_whole.front(), true};
                    m_whole.pop_front();
                } else {
                    job = {m_nextPrefix++, false};
                }
            }
            const Collected& f = file(job.index);
            FileDigest::Result result;
            if (!(m_settings.openHook && m_settings.openHook(FileFacts::decode(f.path))))
                result = reader.digest(f.path, f.facts, job.whole ? -1 : m_settings.prefixBytes, m_cancel);
            std::lock_guard lock(m_mutex);
            if (job.whole)
                settle(job.index, result.outcome == FileDigest::Outcome::done ? Digest(result.digest) : Digest());
            else
                prefixRead(job.index, result);
        }
    }

    // Under the lock.
    void prefixRead(int index, const FileDigest::Result& result)
    {
        if (result.outcome == FileDigest::Outcome::done)
            m_prefix[size_t(index)] = {result.digest, result.whole};
        else
            settle(index, {}); // unreadable or changed: in no group
        Run& run = m_runs[size_t(m_runOf[size_t(index)])];
        if (--run.unread > 0)
            return;
        // The run's prefixes are in: split it by its first bytes.
        QHash<QByteArray, std::vector<int>> byPrefix;
        for (int k = run.begin; k < run.end; ++k) {
            if (!m_settled[size_t(k)])
                byPrefix[m_prefix[size_t(k)].digest].push_back(k);
        }
        std::vector<int> toRead;
        for (auto it = byPrefix.cbegin(); it != byPrefix.cend(); ++it) {
            const std::vector<int>& members = it.value();
            for (int k : members) {
                if (members.size() < 2)
                    settle(k, {}); // first bytes of its own: no copy anywhere
                else if (m_prefix[size_t(k)].whole)
                    settle(k, m_prefix[size_t(k)].digest);
                else
                    toRead.push_back(k);
            }
        }
        std::sort(toRead.begin(), toRead.end());
        m_whole.insert(m_whole.end(), toRead.begin(), toRead.end());
        for (int k = run.begin; k < run.end; ++k)
            m_prefix[size_t(k)] = {};
        m_workReady.notify_all();
    }

    void settle(int index, Digest digest)
    {
        m_digests[size_t(index)] = std::move(digest);
        m_settled[size_t(index)] = 1;
        m_settledOne.notify_one();
        if (++m_settledCount == m_n)
            m_workReady.notify_all(); // nothing is left to do
    }

    struct Prefix {
        QByteArray digest;
        bool whole = false;
    };

    const std::vector<Collected>& m_files;
    const std::vector<int>& m_order;
    const Settings& m_settings;
    const CancelToken m_cancel;
    const int m_n;

    std::mutex m_mutex;
    std::condition_variable m_workReady;  // helpers wait for jobs
    std::condition_variable m_settledOne; // the calling thread waits for settlements
    std::vector<Run> m_runs;
    std::vector<Prefix> m_prefix;
    std::vector<char> m_settled;
    std::vector<Digest> m_digests;
    std::vector<int> m_runOf;
    std::deque<int> m_whole; // positions to read whole, before further prefixes
    int m_nextPrefix = 0;
    int m_settledCount = 0;
    int m_reported = 0; // reports made: for positions below this
    bool m_stopped = false;
};

} // namespace

std::vector<Digest> hashCandidates(const std::vector<Collected>& files, const std::vector<int>& order,
                                   const Settings& settings, const HashReport& report, const CancelToken& cancel)
{
    if (order.empty())
        return {};
    HashRun run(files, order, settings, cancel);
    return run.run(report);
}

} // namespace DuplicateStages
