/*
 * Gives the smart-scan pane its texts and actions by reading one AppState through kindOf,
 * categoryCount and itemCount, and handing those values to the SmartScanRules functions, which
 * make the choices. setAppState routes AppState's change signals into the single changed() signal,
 * so every dependent property is read again on any change. The connection made in the constructor
 * adds the Trash setting to that. Operations forward to AppState; with no state, each read falls
 * back to the idle answers and each action does nothing.
 */
#include "tools/smartscan/SmartScanPaneModel.h"

#include "platform/Defaults.h"
#include "tools/smartscan/SmartScanRules.h"

SmartScanPaneModel::SmartScanPaneModel(QObject* parent)
    : QObject(parent)
{
    // Only the useTrash key matters, because question() reads it for the alert's wording; other
    // settings keys do not trigger a recompute.
    m_defaultsConnection = connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(Defaults::useTrash))
            emit changed();
    });
}

void SmartScanPaneModel::setAppState(AppState* state)
{
    // Setting the same state again emits nothing.
    if (m_state == state)
        return;
    // Drops every connection from the old state to this object first, so a replaced state can no
    // longer fire changed().
    if (m_state)
        disconnect(m_state, nullptr, this, nullptr);
    m_state = state;
    if (state) {
        // Each of these signals feeds changed(), the NOTIFY of most properties; an AppState signal
        // that alters a shown value must be listed here or the view keeps its old text.
        for (auto signal : {&AppState::scanStateChanged, &AppState::scanResultsChanged,
                            &AppState::totalSpaceFreeableChanged, &AppState::scanActivityChanged,
                            &AppState::lastCleanDateChanged, &AppState::lastCleanChanged,
                            &AppState::pendingCleanConfirmationChanged, &AppState::putBackProblemsChanged,
                            &AppState::cleanTaskChanged, &AppState::restoringChanged, &AppState::scanStoppedChanged,
                            &AppState::selectionChanged})
            connect(state, signal, this, &SmartScanPaneModel::changed);
    }
    // Both signals also fire when the state becomes null, so bound views move to the idle answers.
    emit appStateChanged();
    emit changed();
}

// Counts categories, not items; zero without a state.
int SmartScanPaneModel::categoryCount() const { return m_state ? int(m_state->scanResults().size()) : 0; }

qint64 SmartScanPaneModel::itemCount() const
{
    qint64 count = 0;
    if (m_state) {
        // Sums the item lists of every category; results with 3 and 5 items give 8.
        for (const CleanCategory& category : m_state->scanResults())
            count += category.items.size();
    }
    return count;
}

// A missing state counts as Idle, so every rule call sees "nothing scanned"; content() then gives
// Preview.
static AppState::ScanStateKind kindOf(const AppState* state)
{
    return state ? state->scanState().kind : AppState::Idle;
}

QString SmartScanPaneModel::headerTitle() const
{
    return SmartScanRules::headerTitle(kindOf(m_state), m_state ? m_state->totalSpaceFreeable() : 0);
}

QString SmartScanPaneModel::statusLine() const
{
    // With no state the line is built as idle with no last-clean date, which gives "Nothing
    // scanned yet".
    if (!m_state)
        return SmartScanRules::headerStatusLine(AppState::Idle, {}, std::nullopt, QDateTime::currentDateTime(), 0, 0);
    // The current time is read on each call, so the "Last clean" phrase is only as fresh as the
    // last changed() emission.
    return SmartScanRules::headerStatusLine(kindOf(m_state), m_state->scanActivity(), m_state->lastCleanDate(),
                                            QDateTime::currentDateTime(), categoryCount(), itemCount(),
                                            m_state->scanWasStopped());
}

bool SmartScanPaneModel::showsSelectSafeOnly() const
{
    return SmartScanRules::showsSelectSafeOnly(kindOf(m_state), categoryCount());
}

QString SmartScanPaneModel::mainActionTitle() const
{
    return SmartScanRules::mainActionTitle(kindOf(m_state), categoryCount());
}

bool SmartScanPaneModel::mainActionStops() const { return SmartScanRules::mainActionStops(kindOf(m_state)); }

bool SmartScanPaneModel::mainActionEnabled() const
{
    return SmartScanRules::mainActionEnabled(kindOf(m_state), m_state && m_state->canStartScan());
}

SmartScanPaneModel::Content SmartScanPaneModel::content() const
{
    // Maps the rules' enum onto the enum QML sees; NothingFound leaves the switch so the function
    // returns on every path.
    switch (SmartScanRules::content(kindOf(m_state), categoryCount())) {
    case SmartScanRules::Content::Preview:
        return Preview;
    case SmartScanRules::Content::Scanning:
        return Scanning;
    case SmartScanRules::Content::Review:
        return Review;
    case SmartScanRules::Content::NothingFound:
        break;
    }
    return NothingFound;
}

bool SmartScanPaneModel::showsBanner() const
{
    // The banner stays while a last-clean result or any put-back problem remains; rescan() clears
    // the former.
    return m_state && (m_state->lastClean().has_value() || !m_state->putBackProblems().isEmpty());
}

bool SmartScanPaneModel::showsAlert() const { return m_state && m_state->pendingCleanConfirmation(); }

SmartScanRules::CleanQuestion SmartScanPaneModel::question() const
{
    SmartScanRules::CleanFacts facts;
    // The Trash counts as on when the setting was never stored.
    facts.useTrash = Defaults::shared().boolValue(Defaults::useTrash, true);
    if (m_state) {
        // Any selection that is not all safe counts as holding Review items.
        facts.holdsReview = !m_state->selectionIsAllSafe();
        facts.selectedCount = m_state->selectedCount();
        facts.forGood = m_state->selectionForGood();
    }
    return SmartScanRules::cleanQuestion(facts);
}

QString SmartScanPaneModel::alertCancelTitle() { return SmartScanRules::alertCancelTitle(); }
QString SmartScanPaneModel::selectSafeOnlyTitle() { return QStringLiteral("Select safe only"); }

void SmartScanPaneModel::mainAction()
{
    // Decided from the same scan kind as the button's title, so the action always matches the
    // label shown.
    if (mainActionStops())
        stopScan();
    else
        rescan();
}

void SmartScanPaneModel::rescan()
{
    // Does nothing while a clean or put-back blocks a new scan, the same test mainActionEnabled
    // uses.
    if (!m_state || !m_state->canStartScan())
        return;
    // Forgetting the last clean before starting makes the banner go at once.
    m_state->clearLastClean();
    m_state->startSmartScan();
}

void SmartScanPaneModel::stopScan()
{
    if (m_state)
        m_state->stopScan();
}

void SmartScanPaneModel::selectSafeOnly()
{
    if (m_state)
        m_state->selectDefaults();
}

void SmartScanPaneModel::cleanAnyway()
{
    if (!m_state)
        return;
    // Closes the alert first, then cleans the selection as it stands.
    m_state->setPendingCleanConfirmation(false);
    m_state->performClean();
}

void SmartScanPaneModel::cancelAlert()
{
    if (m_state)
        m_state->setPendingCleanConfirmation(false);
}
