#pragma once

#include "core/SmartScanEngine.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// A point where a fake engine's worker stops until the test opens it.
// Thread-safe. A closed gate gives up after 10 s, so a failing test ends.
class Gate {
public:
    void open();
    bool isWaiting() const;    // a worker is stopped at the gate now
    int timesReached() const;  // how often a worker arrived at it
    void pass();               // called by the worker

private:
    mutable QMutex m_mutex;
    QWaitCondition m_opened;
    bool m_open = false;
    int m_waiting = 0;
    int m_reached = 0;
};

// One scanAll() of the fake engine: the categories it hands out in order. Each
// category gets a report at its start (no items yet) and one with its items,
// both with the category's `fraction`, and is then handed out. The worker
// stops at `gate` after the start report of category `holdBefore` (-1: never;
// the number of categories: before the final report). Cancellation is looked
// at before each category, as the real engine does, so a category under way
// is still handed out after a stop.
struct FakeScanPlan {
    QList<CleanCategory> categories;
    QList<double> fractions; // per category; 0.1 * (index + 1) when missing
    int holdBefore = -1;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

// What every engine made by one factory shares: the plans of successive scans
// (the last one repeats), the fake Trash, and call counters.
struct FakeEngineScript {
    QList<FakeScanPlan> scans;

    // Removal: an item whose path is in `failingPaths` gives 0 bytes; an item
    // whose path was already removed gives 0 bytes; otherwise the item's size
    // and, when going to the Trash and the path is not in `deletedForGood`, a
    // Trash location "<trash>/<name>" that restore() accepts until the test
    // takes it out of `trashed`.
    QSet<QString> failingPaths;
    // A removal of a path in `partlyRemoved` stops midway: it frees the bytes
    // given and the item stays.
    QHash<QString, qint64> partlyRemoved;
    QSet<QString> deletedForGood;
    QString trashFolder = QStringLiteral("/fake-trash");
    // The batch stops at `deleteGate` after this many reports (-1: never).
    int holdAfterReports = -1;
    std::shared_ptr<Gate> deleteGate = std::make_shared<Gate>();

    // The guard's verdict: paths refused, with the reason; their removal gives 0 bytes.
    QHash<QString, QString> refusedPaths;
    // The walk under way, as runningBytes() reports it.
    std::atomic<qint64> runningBytes{0};

    // The fake disk: a path exists unless it was removed, moved to the fake
    // Trash or listed in vanishedPaths; a Trash location exists while it
    // holds an item; a place in takenPlaces exists and refuses a put-back.
    QMutex mutex; // guards the sets below
    QSet<QString> removedPaths;
    QSet<QString> vanishedPaths;
    QSet<QString> takenPlaces;
    QHash<QString, QString> trashed; // Trash location -> original path
    QSet<QString> restoreFails;      // Trash locations whose put-back fails
    // What a path measures now, when it is no longer what its scan found
    // (another tool emptied it: 0); a removal frees this much.
    QHash<QString, qint64> sizesNow;
    // What the Trash holds when the state reads it; none: the fake has no
    // Trash to read (its scans' Trash items are followed by their paths only).
    std::optional<CleanCategory> trashNow;

    std::atomic<int> scanCalls{0};
    std::atomic<int> scansReturned{0};
    std::atomic<int> deleteCalls{0};
    std::atomic<int> deletesReturned{0};
    std::atomic<int> restoreCalls{0};
    std::atomic<int> enginesMade{0};
    std::atomic<bool> lastUseTrash{true};
};

class FakeScanEngine : public SmartScanEngine {
public:
    explicit FakeScanEngine(std::shared_ptr<FakeEngineScript> script) : m_script(std::move(script)) {}

    static SmartScanEngineFactory factory(std::shared_ptr<FakeEngineScript> script);

    QList<CleanCategory> scanAll(const CancelToken& cancel, ScannerEngine::UpdateSink onUpdate,
                                 ScannerEngine::CategorySink onCategory) override;
    QList<ScannerEngine::DeletionOutcome> deleteItems(const QList<JunkItem>& items, bool useTrash,
                                                      const ScannerEngine::ProgressSink& progress,
                                                      const CancelToken& cancel) override;
    bool restore(const QString& trashedPath, const QString& originalPath) override;
    std::optional<QString> refusalReason(const JunkItem& item) const override;
    bool exists(const QString& path) const override;
    qint64 measure(const JunkItem& item) const override;
    std::optional<CleanCategory> readTrash() const override;
    qint64 runningBytes() const override { return m_script->runningBytes; }

private:
    std::shared_ptr<FakeEngineScript> m_script;
};

// A category of `type` with items of the given sizes, named "<type>-<n>" under
// "/fake/<type>/".
CleanCategory fakeCategory(CategoryType type, const QList<qint64>& sizes);
