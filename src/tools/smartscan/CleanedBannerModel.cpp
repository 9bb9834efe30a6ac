/*
 * Turns AppState's last clean and put-back problems, the Trash monitor and the disk monitor into
 * the cleaned banner's properties. Each setter swaps its source, drops every connection from the
 * old one, forwards the new one's change signals to changed(), and then emits servicesChanged and
 * changed so QML rereads everything. The getters compute afresh on each read, taking texts and
 * enablement from CleanRules. The actions check the same can-getters the buttons show, so a press
 * while a button is disabled does nothing.
 */
#include "tools/smartscan/CleanedBannerModel.h"

#include "core/DiskMonitor.h"
#include "core/ForGoodGate.h"
#include "core/TrashMonitor.h"
#include "tools/smartscan/CleanRules.h"
#include "ui/components/Palette.h"

CleanedBannerModel::CleanedBannerModel(QObject* parent)
    : QObject(parent)
{
}

void CleanedBannerModel::setAppState(AppState* state)
{
    // The same-pointer guard keeps a repeated assignment from connecting the signals twice.
    if (m_state == state)
        return;
    if (m_state)
        disconnect(m_state, nullptr, this, nullptr);
    m_state = state;
    if (state) {
        connect(state, &AppState::lastCleanChanged, this, &CleanedBannerModel::changed);
        connect(state, &AppState::restoringChanged, this, &CleanedBannerModel::changed);
        connect(state, &AppState::cleanTaskChanged, this, &CleanedBannerModel::changed);
        connect(state, &AppState::putBackProblemsChanged, this, &CleanedBannerModel::changed);
    }
    emit servicesChanged();
    emit changed();
}

void CleanedBannerModel::setTrashMonitor(TrashMonitor* monitor)
{
    if (m_trash == monitor)
        return;
    if (m_trash)
        disconnect(m_trash, nullptr, this, nullptr);
    m_trash = monitor;
    if (monitor) {
        for (auto signal : {&TrashMonitor::isEmptyingChanged, &TrashMonitor::itemCountChanged, &TrashMonitor::bytesChanged,
                            &TrashMonitor::isReadableChanged, &TrashMonitor::isRestoringChanged})
            connect(monitor, signal, this, &CleanedBannerModel::changed);
    }
    emit servicesChanged();
    emit changed();
}

void CleanedBannerModel::setDiskMonitor(DiskMonitor* monitor)
{
    if (m_disk == monitor)
        return;
    if (m_disk)
        disconnect(m_disk, nullptr, this, nullptr);
    m_disk = monitor;
    if (monitor)
        connect(monitor, &DiskMonitor::statsChanged, this, &CleanedBannerModel::changed);
    emit servicesChanged();
    emit changed();
}

// The banner shows either a finished clean or, with no clean summary, a put-back report.
bool CleanedBannerModel::isShown() const { return m_state && (m_state->lastClean() || reportsPutBack()); }

bool CleanedBannerModel::reportsPutBack() const
{
    // A clean summary takes precedence: put-back problems are reported only while there is no last
    // clean.
    return m_state && !m_state->lastClean() && !m_state->putBackProblems().isEmpty();
}

bool CleanedBannerModel::movedToTrash() const
{
    return m_state && m_state->lastClean() && !m_state->lastClean()->restorable.isEmpty();
}

QString CleanedBannerModel::freedLine() const
{
    // Checked first because in this mode isShown is true while lastClean is empty, so the clean
    // branch below must not run.
    if (reportsPutBack())
        return CleanRules::bannerPutBackLine(m_state->putBackProblems());
    if (!isShown())
        return {};
    const AppState::CleanSummary& summary = *m_state->lastClean();
    return CleanRules::bannerFreedLine(summary.freed, summary.movedToTrash(), summary.deletedForGood(),
                                       summary.partlyRemoved);
}

QString CleanedBannerModel::freedLineHelp() const
{
    if (reportsPutBack())
        return CleanRules::bannerPutBackDetail(m_state->putBackProblems());
    // Reached with a last clean present, since reportsPutBack is false here; no partly removed
    // paths give an empty tooltip.
    return isShown() ? CleanRules::bannerPartlyRemovedDetail(m_state->lastClean()->partlyRemoved) : QString();
}

QString CleanedBannerModel::symbol() const
{
    return reportsPutBack() ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle.fill");
}

QColor CleanedBannerModel::symbolColor() const { return reportsPutBack() ? Palette::warning() : Palette::success(); }

QString CleanedBannerModel::diskLine() const
{
    if (!isShown())
        return {};
    // In put-back mode there is no summary, so zero counts are passed and the line is only the
    // free space; without a disk monitor that free space is 0.
    const AppState::CleanSummary* summary = m_state->lastClean() ? &*m_state->lastClean() : nullptr;
    return CleanRules::bannerDiskLine(m_disk ? m_disk->stats().freeBytes : 0, summary ? summary->movedToTrash() : 0,
                                      summary ? summary->deletedForGood() : 0, summary ? summary->freedIntoTrash : 0);
}

QString CleanedBannerModel::restoreTitle() const { return CleanRules::bannerRestoreTitle(isRestoring()); }

QString CleanedBannerModel::emptyTrashTitle() { return CleanRules::bannerEmptyTrashTitle(); }

bool CleanedBannerModel::isRestoring() const { return m_state && m_state->isRestoring(); }

bool CleanedBannerModel::isEmptying() const { return m_trash && m_trash->isEmptying(); }

bool CleanedBannerModel::canRestore() const
{
    // Restore needs items moved into the Trash and no restore, emptying or running clean.
    return movedToTrash()
        && CleanRules::bannerCanRestore(isRestoring(), isEmptying(), m_state && m_state->isCleanRunning());
}

bool CleanedBannerModel::canEmptyTrash() const
{
    // The gate empties what the monitor has counted: nothing before it has
    // read the Trash the clean filled.
    return movedToTrash() && m_trash && CleanRules::bannerCanEmptyTrash(isRestoring(), isEmptying())
        && ForGoodGate::canEmpty(*m_trash);
}

void CleanedBannerModel::restore()
{
    if (canRestore())
        m_state->restoreLastClean();
}

void CleanedBannerModel::emptyTrash()
{
    if (!canEmptyTrash())
        return;
    // The moved count lets the gate's question compare what this clean moved with what the Trash
    // holds. The callback checks the captured AppState pointer is still alive and clears the
    // banner only if its last clean still equals the one captured here.
    const int moved = m_state->lastClean()->movedToTrash();
    ForGoodGate::shared().requestEmptyTrash(
        *m_trash, ForGoodGate::CleanedBanner, moved,
        [state = m_state, summary = m_state->lastClean()] {
            // A banner of a newer clean stays.
            if (state && state->lastClean() == summary)
                state->clearLastClean();
        });
}

void CleanedBannerModel::dismiss()
{
    if (m_state)
        m_state->clearLastClean();
}

void CleanedBannerModel::appeared()
{
    // The refreshed figures reach the banner through statsChanged, which is connected to
    // changed().
    if (m_disk)
        m_disk->refresh();
}

QColor CleanedBannerModel::fillColor() const
{
    QColor color = symbolColor();
    // Both tints derive from symbolColor, so the fill and edge turn to the warning colour in
    // put-back mode.
    color.setAlphaF(0.12f);
    return color;
}

QColor CleanedBannerModel::edgeColor() const
{
    QColor color = symbolColor();
    color.setAlphaF(0.3f);
    return color;
}
