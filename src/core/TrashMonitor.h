#pragma once

#include "core/Async.h"
#include "core/ScannerEngine.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

// Keeps the figures of the user's Trash current (the home trash and the user's
// trashes on the mounted volumes that answer, Trash::findLayout): its item
// count, the allocated size of everything in it, whether it can be read, which
// volumes did not answer, the progress of emptying it and what the last
// emptying left. Re-reads every refresh interval (10 s), when the application
// becomes active and after DiskEvents::diskChanged, each time only when the
// trashes' modification dates or the home trash's readability changed since
// the last measurement.
//
// Nothing waits on the file system on the main thread: the reading (the
// volumes, the trashes' stamps and listings) and the size sum run on worker
// threads. Whatever is done on another volume's trash (finding, listing,
// measuring, emptying it) is one look under VolumeLooks' bound per volume:
// a volume that stops answering is left out, named, and not looked at again
// while its look still hangs; the home trash is read, measured and emptied
// whatever the volumes do. A refresh while a reading runs makes one more
// reading after it (whose result replaces it); a refresh while the size sum
// runs is dropped.
//
// Main thread only.
class TrashMonitor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qint64 bytes READ bytes NOTIFY bytesChanged)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemCountChanged)
    Q_PROPERTY(bool isEmptying READ isEmptying NOTIFY isEmptyingChanged)
    Q_PROPERTY(bool isReadable READ isReadable NOTIFY isReadableChanged)
    Q_PROPERTY(bool isMeasuring READ isMeasuring NOTIFY isMeasuringChanged)
    // Volumes left out of the last reading or measurement because they did
    // not answer in time (VolumeLooks), by their top folders: their trashes
    // are not counted.
    Q_PROPERTY(int silentVolumes READ silentVolumes NOTIFY silentVolumesChanged)
    Q_PROPERTY(QStringList leftOutVolumes READ leftOutVolumes NOTIFY silentVolumesChanged)
    // What the last emptying left (emptyReport()): until the next emptying
    // starts or the Trash changes after it.
    Q_PROPERTY(bool hasEmptyReport READ hasEmptyReport NOTIFY emptyReportChanged)
    // Items of a clean are being put back from the Trash: emptying waits.
    Q_PROPERTY(bool isRestoring READ isRestoring NOTIFY isRestoringChanged)
    // The progress of the running emptying, as its four fields; hasEmptyProgress
    // is false before the first report and when no emptying runs.
    Q_PROPERTY(bool hasEmptyProgress READ hasEmptyProgress NOTIFY emptyProgressChanged)
    Q_PROPERTY(qint64 emptyCompleted READ emptyCompleted NOTIFY emptyProgressChanged)
    Q_PROPERTY(qint64 emptyTotal READ emptyTotal NOTIFY emptyProgressChanged)
    Q_PROPERTY(QString emptyCurrentName READ emptyCurrentName NOTIFY emptyProgressChanged)
    Q_PROPERTY(qint64 emptyFreed READ emptyFreed NOTIFY emptyProgressChanged)

public:
    using Progress = ScannerEngine::DeletionProgress;
    using EmptyOutcome = ScannerEngine::EmptyOutcome;
    // Removes everything in the Trash for good on a worker thread, reporting
    // after each item; returns the bytes freed.
    using EmptyJob = std::function<qint64(const ScannerEngine::ProgressSink& progress, const CancelToken& cancel)>;
    // The same, saying also what stayed and which volumes were left out.
    using EmptyWork = std::function<EmptyOutcome(const ScannerEngine::ProgressSink& progress, const CancelToken& cancel)>;
    // Sums the allocated sizes of the listed entries on a worker thread;
    // `progress`, when given, moves as the sum goes (the bound on a volume
    // counts from its last move).
    using Measurer =
        std::function<qint64(const QStringList& entries, const CancelToken& cancel, std::atomic<qint64>* progress)>;
    // The trashes of one volume as a reading found them.
    struct VolumePart {
        QString top;      // the volume's top folder
        QByteArray key;   // VolumeLooks' key for it
        QByteArray stamp; // Trash::stamp() of its trashes
        QStringList entries;
    };
    // One reading of the trashes, made on a worker thread.
    struct Reading {
        QByteArray homeStamp;                   // Trash::stamp() of the home trash
        std::optional<QStringList> homeEntries; // nullopt: the home trash could not be listed
        QList<VolumePart> volumes;              // the volumes that answered, with trashes
        QStringList silent;                     // top folders of the volumes that did not answer
        // Every trash's stamp, the home trash's first.
        QByteArray stamp() const;
        int entryCount() const;
    };
    using Reader = std::function<Reading()>;
    // The reading of the trashes: the home trash's stamp and entries (a home
    // Trash folder that was never made is empty, not unreadable), and per
    // volume (Trash::findLayout) its trashes' stamp and entries, taken under
    // VolumeLooks' bound. Blocking; any thread but the window's.
    static Reading read();
    // What measuring a reading found: the bytes of the home trash and of the
    // volumes that answered; those that did not, with how many entries of
    // theirs were left out; the stamp of what was measured.
    struct Measured {
        qint64 bytes = 0;
        QStringList silent;
        int leftOutEntries = 0;
        QByteArray stamp;
    };
    // Measures the home trash's entries with `measurer` here and each
    // volume's in a look under VolumeLooks' bound. Blocking; any thread but
    // the window's; returns at once when `cancel` is set.
    static Measured measure(const Measurer& measurer, const Reading& reading, const CancelToken& cancel);

    // What the last emptying left.
    struct EmptyReport {
        int stayed = 0;        // items that stayed, whole or in part
        QString firstName;     // the first of them
        QString firstReason;   // why it stayed
        QStringList leftOut;   // top folders of the volumes whose trashes were left out
        friend bool operator==(const EmptyReport&, const EmptyReport&) = default;
    };

    // Starts the refresh timer and measures the Trash (refresh(true)), unless
    // the first reading is held.
    // No default argument: QML (Qt 6.4) makes its own instance of a
    // default-constructible singleton instead of asking create().
    explicit TrashMonitor(QObject* parent);
    // Cancels a running measurement or emptying; their results are dropped.
    ~TrashMonitor() override;

    // The application's one monitor, made on first use.
    static TrashMonitor& shared();
    // A monitor made while held reads nothing until startReading() and
    // shows itself measuring meanwhile: the application holds the first
    // reading until its window has drawn a frame.
    static void holdFirstReading(bool hold);
    // Ends the hold with a forced refresh; nothing for a monitor not held.
    Q_INVOKABLE void startReading();
    // The QML singleton: shared(), owned by C++.
    static TrashMonitor* create(QQmlEngine*, QJSEngine*);

    qint64 bytes() const { return m_bytes; }
    int itemCount() const { return m_itemCount; }
    bool isEmptying() const { return m_isEmptying; }
    bool isReadable() const { return m_isReadable; }
    bool isMeasuring() const { return m_isMeasuring; }
    int silentVolumes() const { return int(m_leftOutVolumes.size()); }
    QStringList leftOutVolumes() const { return m_leftOutVolumes; }
    bool hasEmptyReport() const { return m_emptyReport.has_value(); }
    // Nothing when the last emptying left nothing, or the Trash changed since.
    std::optional<EmptyReport> emptyReport() const { return m_emptyReport; }
    // A reading runs (its figures are not published yet).
    bool isReading() const { return m_reading; }
    bool isRestoring() const { return m_isRestoring; }
    // Set by the smart scan's undo while it puts items back.
    void setRestoring(bool value);
    std::optional<Progress> emptyProgress() const { return m_emptyProgress; }
    bool hasEmptyProgress() const { return m_emptyProgress.has_value(); }
    qint64 emptyCompleted() const { return m_emptyProgress ? m_emptyProgress->completed : 0; }
    qint64 emptyTotal() const { return m_emptyProgress ? m_emptyProgress->total : 0; }
    QString emptyCurrentName() const { return m_emptyProgress ? m_emptyProgress->currentName : QString(); }
    qint64 emptyFreed() const { return m_emptyProgress ? m_emptyProgress->freed : 0; }

    // Reads the trashes on a worker and then, unless (unforced) their stamp
    // is the one of the last measurement and the home trash's readability is
    // unchanged, publishes the count and starts measuring them. Dropped while
    // a measurement runs; while a reading runs, another follows it. An
    // unreadable home trash sets isReadable false and itemCount 0 and keeps
    // bytes; a Trash folder that does not exist yet is empty. Returns at once.
    Q_INVOKABLE void refresh(bool force = false);

    // Empties the Trash for good, publishing the progress; then keeps what
    // it left as emptyReport(), posts DiskEvents::diskChanged and refreshes
    // (forced). Returns the bytes freed; 0 at once, changing nothing, while
    // an emptying runs or items are being put back (emptying then would
    // delete what the user asked back).
    QCoro::Task<qint64> empty();
    // empty() started, its result dropped. Not for the interface: every
    // control empties through ForGoodGate, which asks first.
    void startEmptying();
    // Shows the Trash folder in the file manager; false when none opened it.
    Q_INVOKABLE bool openTrash();

    // The allocated bytes of `entries`: a file, link or other entry counts
    // its own size; a folder counts everything below it (hidden entries and
    // package contents included, links neither followed nor descended into),
    // not its own entry. A file with several hard links counts once; an entry
    // that cannot be read counts 0; a mount point counts nothing, and one the
    // mount table names is not looked at (FolderWalk). Stops soon once
    // `cancel` is set and returns the sum so far. `progress`, when given,
    // moves as the sum goes. Any thread but the window's.
    static qint64 totalAllocatedSize(const QStringList& entries, const CancelToken& cancel = {},
                                     std::atomic<qint64>* progress = nullptr);


    // Hooks and durations that tests replace.
    void setEmptyJob(EmptyJob job);
    void setEmptyWork(EmptyWork work) { m_emptyWork = std::move(work); }
    void setMeasurer(Measurer measurer) { m_measurer = std::move(measurer); }
    void setReader(Reader reader) { m_reader = std::move(reader); }
    void setRefreshInterval(std::chrono::milliseconds interval) { m_timer.setInterval(interval); }

signals:
    void bytesChanged();
    void itemCountChanged();
    void isEmptyingChanged();
    void isReadableChanged();
    void isMeasuringChanged();
    void silentVolumesChanged();
    void emptyReportChanged();
    void isRestoringChanged();
    void emptyProgressChanged();

private:
    QCoro::Task<> readOnWorker(bool force);
    void apply(const Reading& reading, bool force);
    QCoro::Task<> measureOnWorker(Reading reading);
    void keepReport(const EmptyOutcome& outcome);
    void reportEmptyProgress(const Progress& progress);
    void setBytes(qint64 value);
    void setItemCount(int value);
    void setEmptying(bool value);
    void setReadable(bool value);
    void setMeasuring(bool value);
    void setLeftOutVolumes(QStringList value);
    void setEmptyReport(std::optional<EmptyReport> value);
    void setEmptyProgress(std::optional<Progress> value);

    qint64 m_bytes = 0;
    int m_itemCount = 0;
    bool m_isEmptying = false;
    std::optional<Progress> m_emptyProgress;
    bool m_isReadable = true;
    bool m_isMeasuring = false;
    bool m_isRestoring = false;
    QStringList m_leftOutVolumes;
    std::optional<EmptyReport> m_emptyReport;
    // The stamp of the first reading after the emptying the report tells of:
    // the report goes once the Trash differs from it.
    std::optional<QByteArray> m_reportStamp;
    bool m_reportAwaitsStamp = false;
    bool m_held = false;
    bool m_reading = false;
    bool m_sizing = false;         // the size sum runs
    std::optional<bool> m_again;   // a refresh came during the reading: forced or not
    bool m_read = false;           // a reading was published
    QTimer m_timer;
    // The trashes' stamp at the last listing.
    std::optional<QByteArray> m_lastStamp;
    CancelToken m_measureCancel;
    CancelToken m_emptyCancel;
    EmptyWork m_emptyWork;
    Measurer m_measurer;
    Reader m_reader;
};
