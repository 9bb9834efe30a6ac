#include "core/TrashMonitor.h"

#include "core/DiskEvents.h"
#include "platform/FileFacts.h"
#include "platform/Trash.h"
#include "platform/Workspace.h"

#include <QCoroFuture>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPointer>
#include <QtConcurrent>

#include <cerrno>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// A Trash whose folder was never made is empty, not unreadable.
bool trashFolderMissing()
{
    struct stat st {};
    return ::lstat(FileFacts::encode(Trash::filesPath()).constData(), &st) != 0 && errno == ENOENT;
}

bool s_holdFirstReading = false;

} // namespace

TrashMonitor::TrashMonitor(QObject* parent) : QObject(parent)
{
    m_emptyJob = [](const ScannerEngine::ProgressSink& progress, const CancelToken& cancel) {
        return ScannerEngine().emptyTrash(progress, cancel);
    };
    m_measurer = [](const QStringList& entries, const CancelToken& cancel) {
        return totalAllocatedSize(entries, cancel);
    };
    m_reader = [] { return read(); };
    connect(&DiskEvents::shared(), &DiskEvents::diskChanged, this, [this] { refresh(false); });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refresh(false);
        });
    }
    connect(&m_timer, &QTimer::timeout, this, [this] { refresh(false); });
    m_timer.start(10s);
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
    if (!m_held)
        return;
    m_held = false;
    refresh(true);
}

TrashMonitor::~TrashMonitor()
{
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

TrashMonitor::Reading TrashMonitor::read()
{
    const Trash::Roots found = Trash::findRoots();
    Reading reading;
    reading.stamp = Trash::stamp(found.roots);
    reading.entries = Trash::allEntries(found.roots);
    if (!reading.entries && trashFolderMissing())
        reading.entries = QStringList();
    reading.silentVolumes = found.silentVolumes;
    return reading;
}

void TrashMonitor::refresh(bool force)
{
    if (m_sizing || m_held)
        return;
    if (m_reading) {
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
    if (const std::optional<bool> again = std::exchange(self->m_again, std::nullopt)) {
        // Asked again meanwhile: what this reading saw may be gone already.
        self->refresh(force || *again);
        co_return;
    }
    self->apply(reading, force);
}

void TrashMonitor::apply(const Reading& reading, bool force)
{
    setSilentVolumes(reading.silentVolumes);
    if (!force && m_read && reading.stamp == m_lastStamp)
        return;
    m_read = true;
    setReadable(reading.entries.has_value());
    if (!reading.entries) {
        setItemCount(0);
        m_lastStamp = reading.stamp;
        setMeasuring(false);
        return;
    }
    setItemCount(int(reading.entries->size()));
    if (reading.entries->isEmpty()) {
        setBytes(0);
        m_lastStamp = reading.stamp;
        setMeasuring(false);
        return;
    }
    setMeasuring(true);
    measure(*reading.entries, reading.stamp);
}

QCoro::Task<> TrashMonitor::measure(QStringList entries, QByteArray stamp)
{
    // Members are reached through `self` only: the monitor may be gone when
    // the sum comes back.
    QPointer<TrashMonitor> self(this);
    const CancelToken cancel;
    m_measureCancel = cancel;
    m_sizing = true;
    const Measurer measurer = m_measurer;
    // The future is a named local: g++ 12 destroys temporaries of a co_await
    // expression twice.
    QFuture<qint64> future = QtConcurrent::run([measurer, entries, cancel] { return measurer(entries, cancel); });
    const qint64 sum = co_await future;
    if (!self)
        co_return;
    self->m_sizing = false;
    self->setBytes(sum);
    self->m_lastStamp = stamp;
    self->setMeasuring(false);
}

QCoro::Task<qint64> TrashMonitor::empty()
{
    if (m_isEmptying || m_isRestoring)
        co_return 0;
    QPointer<TrashMonitor> self(this);
    setEmptying(true);
    setEmptyProgress(std::nullopt);
    const CancelToken cancel;
    m_emptyCancel = cancel;
    // Each report reaches the monitor on the main thread, unless it is gone.
    const ScannerEngine::ProgressSink sink = [self](const Progress& progress) {
        postTo(QCoreApplication::instance(), [self, progress] {
            if (self)
                self->reportEmptyProgress(progress);
        });
    };
    const EmptyJob job = m_emptyJob;
    QFuture<qint64> future = QtConcurrent::run([job, sink, cancel] { return job(sink, cancel); });
    const qint64 freed = co_await future;
    if (self) {
        self->setEmptyProgress(std::nullopt);
        self->setEmptying(false);
    }
    DiskEvents::shared().post();
    if (self)
        self->refresh(true);
    co_return freed;
}

void TrashMonitor::startEmptying()
{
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

void TrashMonitor::setSilentVolumes(int value)
{
    if (m_silentVolumes == value)
        return;
    m_silentVolumes = value;
    emit silentVolumesChanged();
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
