// Why an item of the smart scan cannot go, and keeping the findings true to
// the disk: the guard's refusals, the items a clean could not remove, the
// items an undo could not put back, and the findings a removal took away.
#include "core/AppStateNotes.h"

#include "core/AppState.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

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
    // Several removals in a row are looked at once.
    if (m_pruneQueued)
        return;
    m_pruneQueued = true;
    postTo(this, [this] {
        m_pruneQueued = false;
        if (m_scanState.kind != Scanning) // a scan started since: it measures afresh
            pruneVanished();
    });
}

QCoro::Task<> AppState::pruneVanished()
{
    QList<JunkItem> items;
    for (const CleanCategory& c : scanResults())
        items.append(c.items);
    if (items.isEmpty())
        co_return;
    QPointer<AppState> self(this);
    const quint64 run = m_scanRun.current();
    const std::shared_ptr<SmartScanEngine> engine = m_services.engineFactory();
    QFuture<QSet<QUuid>> job = QtConcurrent::run([engine, items] {
        QSet<QUuid> gone;
        for (const JunkItem& item : items) {
            if (engine->isGone(item))
                gone.insert(item.id);
        }
        return gone;
    });
    track(QFuture<void>(job));
    const QSet<QUuid> gone = co_await job;
    QueuedResume behind(QCoreApplication::instance());
    co_await behind;
    // A scan started or stopped since replaced the results.
    if (!self || !m_scanRun.isCurrent(run) || m_scanState.kind == Scanning)
        co_return;
    removeCleanedItems(gone);
}
