// Why an item of the smart scan cannot go, and keeping the findings true to
// the disk: the guard's refusals, the items a clean could not remove, the
// items an undo could not put back, the findings a removal took away, and
// the Trash's category, which lists what the Trash holds.
#include "core/AppStateNotes.h"

#include "core/AppState.h"
#include "core/TrashMonitor.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace AppStateNotes {

QString couldNotRemove(bool intoTrash, const QString& systemError)
{
    const QString start = intoTrash ? QStringLiteral("Could not be moved") : QStringLiteral("Could not be removed");
    const QString error = systemError.trimmed();
    return error.isEmpty() ? start + QLatin1Char('.') : start + QStringLiteral(": ") + error;
}

QString couldNotPutBack(AppState::PutBackProblem::Kind kind)
{
    switch (kind) {
    case AppState::PutBackProblem::placeTaken:
        return QStringLiteral("Could not be put back: its place is taken.");
    case AppState::PutBackProblem::notInTrash:
        return QStringLiteral("Could not be put back: it is no longer in the Trash.");
    case AppState::PutBackProblem::onAnotherVolume:
        return QStringLiteral("Could not be put back: part of it lies on another volume.");
    case AppState::PutBackProblem::moveFailed:
        break;
    }
    return QStringLiteral("Could not be put back.");
}

} // namespace AppStateNotes

std::optional<QString> AppState::itemReason(const QUuid& id) const
{
    const auto found = m_itemReasons.constFind(id);
    if (found == m_itemReasons.cend())
        return std::nullopt;
    return *found;
}

bool AppState::preselectable(const JunkItem& item) const
{
    return !isLocked(item.id) && !m_heldBack.contains(item.path);
}

void AppState::noteScannedItems(const QList<CleanCategory>& categories, const QHash<QUuid, QString>& refusals)
{
    bool changed = false;
    for (const CleanCategory& c : categories) {
        for (const JunkItem& item : c.items) {
            if (const auto refusal = refusals.constFind(item.id); refusal != refusals.cend()) {
                changed |= !m_lockedItems.contains(item.id) || m_itemReasons.value(item.id) != *refusal;
                m_lockedItems.insert(item.id);
                m_itemReasons.insert(item.id, *refusal);
            } else if (const auto held = m_heldBack.constFind(item.path); held != m_heldBack.cend()) {
                changed |= m_itemReasons.value(item.id) != *held;
                m_itemReasons.insert(item.id, *held);
            }
        }
    }
    if (changed) {
        m_results->lockUpdated();
        emit itemNotesChanged();
    }
}

void AppState::noteNotRemoved(const QHash<QUuid, QString>& reasons)
{
    if (reasons.isEmpty())
        return;
    for (auto it = reasons.cbegin(); it != reasons.cend(); ++it)
        m_itemReasons.insert(it.key(), it.value());
    emit itemNotesChanged();
    const qsizetype before = m_selectedItems.size();
    for (auto it = reasons.cbegin(); it != reasons.cend(); ++it)
        m_selectedItems.remove(it.key());
    if (m_selectedItems.size() != before)
        selectionEdited();
}

void AppState::clearItemNotes()
{
    if (m_itemReasons.isEmpty() && m_lockedItems.isEmpty())
        return;
    m_itemReasons.clear();
    m_lockedItems.clear();
    m_results->lockUpdated();
    emit itemNotesChanged();
}

void AppState::setNotRemovedCount(int count)
{
    if (m_notRemovedCount == count)
        return;
    m_notRemovedCount = count;
    emit notRemovedCountChanged();
}

void AppState::setPutBackProblems(QList<PutBackProblem> problems)
{
    if (m_putBackProblems == problems)
        return;
    m_putBackProblems = std::move(problems);
    emit putBackProblemsChanged();
}

void AppState::diskChanged()
{
    // A scan under way measures afresh; what it found before the event is
    // looked at once it has ended.
    if (m_scanState.kind == Scanning) {
        m_pruneAfterScan = true;
        return;
    }
    // Several removals in a row are looked at once; one during a look makes
    // one more look after it.
    if (m_looking) {
        m_lookAgain = true;
        return;
    }
    if (m_pruneQueued)
        return;
    m_pruneQueued = true;
    postTo(this, [this] {
        m_pruneQueued = false;
        if (m_scanState.kind != Scanning) // a scan started since: it measures afresh
            followDisk();
    });
}

void AppState::setTrashMonitor(TrashMonitor* monitor)
{
    for (const QMetaObject::Connection& watch : m_trashWatch)
        disconnect(watch);
    m_trash = monitor;
    if (!m_trash)
        return;
    // Items trashed or emptied elsewhere: the Trash's category follows.
    m_trashWatch[0] = connect(m_trash, &TrashMonitor::itemCountChanged, this, &AppState::diskChanged);
    m_trashWatch[1] = connect(m_trash, &TrashMonitor::bytesChanged, this, &AppState::diskChanged);
}

namespace {
bool showsResults(AppState::ScanStateKind kind)
{
    return kind == AppState::Done || kind == AppState::Cleaning || kind == AppState::CleanDone;
}
} // namespace

QCoro::Task<> AppState::followDisk()
{
    QList<JunkItem> items;
    QSet<QUuid> inTrash;
    for (const CleanCategory& c : scanResults()) {
        items.append(c.items);
        if (c.type == CategoryType::trashBin) {
            for (const JunkItem& item : c.items)
                inTrash.insert(item.id);
        }
    }
    const bool follow = showsResults(m_scanState.kind);
    if (items.isEmpty() && !follow)
        co_return;
    QPointer<AppState> self(this);
    const quint64 run = m_scanRun.current();
    const std::shared_ptr<SmartScanEngine> engine = m_services.engineFactory();
    struct Look {
        QSet<QUuid> gone;
        QHash<QUuid, qint64> sizes; // of the findings whose size changed
        std::optional<CleanCategory> trash;
        QHash<QUuid, QString> refusals; // of the Trash's items
    };
    QFuture<Look> job = QtConcurrent::run([engine, items, inTrash, follow] {
        Look look;
        if (follow)
            look.trash = engine->readTrash();
        QHash<QString, qint64> trashSizes;
        if (look.trash) {
            for (const JunkItem& item : look.trash->items) {
                trashSizes.insert(item.path, item.size);
                if (auto reason = engine->refusalReason(item))
                    look.refusals.insert(item.id, *reason);
            }
        }
        for (const JunkItem& item : items) {
            if (engine->isGone(item)) {
                look.gone.insert(item.id);
                continue;
            }
            // The Trash's items as the Trash was just read; the others walked.
            const bool ofTrash = inTrash.contains(item.id);
            const qint64 size = ofTrash && look.trash ? trashSizes.value(item.path, item.size) : engine->measure(item);
            if (size < 1 && !ofTrash)
                look.gone.insert(item.id); // emptied: nothing of it is left to free
            else if (size != item.size)
                look.sizes.insert(item.id, size);
        }
        return look;
    });
    track(QFuture<void>(job));
    m_looking = true;
    const Look look = co_await job;
    QueuedResume behind(QCoreApplication::instance());
    co_await behind;
    if (!self)
        co_return;
    m_looking = false;
    // A scan started or stopped since replaced the results.
    if (m_scanRun.isCurrent(run) && m_scanState.kind != Scanning) {
        removeCleanedItems(look.gone);
        resizeItems(look.sizes);
        if (look.trash)
            followTrash(*look.trash, look.refusals);
    }
    if (std::exchange(m_lookAgain, false))
        diskChanged();
}

void AppState::resizeItems(const QHash<QUuid, qint64>& sizes)
{
    if (sizes.isEmpty())
        return;
    QList<CleanCategory> categories = scanResults();
    bool changed = false;
    for (CleanCategory& c : categories) {
        for (JunkItem& item : c.items) {
            const auto size = sizes.constFind(item.id);
            if (size != sizes.cend() && *size != item.size) {
                item.size = *size;
                changed = true;
            }
        }
    }
    if (!changed)
        return;
    m_results->setCategories(categories);
    resultsChanged();
    recomputeTotal();
    recordTotals();
}

void AppState::followTrash(const CleanCategory& trash, const QHash<QUuid, QString>& refusals)
{
    if (!showsResults(m_scanState.kind))
        return;
    const auto isTrash = [](const CleanCategory& c) { return c.type == CategoryType::trashBin; };
    QSet<QString> held;
    for (const JunkItem& item : trash.items)
        held.insert(item.path);
    // What left the Trash leaves the category (and the selection) first.
    QSet<QUuid> gone;
    for (const CleanCategory& c : scanResults()) {
        for (const JunkItem& item : c.items) {
            if (isTrash(c) && !held.contains(item.path))
                gone.insert(item.id);
        }
    }
    removeCleanedItems(gone);

    // What the Trash holds and the category does not list joins it; a
    // category the Trash emptied (or that a clean took whole) comes back,
    // in its place by size as a scan sorts them, with what the Trash holds
    // now (what the clean just moved there, whether or not it was ticked).
    QList<CleanCategory> categories = scanResults();
    const auto at = std::find_if(categories.begin(), categories.end(), isTrash);
    QSet<QString> listed;
    if (at != categories.end()) {
        for (const JunkItem& item : std::as_const(at->items))
            listed.insert(item.path);
    }
    QList<JunkItem> joined;
    for (const JunkItem& item : trash.items) {
        if (!listed.contains(item.path))
            joined.append(item);
    }
    if (joined.isEmpty())
        return;
    noteScannedItems({CleanCategory::make(CategoryType::trashBin, joined)}, refusals);
    if (at != categories.end()) {
        at->items.append(joined);
    } else if (m_scanStopped) {
        return; // the scan may have stopped before it looked at the Trash
    } else {
        CleanCategory added = CleanCategory::make(CategoryType::trashBin, joined);
        const qint64 size = added.totalSize();
        const auto place = std::find_if(categories.begin(), categories.end(),
                                        [size](const CleanCategory& c) { return c.totalSize() < size; });
        categories.insert(place, std::move(added));
    }
    m_results->setCategories(categories);
    resultsChanged();
    recomputeTotal();
    recordTotals();
}
