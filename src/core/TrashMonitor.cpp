/*
 * Tracks the Trash's item count and size for a QML singleton and runs its emptying. Refreshes come
 * from disk events, the application becoming active, a 10 s timer and construction. Each refresh
 * reads on a worker through m_reader; apply then compares the reading's stamp with the last one
 * and, when something changed or the refresh is forced, sums the sizes on another worker through
 * m_measurer. m_reading, m_again and m_sizing keep at most one reading or measurement under way,
 * and every coroutine resumes through a QPointer.
 */
#include "core/TrashMonitor.h"

#include "core/DiskEvents.h"
#include "platform/Trash.h"
#include "platform/Workspace.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPointer>
#include <QtConcurrent>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

bool s_holdFirstReading = false;

} // namespace

TrashMonitor::TrashMonitor(QObject* parent) : QObject(parent)
{
    m_emptyWork = [](const ScannerEngine::ProgressSink& progress, const CancelToken& cancel) {
        return ScannerEngine().emptyTrashes(progress, cancel);
    };
    m_measurer = [](const QStringList& entries, const CancelToken& cancel, std::atomic<qint64>* progress) {
        return totalAllocatedSize(entries, cancel, progress);
    };
    // These callables are copied into each worker job, so a job keeps the one it started with.
    m_reader = [] { return read(); };
    connect(&DiskEvents::shared(), &DiskEvents::diskChanged, this, [this] { refresh(false); });
    // Without a GUI application there is no activation signal to follow.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refresh(false);
        });
    }
    connect(&m_timer, &QTimer::timeout, this, [this] { refresh(false); });
    m_timer.start(10s);
    // While held, the Trash shows as measured and every refresh returns until startReading.
    if (s_holdFirstReading) {
        m_held = true;
        m_isMeasuring = true;
        return;
    }
    refresh(true);
}

void TrashMonitor::holdFirstReading(bool hold) { s_holdFirstReading = hold; }

void TrashMonitor::startReading()
{
    // Does nothing unless the first reading was held; it then forces that reading.
    if (!m_held)
        return;
    m_held = false;
    refresh(true);
}

TrashMonitor::~TrashMonitor()
{
    // Stops work still running on workers; the coroutines that await that work check their
    // QPointer.
    m_measureCancel.cancel();
    m_emptyCancel.cancel();
}

TrashMonitor& TrashMonitor::shared()
{
    static TrashMonitor* instance = new TrashMonitor(nullptr); // lives until the process ends
    return *instance;
}

TrashMonitor* TrashMonitor::create(QQmlEngine*, QJSEngine*)
{
    TrashMonitor* instance = &shared();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void TrashMonitor::setEmptyJob(EmptyJob job)
{
    // Adapts a job that only reports bytes freed; the outcome is built from that result alone.
    m_emptyWork = [job](const ScannerEngine::ProgressSink& progress, const CancelToken& cancel) {
        return EmptyOutcome{job(progress, cancel)};
    };
}

void TrashMonitor::refresh(bool force)
{
    // A refresh while measuring or held is dropped, not queued; the 10 s timer brings the next
    // one.
    if (m_sizing || m_held)
        return;
    if (m_reading) {
        // Only remembered; force is kept if any queued request had it, so an unforced then a
        // forced request give true.
        m_again = force || m_again.value_or(false);
        return;
    }
    // Until the first reading is published the Trash shows as measured.
    if (!m_read)
        setMeasuring(true);
    readOnWorker(force);
}

QCoro::Task<> TrashMonitor::readOnWorker(bool force)
{
    QPointer<TrashMonitor> self(this);
    m_reading = true;
    const Reader reader = m_reader;
    QFuture<Reading> future = QtConcurrent::run([reader] { return reader(); });
    const Reading reading = co_await future;
    if (!self)
        co_return;
    self->m_reading = false;
    // A queued request reruns refresh with the force combined, instead of applying this reading.
    if (const std::optional<bool> again = std::exchange(self->m_again, std::nullopt)) {
        // Asked again meanwhile: what this reading saw may be gone already.
        self->refresh(force || *again);
        co_return;
    }
    self->apply(reading, force);
}

void TrashMonitor::apply(const Reading& reading, bool force)
{
    const QByteArray stamp = reading.stamp();
    setLeftOutVolumes(reading.silent);
    // The report of the last emptying holds while the Trash stays as the
    // first reading after it found it.
    if (m_emptyReport) {
        // The first reading after an emptying fixes the stamp; any later reading with another
        // stamp drops the report.
        if (std::exchange(m_reportAwaitsStamp, false))
            m_reportStamp = stamp;
        else if (m_reportStamp != stamp)
            setEmptyReport(std::nullopt);
    }
    // An unchanged stamp hides no change of the home trash's readability
    // (its folder's mode changes no date): the listing tells.
    const bool readable = reading.homeEntries.has_value();
    if (!force && m_read && stamp == m_lastStamp && readable == m_isReadable)
        return;
    m_read = true;
    setReadable(readable);
    // An unreadable home trash shows no items, and nothing is measured.
    if (!readable) {
        setItemCount(0);
        m_lastStamp = stamp;
        setMeasuring(false);
        return;
    }
    const int count = reading.entryCount();
    setItemCount(count);
    if (count == 0) {
        setBytes(0);
        m_lastStamp = stamp;
        setMeasuring(false);
        return;
    }
    setMeasuring(true);
    measureOnWorker(reading);
}

QCoro::Task<> TrashMonitor::measureOnWorker(Reading reading)
{
    // Members are reached through `self` only: the monitor may be gone when
    // the sum comes back.
    QPointer<TrashMonitor> self(this);
    const CancelToken cancel;
    // Kept so the destructor can cancel this measurement.
    m_measureCancel = cancel;
    m_sizing = true;
    const Measurer measurer = m_measurer;
    // The future is a named local: g++ 12 destroys temporaries of a co_await
    // expression twice.
    QFuture<Measured> future =
        QtConcurrent::run([measurer, reading, cancel] { return measure(measurer, reading, cancel); });
    const Measured measured = co_await future;
    if (!self)
        co_return;
    self->m_sizing = false;
    self->setBytes(measured.bytes);
    if (!measured.silent.isEmpty()) {
        // Volumes that stopped answering while measured: their entries are
        // left out with them.
        self->setItemCount(std::max(0, self->m_itemCount - measured.leftOutEntries));
        self->setLeftOutVolumes(self->m_leftOutVolumes + measured.silent);
    }
    // Without the volumes left out: once they answer again, they are read.
    self->m_lastStamp = measured.stamp;
    self->setMeasuring(false);
}

QCoro::Task<qint64> TrashMonitor::empty()
{
    // Refuses while an emptying or a put-back runs, reporting 0 bytes freed.
    if (m_isEmptying || m_isRestoring)
        co_return 0;
    QPointer<TrashMonitor> self(this);
    setEmptying(true);
    setEmptyProgress(std::nullopt);
    setEmptyReport(std::nullopt);
    const CancelToken cancel;
    m_emptyCancel = cancel;
    // Each report reaches the monitor on the main thread, unless it is gone.
    const ScannerEngine::ProgressSink sink = [self](const Progress& progress) {
        // Called on the worker; the report is copied into a call posted to the application
        // object's thread.
        postTo(QCoreApplication::instance(), [self, progress] {
            if (self)
                self->reportEmptyProgress(progress);
        });
    };
    const EmptyWork work = m_emptyWork;
    QFuture<EmptyOutcome> future = QtConcurrent::run([work, sink, cancel] { return work(sink, cancel); });
    const EmptyOutcome outcome = co_await future;
    if (self) {
        self->setEmptyProgress(std::nullopt);
        self->setEmptying(false);
        self->keepReport(outcome);
    }
    // Posted even if the monitor is gone, so other listeners still learn of the change.
    DiskEvents::shared().post();
    if (self)
        self->refresh(true);
    co_return outcome.freed;
}

void TrashMonitor::keepReport(const EmptyOutcome& outcome)
{
    // An emptying with nothing kept and no volume left out leaves no report.
    if (outcome.stayed.isEmpty() && outcome.leftOut.isEmpty())
        return;
    EmptyReport report;
    report.stayed = int(outcome.stayed.size());
    if (!outcome.stayed.isEmpty()) {
        // Only the first item that stayed is named, with its reason; stayed counts them all.
        report.firstName = QFileInfo(outcome.stayed.first().originalURL).fileName();
        report.firstReason = outcome.stayed.first().reason;
    }
    report.leftOut = outcome.leftOut;
    setEmptyReport(report);
    m_reportAwaitsStamp = true;
}

void TrashMonitor::startEmptying()
{
    // For callers that cannot await; the task is dropped and the freed bytes are not returned.
    [[maybe_unused]] auto task = empty();
}

void TrashMonitor::reportEmptyProgress(const Progress& progress)
{
    // A report queued behind the end of the emptying changes nothing more.
    if (m_isEmptying)
        setEmptyProgress(progress);
}

bool TrashMonitor::openTrash() { return Workspace::openFolder(Trash::filesPath()); }

void TrashMonitor::setBytes(qint64 value)
{
    if (m_bytes == value)
        return;
    m_bytes = value;
    emit bytesChanged();
}

void TrashMonitor::setItemCount(int value)
{
    if (m_itemCount == value)
        return;
    m_itemCount = value;
    emit itemCountChanged();
}

void TrashMonitor::setEmptying(bool value)
{
    if (m_isEmptying == value)
        return;
    m_isEmptying = value;
    emit isEmptyingChanged();
}

void TrashMonitor::setReadable(bool value)
{
    if (m_isReadable == value)
        return;
    m_isReadable = value;
    emit isReadableChanged();
}

void TrashMonitor::setMeasuring(bool value)
{
    if (m_isMeasuring == value)
        return;
    m_isMeasuring = value;
    emit isMeasuringChanged();
}

void TrashMonitor::setLeftOutVolumes(QStringList value)
{
    // Duplicates go first, so a volume added both by the reading and by the measurement is listed
    // once.
    value.removeDuplicates();
    if (m_leftOutVolumes == value)
        return;
    m_leftOutVolumes = std::move(value);
    emit silentVolumesChanged();
}

void TrashMonitor::setEmptyReport(std::optional<EmptyReport> value)
{
    // Dropping the report also stops the next reading from fixing a stamp for it.
    if (!value)
        m_reportAwaitsStamp = false;
    if (m_emptyReport == value)
        return;
    m_emptyReport = std::move(value);
    emit emptyReportChanged();
}

void TrashMonitor::setRestoring(bool value)
{
    if (m_isRestoring == value)
        return;
    m_isRestoring = value;
    emit isRestoringChanged();
}

void TrashMonitor::setEmptyProgress(std::optional<Progress> value)
{
    if (m_emptyProgress == value)
        return;
    m_emptyProgress = std::move(value);
    emit emptyProgressChanged();
}
