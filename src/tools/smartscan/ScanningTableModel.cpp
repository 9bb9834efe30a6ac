/*
 * Feeds the scanning table from AppState: setAppState forwards the state's activity, results,
 * freeable-space and walk-byte signals to changed, and watches the results count. The row under
 * way is the activity's category when its name parses as a category type not yet in the results.
 * m_arrived holds each category id that has entered, and m_entering those still entering;
 * beginArrival and endArrival mark one row's entry.
 */
#include "tools/smartscan/ScanningTableModel.h"

#include "core/ScanResultsModel.h"
#include "tools/smartscan/ScanningTableKit.h"

ScanningTableModel::ScanningTableModel(QObject* parent) : QObject(parent) {}

void ScanningTableModel::setAppState(AppState* state)
{
    if (m_state == state)
        return;
    if (m_state) {
        disconnect(m_state, nullptr, this, nullptr);
        // The old state's results model is disconnected too, since it was connected there.
        disconnect(m_state->results(), nullptr, this, nullptr);
    }
    m_state = state;
    if (state) {
        for (auto signal : {&AppState::scanActivityChanged, &AppState::scanResultsChanged,
                            &AppState::totalSpaceFreeableChanged, &AppState::walkBytesChanged})
            connect(state, signal, this, &ScanningTableModel::changed);
        connect(state->results(), &ScanResultsModel::countChanged, this, &ScanningTableModel::resultsCounted);
    }
    emit appStateChanged();
    emit changed();
}

void ScanningTableModel::resultsCounted()
{
    // A new scan starts with an empty list: its rows enter afresh.
    if (m_state && m_state->results()->count() == 0 && !m_arrived.isEmpty()) {
        m_arrived.clear();
        m_entering.clear();
        emit arrivalsChanged();
        emit changed();
    }
}

QString ScanningTableModel::rowUnderWay(const QString& activityName, const QList<CategoryType>& handedOut)
{
    const std::optional<CategoryType> type = Category::fromRawValue(activityName);
    // An unknown name, or a category already in the results, gives no row under way.
    if (!type || handedOut.contains(*type))
        return {};
    return activityName;
}

QString ScanningTableModel::inProgressName() const
{
    if (!m_state)
        return {};
    QList<CategoryType> handedOut;
    for (const CleanCategory& c : m_state->scanResults())
        handedOut << c.type;
    return rowUnderWay(m_state->scanActivity().categoryName, handedOut);
}

// While arrivals are pending, the row under way is hidden.
bool ScanningTableModel::showsInProgressRow() const { return !arrivalsPending() && !inProgressName().isEmpty(); }

qint64 ScanningTableModel::inProgressItems() const { return m_state ? m_state->scanActivity().partialItems : 0; }

qint64 ScanningTableModel::inProgressBytes() const
{
    // The bytes reported so far plus the walk's bytes.
    return m_state ? m_state->scanActivity().partialBytes + m_state->walkBytes() : 0;
}

bool ScanningTableModel::isMeasuring() const { return ScanningTableKit::isMeasuring(inProgressItems()); }

QString ScanningTableModel::progressLabel() const
{
    if (!m_state)
        return ScanningTableKit::progressLabel(0, 0);
    const AppState::ScanActivity& activity = m_state->scanActivity();
    return ScanningTableKit::progressLabel(activity.completedCategories, activity.totalCategories);
}

qint64 ScanningTableModel::foundBytes() const
{
    if (!m_state)
        return 0;
    // The row under way's bytes count only while that row shows.
    return m_state->totalSpaceFreeable() + (showsInProgressRow() ? inProgressBytes() : 0);
}

bool ScanningTableModel::beginArrival(const QString& categoryId)
{
    // A known id returns false, so each category enters once until the list is emptied.
    if (m_arrived.contains(categoryId))
        return false;
    m_arrived.insert(categoryId);
    m_entering.insert(categoryId);
    ++m_arrivals;
    emit arrivalsChanged();
    emit changed();
    return true;
}

void ScanningTableModel::endArrival(const QString& categoryId)
{
    // An id that is not entering gives no signal.
    if (!m_entering.remove(categoryId))
        return;
    emit arrivalsChanged();
    emit changed();
}
