/*
 * Serves the duplicate findings to the view as group rows and copy rows, mapping each shown copy
 * through the findings' shown order to its index in the group's files. Changes that replace the
 * groups use the reset brackets, choices that leave them in place signal data changes, and every
 * change ends with findingsChanged so totals can be refreshed.
 */
#include "tools/duplicates/DuplicateRows.h"

#include "tools/duplicates/DuplicateFinderTexts.h"
#include "ui/components/PaneKit.h"

namespace {

// none, and any value outside the enum, fall through to None.
SelectionState::State boxState(DuplicateFindings::Selection selection)
{
    switch (selection) {
    case DuplicateFindings::Selection::all:
        return SelectionState::All;
    case DuplicateFindings::Selection::partial:
        return SelectionState::Partial;
    case DuplicateFindings::Selection::none:
        break;
    }
    return SelectionState::None;
}

} // namespace

DuplicateRows::DuplicateRows(QObject* parent) : TwoLevelModel(parent) {}

void DuplicateRows::setGroups(QList<DuplicateGroup> groups, QHash<QUuid, QString> locks)
{
    beginResetGroups();
    m_findings.setGroups(std::move(groups), std::move(locks));
    endResetGroups();
    emit findingsChanged();
}

void DuplicateRows::setRule(DuplicateSelection::KeepRule rule)
{
    m_findings.setRule(rule);
    allRowsChanged();
}

int DuplicateRows::keepThisCopy(int group, int detail)
{
    // Out-of-range indices answer -1 before shownOrder is indexed.
    if (group < 0 || group >= groupCount() || detail < 0 || detail >= detailCount(group))
        return -1;
    const int file = m_findings.shownOrder(group)[size_t(detail)];
    // When the findings report no change the copy stays where it is, so its current row is
    // returned and no signal is sent.
    if (!m_findings.keepThisCopy(group, file))
        return rowOfDetail(group, detail);
    groupChanged(group, true);
    emit findingsChanged();
    // The new kept copy is shown first, so its row is now the group's detail 0.
    return rowOfDetail(group, 0);
}

void DuplicateRows::toggleGroupSelection(int group)
{
    if (group < 0 || group >= groupCount())
        return;
    m_findings.toggleGroupSelection(group);
    groupChanged(group, true);
    emit findingsChanged();
}

void DuplicateRows::deselect(const QSet<QUuid>& copyIds)
{
    m_findings.deselect(copyIds);
    allRowsChanged();
}

void DuplicateRows::lock(const QHash<QUuid, QString>& reasons)
{
    // Nothing to lock: no row update and no findingsChanged.
    if (reasons.isEmpty())
        return;
    m_findings.lock(reasons);
    allRowsChanged();
}

bool DuplicateRows::removeCopies(const QSet<QUuid>& copyIds)
{
    // Copies not held would change nothing, so the list is not reset and stays expanded as it was.
    if (!m_findings.holdsAny(copyIds))
        return false;
    beginResetGroups();
    m_findings.removeCopies(copyIds);
    endResetGroups();
    emit findingsChanged();
    return true;
}

const DuplicateFile* DuplicateRows::copyAt(int group, int detail) const
{
    if (group < 0 || group >= groupCount() || detail < 0 || detail >= detailCount(group))
        return nullptr;
    const int file = m_findings.shownOrder(group)[size_t(detail)];
    // The pointer refers into the findings; setGroups replaces them, so do not hold it across that
    // call.
    return &m_findings.group(group).files.at(file);
}

void DuplicateRows::allRowsChanged()
{
    // With no rows index(count() - 1) would be invalid, so dataChanged is skipped; findingsChanged
    // is still emitted.
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1));
    emit findingsChanged();
}

// Counts every copy of the group, whether or not it is expanded.
int DuplicateRows::detailCount(int group) const { return int(m_findings.group(group).files.size()); }

QVariant DuplicateRows::groupData(int group, int role) const
{
    const DuplicateGroup& g = m_findings.group(group);
    const DuplicateFindings::GroupState& s = m_findings.state(group);
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        // The kept copy's name; a group that keeps none (no copy can be
        // removed) is named by its first copy.
        if (s.keeper >= 0)
            return DuplicateFinderTexts::fileName(g.files.at(s.keeper).url);
        return g.files.isEmpty() ? DuplicateFinderTexts::unknownGroupTitle()
                                 : DuplicateFinderTexts::fileName(g.files.first().url);
    case SelectionRole:
        return int(boxState(s.selection));
    case CopyCountRole:
        return int(g.files.size());
    case EachBytesRole:
        // Copies of one group share their content, so the first copy's size stands for each.
        return g.files.isEmpty() ? qint64(0) : g.files.first().size;
    case ReclaimableRole:
        return s.reclaimable;
    case SelectableRole:
        return s.toDelete > 0;
    default:
        return {};
    }
}

QVariant DuplicateRows::detailData(int group, int detail, int role) const
{
    const DuplicateFindings::GroupState& s = m_findings.state(group);
    const int file = m_findings.shownOrder(group)[size_t(detail)];
    const DuplicateFile& copy = m_findings.group(group).files.at(file);
    // The keeper is compared by file index, not by shown position.
    const bool isKeeper = file == s.keeper;
    const bool locked = m_findings.isLocked(copy.id);
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return DuplicateFinderTexts::fileName(copy.url);
    case PathRole:
        return copy.url;
    case IsKeeperRole:
        return isKeeper;
    case DateTextRole:
        return DuplicateFinderTexts::dateText(copy.modifiedDate, isKeeper);
    case BytesRole:
        return copy.size;
    case TagHelpRole:
        // A locked copy's help wins over the keeper and copy help.
        if (locked)
            return DuplicateFinderTexts::lockedTagHelp();
        return isKeeper ? DuplicateFinderTexts::keeperTagHelp() : DuplicateFinderTexts::copyTagHelp();
    case ReasonRole:
        return m_findings.reasonOf(copy.id);
    case LockedRole:
        return locked;
    case DeletesRole:
        return !isKeeper && !locked && !m_findings.isDeselected(copy.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> DuplicateRows::customRoleNames() const
{
    // These names are the role names the QML delegates read.
    return {{TitleRole, "title"},         {SelectionRole, "selection"}, {CopyCountRole, "copyCount"},
            {EachBytesRole, "eachBytes"}, {ReclaimableRole, "reclaimable"}, {NameRole, "name"},
            {PathRole, "path"},           {IsKeeperRole, "isKeeper"},   {DateTextRole, "dateText"},
            {BytesRole, "bytes"},         {TagHelpRole, "tagHelp"},     {ReasonRole, "reason"},
            {DeletesRole, "deletes"},     {LockedRole, "locked"},       {SelectableRole, "selectable"}};
}
