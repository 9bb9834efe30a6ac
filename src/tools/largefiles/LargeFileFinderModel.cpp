/*
 * Backs the large-file pane. It holds the found files (m_list), the selection, the locks with
 * their reasons and byte total, the threshold, the sort and the kind filter, and it derives from
 * them the texts, the content state and the rows shown. Each change to a filter or the selection
 * updates the rows object and emits changed. The walk, the roots and the remover are held as
 * replaceable functions, and worker futures are tracked so the destructor can cancel the tasks and
 * wait for them before the object is freed.
 */
#include "tools/largefiles/LargeFileFinderModel.h"
#include "tools/largefiles/LargeFileTexts.h"

#include "core/DiskEvents.h"
#include "core/PermissionsManager.h"
#include "core/ScanCoordinator.h"
#include "core/ToolActivity.h"
#include "ui/components/PaneKit.h"
#include "ui/components/Palette.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

LargeFileFinderModel::LargeFileFinderModel(QObject* parent)
    : LargeFileFinderModel(Services{ToolActivity::shared(), ScanCoordinator::shared(), PermissionsManager::shared(),
                                    DiskEvents::shared()},
                           parent)
{
}

LargeFileFinderModel::LargeFileFinderModel(Services services, QObject* parent)
    : QObject(parent), m_services(services), m_rows(new LargeFileRows(m_list, m_selected, m_locks, this))
{
    // The walk, the roots and the remover are stored as functions so that other code can replace
    // them.
    m_walkRunner = [](const LargeFileWalk::Settings& settings, const CancelToken& cancel,
                      const LargeFileWalk::Sink& sink) { LargeFileWalk(settings).run(cancel, sink); };
    m_roots = &LargeFileFinderModel::defaultRoots;
    m_removerFactory = [] { return std::make_unique<ScannerEngine>(); };
    m_animationTimer.setSingleShot(true);
    // The removal animation stays on only until the single-shot timer fires.
    connect(&m_animationTimer, &QTimer::timeout, this, [this] { setAnimatesRemoval(false); });
    connect(&m_services.permissions, &PermissionsManager::hasFullDiskAccessChanged, this,
            &LargeFileFinderModel::changed);
    connect(&m_services.diskEvents, &DiskEvents::diskChanged, this, [this] { followDisk(); });
}

LargeFileFinderModel::~LargeFileFinderModel()
{
    // Tasks are cancelled first so that the wait below ends soon.
    m_viewTask.cancel();
    if (m_scanTask)
        m_scanTask->cancel();
    if (m_deleteTask)
        m_deleteTask->cancel();
    waitForWorkers();
}

void LargeFileFinderModel::waitForWorkers()
{
    // The workers post to this object; they must be done before it goes.
    for (QFuture<void>& job : m_jobs)
        job.waitForFinished();
}

void LargeFileFinderModel::track(QFuture<void> job)
{
    // Finished futures are dropped on each call, so the list holds only jobs that may still be
    // running.
    m_jobs.removeIf([](const QFuture<void>& f) { return f.isFinished(); });
    m_jobs.append(std::move(job));
}

const QList<double>& LargeFileFinderModel::thresholdValues()
{
    static const QList<double> values = {50, 100, 250, 500, 1000};
    return values;
}

// The megabytes are truncated before scaling: 250 gives 262,144,000 bytes and 99.9 gives 99 ×
// 1,048,576 = 103,809,024.
qint64 LargeFileFinderModel::thresholdBytes() const { return qint64(std::trunc(m_thresholdMB)) * 1'048'576; }

QVariant LargeFileFinderModel::deleteProgressValue() const
{
    return m_deleteProgress ? QVariant(PaneKit::progressValue(*m_deleteProgress)) : QVariant();
}

// --- derived --------------------------------------------------------------------------

std::vector<LargeFile> LargeFileFinderModel::visibleFiles() const
{
    std::vector<LargeFile> list;
    for (LargeFile::Id id : m_list.visible(m_sort, m_kindFilter))
        list.push_back(*m_list.find(id));
    return list;
}

QStringList LargeFileFinderModel::kindOptions() const { return m_list.kinds(4); }

std::vector<LargeFile> LargeFileFinderModel::selectedFiles() const
{
    std::vector<LargeFile> list;
    // Size order with no kind filter, so selected files hidden by the current filter are still
    // returned.
    for (LargeFile::Id id : m_list.visible(LargeFileSort::Size, std::nullopt)) {
        if (m_selected.contains(id))
            list.push_back(*m_list.find(id));
    }
    return list;
}

qint64 LargeFileFinderModel::removableBytes() const { return m_list.totalBytes() - m_lockedBytes; }

void LargeFileFinderModel::lockFile(const LargeFile& file, const QString& why)
{
    // Bytes are added only on the first lock of an id; locking again just replaces the reason.
    if (!m_locks.contains(file.id))
        m_lockedBytes += file.size;
    m_locks.insert(file.id, why);
}

void LargeFileFinderModel::dropLock(LargeFile::Id id)
{
    if (!m_locks.remove(id))
        return;
    // Bytes are subtracted only when the file is still in the list.
    if (const LargeFile* file = m_list.find(id))
        m_lockedBytes -= file->size;
}

qint64 LargeFileFinderModel::selectedBytes() const
{
    qint64 sum = 0;
    for (LargeFile::Id id : m_selected) {
        // Selected ids whose files are no longer in the list add nothing, here and in
        // selectedCount.
        if (const LargeFile* file = m_list.find(id))
            sum += file->size;
    }
    return sum;
}

qint64 LargeFileFinderModel::selectedCount() const
{
    qint64 count = 0;
    for (LargeFile::Id id : m_selected)
        count += m_list.find(id) ? 1 : 0;
    return count;
}

// --- texts ------------------------------------------------------------------------------

QString LargeFileFinderModel::title() const { return LargeFileTexts::title(removableCount() > 0, removableBytes()); }

QString LargeFileFinderModel::subtitle() const
{
    return LargeFileTexts::subtitle(m_isScanning, m_hasScanned, m_currentPath, m_list.size(),
                                    qint64(std::trunc(m_thresholdMB)), m_stopped, m_leftOut);
}

QString LargeFileFinderModel::thresholdTitle() const { return LargeFileTexts::threshold(qint64(std::trunc(m_thresholdMB))); }

QVariantList LargeFileFinderModel::thresholdOptions()
{
    QVariantList list;
    for (double value : thresholdValues())
        list.append(QVariantMap{{QStringLiteral("title"), LargeFileTexts::threshold(qint64(std::trunc(value)))},
                                {QStringLiteral("value"), value}});
    return list;
}

QVariantList LargeFileFinderModel::sortOptions()
{
    QVariantList list;
    for (LargeFileSort::Order order : LargeFileSort::all())
        list.append(QVariantMap{{QStringLiteral("title"), LargeFileSort::text(order)},
                                {QStringLiteral("value"), int(order)}});
    return list;
}

LargeFileFinderModel::Content LargeFileFinderModel::content() const
{
    // The checks run in order: Measuring while a scan is running and nothing has been found yet,
    // NoScanYet before any scan, and NothingThatBig when no row is shown, which includes a kind
    // filter that hides every file.
    if (m_isScanning && m_list.isEmpty())
        return Measuring;
    if (!m_hasScanned && !m_isScanning)
        return NoScanYet;
    if (m_rows->rowCount() == 0)
        return NothingThatBig;
    return Rows;
}

QString LargeFileFinderModel::selectionSummary() const
{
    return LargeFileTexts::selectionSummary(selectedBytes(), selectedCount());
}

QString LargeFileFinderModel::explanation() const
{
    // Files that were not moved take priority over the locked notice, which takes priority over
    // the plain explanation.
    if (m_notMoved > 0)
        return LargeFileTexts::notMovedNotice(m_notMoved);
    if (!m_locks.isEmpty())
        return LargeFileTexts::lockedNotice(lockedCount());
    return LargeFileTexts::explanation();
}

QString LargeFileFinderModel::buttonTitle() const { return LargeFileTexts::buttonTitle(selectedBytes()); }

QString LargeFileFinderModel::noScanDetail() const
{
    return LargeFileTexts::noScanDetail(m_services.permissions.hasFullDiskAccess());
}

QString LargeFileFinderModel::nothingDetail() const
{
    return LargeFileTexts::nothingDetail(qint64(std::trunc(m_thresholdMB)), m_stopped, m_leftOut);
}

QString LargeFileFinderModel::actionTitle() { return QStringLiteral("Rescan"); }
QString LargeFileFinderModel::overLabel() { return LargeFileTexts::overLabel(); }
QString LargeFileFinderModel::allKindsTitle() { return LargeFileTexts::allKinds(); }
QString LargeFileFinderModel::measuringTitle() { return LargeFileTexts::measuringTitle(); }
QString LargeFileFinderModel::noScanTitle() { return LargeFileTexts::noScanTitle(); }
QString LargeFileFinderModel::noScanIcon() { return LargeFileTexts::noScanIcon(); }
QString LargeFileFinderModel::nothingTitle() const { return LargeFileTexts::nothingTitle(m_stopped, !m_leftOut.isEmpty()); }
QString LargeFileFinderModel::nothingIcon() const { return LargeFileTexts::nothingIcon(m_stopped, !m_leftOut.isEmpty()); }

QVariantList LargeFileFinderModel::columns()
{
    const QStringList titles = LargeFileTexts::columnTitles();
    const auto column = [](const QString& title, QVariant width, int alignment) {
        return QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("width"), width},
                           {QStringLiteral("alignment"), alignment}};
    };
    // An untitled 20-point column above the rows' reveal buttons keeps every
    // title over its cells.
    return {column(titles[0], 16, Qt::AlignLeft), column(titles[1], QVariant(), Qt::AlignLeft),
            column(titles[2], 96, Qt::AlignLeft), column(titles[3], 120, Qt::AlignLeft),
            column(QString(), 20, Qt::AlignLeft), column(titles[4], 84, Qt::AlignRight)};
}

QColor LargeFileFinderModel::lastOpenedColor(bool warns)
{
    return warns ? Palette::warning() : Palette::textSubtitle();
}

qreal LargeFileFinderModel::scrollTarget(int key, qreal contentY, qreal originY, qreal viewHeight, qreal contentHeight,
                                         qreal rowHeight)
{
    const qreal top = originY;
    // When the content is shorter than the view, bottom equals top. For example, with originY 0,
    // content 300 and view 500, every key clamps to 0.
    const qreal bottom = std::max(originY, originY + contentHeight - viewHeight);
    qreal target = 0;
    switch (key) {
    case Qt::Key_Up:
        target = contentY - rowHeight;
        break;
    case Qt::Key_Down:
        target = contentY + rowHeight;
        break;
    case Qt::Key_PageUp:
        target = contentY - viewHeight;
        break;
    case Qt::Key_PageDown:
        target = contentY + viewHeight;
        break;
    case Qt::Key_Home:
        target = top;
        break;
    case Qt::Key_End:
        target = bottom;
        break;
    default:
        // NaN tells the caller the key is not a scrolling key.
        return qQNaN();
    }
    return std::clamp(target, top, bottom);
}

// --- selection and filters ------------------------------------------------------------

void LargeFileFinderModel::toggleSelection(quint64 id)
{
    // Ids that are unknown or locked are ignored, so a locked file can never become selected.
    if (!m_list.find(id) || m_locks.contains(id))
        return;
    // remove() returns false when the id was not selected, and the id is then added, so one call
    // flips the state.
    if (!m_selected.remove(id))
        m_selected.insert(id);
    m_rows->refresh({id});
    emit changed();
}

void LargeFileFinderModel::chooseThreshold(double megabytes)
{
    // Only the stored value and the texts change here; the rows are not updated.
    if (m_thresholdMB == megabytes)
        return;
    m_thresholdMB = megabytes;
    emit changed();
}

void LargeFileFinderModel::chooseThresholdAt(int index)
{
    if (index >= 0 && index < thresholdValues().size())
        chooseThreshold(thresholdValues().at(index));
}

void LargeFileFinderModel::chooseSort(int order)
{
    // Only values from Size through Name are accepted, and choosing the current order does
    // nothing.
    if (order < LargeFileSort::Size || order > LargeFileSort::Name || order == int(m_sort))
        return;
    m_sort = LargeFileSort::Order(order);
    updateRows();
    emit changed();
}

void LargeFileFinderModel::showAllKinds()
{
    if (!m_kindFilter)
        return;
    m_kindFilter.reset();
    updateRows();
    emit changed();
}

void LargeFileFinderModel::toggleKind(const QString& kind)
{
    // Choosing the active kind again clears the filter, so the same call both sets and unsets it.
    if (m_kindFilter == kind)
        m_kindFilter.reset();
    else
        m_kindFilter = kind;
    updateRows();
    emit changed();
}

void LargeFileFinderModel::updateRows() { m_rows->show(m_list.visible(m_sort, m_kindFilter)); }

void LargeFileFinderModel::setAnimatesRemoval(bool on)
{
    // Setting the same value again emits nothing.
    if (m_animatesRemoval == on)
        return;
    m_animatesRemoval = on;
    emit changed();
}
