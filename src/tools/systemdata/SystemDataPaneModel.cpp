/*
 * Holds the System Data pane's state and turns it into every text, colour and chart entry the pane
 * binds to, mostly by handing the current figures to SystemDataRules. The constructor wires the
 * row model, the Trash monitor, disk events and application activation to this model's signals, so
 * each derived property is re-read when its inputs change. A result always enters through
 * setResult, which updates the rows first and then resultEdited, which advances the version and
 * refreshes the kept header figures. The intents check scanning, deleting and selection state
 * before they start the run coroutines, and the tool activity and scan coordinator fall back to
 * the shared instances when none was set.
 */
#include "tools/systemdata/SystemDataPaneModel.h"

#include "core/ForGoodGate.h"
#include "core/ScanCoordinator.h"
#include "core/ToolActivity.h"
#include "core/TrashMonitor.h"
#include "tools/systemdata/SystemDataRules.h"
#include "ui/components/PaneKit.h"

#include "platform/Texts.h"

#include <QGuiApplication>

#include "core/DiskEvents.h"

// The analysis and the mover default to the engine and the Trash mover; m_rows is a child of this
// object and is owned by it.
SystemDataPaneModel::SystemDataPaneModel(QObject* parent)
    : QObject(parent)
    , m_analysis(engineAnalysis())
    , m_mover(trashMover())
    , m_rows(new SystemDataRows(this))
{
    // Connects the shared TrashMonitor from construction on, so that the banner getters, which
    // dereference m_trash without a check, always have a monitor.
    setServices(nullptr, nullptr, nullptr);
    connect(m_rows, &SystemDataRows::selectionChanged, this, &SystemDataPaneModel::selectionChanged);
    connect(m_rows, &SystemDataRows::expandedChanged, this, &SystemDataPaneModel::expandedChanged);
    connect(m_rows, &SystemDataRows::highlightedChanged, this, &SystemDataPaneModel::highlightedChanged);
    // chartSubtitle reads the highlighted group, so a change of highlight must also refresh the
    // subtitle.
    connect(m_rows, &SystemDataRows::highlightedChanged, this, &SystemDataPaneModel::chartSubtitleChanged);
    // A new result regroups the rows, so the subtitle of the highlighted group can change as well.
    connect(this, &SystemDataPaneModel::resultChanged, this, &SystemDataPaneModel::chartSubtitleChanged);
    connect(this, &SystemDataPaneModel::removalChanged, this, &SystemDataPaneModel::bannerChanged);
    // Every posted disk change, including the one applyRemoval posts, re-checks the findings;
    // recheckFindings returns at once while there is no result.
    connect(&DiskEvents::shared(), &DiskEvents::diskChanged, this, &SystemDataPaneModel::recheckFindings);
    // The cast yields null when the application is not a QGuiApplication, and then no activation
    // hook is installed.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Coming back to the foreground re-checks the findings, because files may have changed
            // while the application was inactive.
            if (state == Qt::ApplicationActive)
                recheckFindings();
        });
    }
}

SystemDataPaneModel::~SystemDataPaneModel()
{
    // Cancelling both tokens lets running workers stop early; their late outcome finds the guarded
    // pointer null and is ignored.
    m_scanCancel.cancel();
    m_removalCancel.cancel();
}

void SystemDataPaneModel::setServices(ToolActivity* activity, ScanCoordinator* coordinator, TrashMonitor* trash)
{
    m_activity = activity;
    m_coordinator = coordinator;
    // A null monitor means the shared one, so m_trash is never null after this line.
    TrashMonitor* monitor = trash ? trash : &TrashMonitor::shared();
    // The same monitor again keeps its connections and avoids connecting each signal twice; on the
    // first call m_trash is null, so this check never matches.
    if (monitor == m_trash)
        return;
    // Drops every connection from the old monitor to this model before the new one is wired.
    if (m_trash)
        disconnect(m_trash, nullptr, this, nullptr);
    m_trash = monitor;
    // Each of these three monitor changes alters the banner's texts or its Empty Trash offer.
    for (auto signal : {&TrashMonitor::itemCountChanged, &TrashMonitor::isReadableChanged,
                        &TrashMonitor::isEmptyingChanged})
        connect(m_trash, signal, this, &SystemDataPaneModel::bannerChanged);
}

ToolActivity& SystemDataPaneModel::activity() const { return m_activity ? *m_activity : ToolActivity::shared(); }

ScanCoordinator& SystemDataPaneModel::coordinator() const
{
    return m_coordinator ? *m_coordinator : ScanCoordinator::shared();
}

// --- state -------------------------------------------------------------------------------

static qint64 totalOf(const std::optional<SystemDataResult>& result)
{
    // With no result, the total counts as 0.
    return result ? SystemData::totalSize(result->items) : 0;
}

static qint64 removableOf(const std::optional<SystemDataResult>& result)
{
    return result ? SystemData::removableSize(result->items) : 0;
}

QStringList SystemDataPaneModel::expandedCategories() const
{
    // Sorted, so QML gets the same order whatever order the row model keeps its names in.
    QStringList names(m_rows->expandedNames().begin(), m_rows->expandedNames().end());
    names.sort();
    return names;
}

void SystemDataPaneModel::setHighlighted(const QString& name) { m_rows->setHighlighted(name); }

QList<SystemDataItem> SystemDataPaneModel::selectedRemovableItems() const
{
    // With no result the list is empty, which also blocks requestRemoval and confirmRemoval.
    return m_result ? m_rows->selectedItems(m_result->items) : QList<SystemDataItem>();
}

QVariant SystemDataPaneModel::deleteProgressValue() const
{
    // An invalid QVariant, undefined in QML, stands for "no report yet".
    return m_deleteProgress ? QVariant(PaneKit::progressValue(*m_deleteProgress)) : QVariant();
}

void SystemDataPaneModel::setResult(std::optional<SystemDataResult> result, SystemDataRows::Opening opening)
{
    m_result = std::move(result);
    // The rows get the new items before resultEdited emits, so bindings woken by resultChanged
    // read rows that already match; a cleared result hands them an empty list.
    m_rows->setItems(m_result ? m_result->items : QList<SystemDataItem>(), opening);
    resultEdited();
}

// After a change of m_result its rows follow.
void SystemDataPaneModel::resultEdited()
{
    // runRecheck compares this version before and after its worker runs, so any edit made
    // meanwhile voids that re-check.
    ++m_resultVersion;
    // A cleared result leaves m_lastFigures untouched, so the header keeps its last words while a
    // new analysis runs.
    if (m_result)
        m_lastFigures = Figures{totalOf(m_result), removableOf(m_result)};
    emit resultChanged();
    emit contentChanged();
}

void SystemDataPaneModel::setScanning(bool scanning)
{
    // content depends on m_isScanning, so contentChanged is emitted along with scanningChanged,
    // and only on a real change.
    if (scanning == m_isScanning)
        return;
    m_isScanning = scanning;
    emit scanningChanged();
    emit contentChanged();
}

void SystemDataPaneModel::setConfirmDelete(bool value)
{
    if (value == m_confirmDelete)
        return;
    m_confirmDelete = value;
    emit confirmDeleteChanged();
}

void SystemDataPaneModel::recordTotals()
{
    // Counts removable findings, each adding 1 through the bool; for example, 3 findings of which
    // 2 are removable record a count of 2 next to their removable bytes.
    const QList<SystemDataItem> items = m_result ? m_result->items : QList<SystemDataItem>();
    qint64 count = 0;
    for (const SystemDataItem& item : items)
        count += item.isRemovable();
    coordinator().setTotal(QLatin1String(toolKey),
                           {SystemData::removableSize(items), count, QDateTime::currentDateTime()});
}

// --- texts ---------------------------------------------------------------------------------


int SystemDataPaneModel::content() const { return SystemDataRules::content(m_isScanning, hasResult()); }
// The header reads the last result until a new one lands (a re-analysis
// drops the result at once).
QString SystemDataPaneModel::headerTitle() const
{
    // Reads the kept figures rather than m_result, so the title survives the dropped result of a
    // running or stopped analysis.
    return SystemDataRules::headerTitle(m_lastFigures.has_value(), m_lastFigures ? m_lastFigures->total : 0);
}

QString SystemDataPaneModel::statusLine() const
{
    return SystemDataRules::statusLine(m_lastFigures.has_value(), m_lastFigures ? m_lastFigures->removable : 0);
}

QString SystemDataPaneModel::headerActionTitle() const
{
    return SystemDataRules::headerActionTitle(SystemDataRules::headerAction(m_isScanning, hasResult()));
}

bool SystemDataPaneModel::headerActionIsPrimary() const
{
    return SystemDataRules::headerAction(m_isScanning, hasResult()) == SystemDataRules::Analyse;
}

QString SystemDataPaneModel::progressLabel() const { return SystemDataRules::progressLabel(m_scanLabel); }
QString SystemDataPaneModel::progressPercent() const { return SystemDataRules::progressPercent(m_scanProgress); }
double SystemDataPaneModel::progressFill() const { return SystemDataRules::progressFill(m_scanProgress); }

QString SystemDataPaneModel::footerSummary() const
{
    return SystemDataRules::footerSummary(m_rows->selectedBytes(), m_rows->selectedCount());
}

QString SystemDataPaneModel::footerButtonTitle() const { return SystemDataRules::footerButtonTitle(m_rows->selectedBytes()); }
bool SystemDataPaneModel::footerEnabled() const { return m_rows->selectedCount() > 0; }
QString SystemDataPaneModel::confirmTitle() const { return SystemDataRules::confirmTitle(m_rows->selectedCount()); }
QString SystemDataPaneModel::confirmMessage() const { return SystemDataRules::confirmMessage(m_rows->selectedBytes()); }

bool SystemDataPaneModel::bannerWarns() const
{
    // Without a removal there is no warning, whatever the rules would say.
    return m_lastRemoval && SystemDataRules::bannerWarns(m_lastRemoval->itemCount, m_lastRemoval->notMovedCount);
}

QString SystemDataPaneModel::bannerSymbol() const { return SystemDataRules::bannerSymbol(bannerWarns()); }
QColor SystemDataPaneModel::bannerColor() const { return SystemDataRules::bannerColor(bannerWarns()); }

static QColor withOpacity(QColor color, float opacity)
{
    // The colour is taken by value, so only the returned copy gets the new alpha.
    color.setAlphaF(opacity);
    return color;
}

QColor SystemDataPaneModel::bannerFill() const { return withOpacity(bannerColor(), 0.12f); }
QColor SystemDataPaneModel::bannerLine() const { return withOpacity(bannerColor(), 0.3f); }

QString SystemDataPaneModel::bannerTitle() const
{
    // Without a removal, a zeroed Removal is handed to the rules.
    const Removal removal = m_lastRemoval.value_or(Removal{});
    return SystemDataRules::bannerTitle(removal.bytes, removal.itemCount, removal.notMovedCount);
}

QString SystemDataPaneModel::bannerDetail() const
{
    const Removal removal = m_lastRemoval.value_or(Removal{});
    // m_trash is set in the constructor and never cleared, so it is dereferenced here without a
    // check.
    return SystemDataRules::bannerDetail(removal.itemCount, removal.notMovedCount, m_trash->itemCount());
}

bool SystemDataPaneModel::bannerShowsEmptyTrash() const
{
    return SystemDataRules::bannerShowsEmptyTrash(bannerWarns(), m_trash->itemCount(), m_trash->isReadable());
}

QString SystemDataPaneModel::emptyTrashTitle() const { return SystemDataRules::emptyTrashTitle(m_trash->isEmptying()); }
bool SystemDataPaneModel::emptyTrashEnabled() const { return !m_trash->isEmptying(); }
QString SystemDataPaneModel::removableKey() const { return SystemDataRules::removableKey(removableOf(m_result)); }

QString SystemDataPaneModel::shownOnlyKey() const
{
    // The bytes that are only shown are the total minus the removable part; for example, 10 GB in
    // all with 4 GB removable gives 6 GB.
    return SystemDataRules::shownOnlyKey(totalOf(m_result) - removableOf(m_result));
}

double SystemDataPaneModel::removableShare() const
{
    return SystemDataRules::removableShare(removableOf(m_result), totalOf(m_result));
}

QString SystemDataPaneModel::chartTitle() const { return Texts::byteCount(totalOf(m_result)); }

QString SystemDataPaneModel::chartSubtitle() const
{
    // A negative index means no group matches the highlight, including an empty one, and the rules
    // then give the subtitle with no group.
    const int group = m_rows->groupIndex(m_rows->highlighted());
    if (group < 0)
        return SystemDataRules::chartSubtitle({}, false, 0);
    const SystemDataGroup& shown = m_rows->groups()[group];
    return SystemDataRules::chartSubtitle(SystemDataCategories::title(shown.category), true, shown.size);
}

QVariantList SystemDataPaneModel::slices() const
{
    QVariantList list;
    // The divisor is at least 1, so an empty total gives shares of 0 instead of a division by
    // zero; for example, a group of 250 bytes out of 1000 gets a share of 0.25.
    const double base = double(std::max<qint64>(m_rows->totalBytes(), 1));
    for (const SystemDataGroup& group : m_rows->groups()) {
        const QString name = SystemDataCategories::displayName(group.category);
        // Groups whose category defaults to protected_ are marked as shown only in their legend
        // subtitle.
        const bool shownOnly = SystemDataCategories::defaultSafety(group.category) == ItemSafety::protected_;
        list.append(QVariantMap{
            {QStringLiteral("id"), name},
            {QStringLiteral("label"), SystemDataCategories::title(group.category)},
            {QStringLiteral("value"), group.size},
            {QStringLiteral("color"), SystemDataCategories::color(group.category)},
            {QStringLiteral("share"), double(group.size) / base},
            {QStringLiteral("subtitle"), SystemDataRules::legendSubtitle(group.items.size(), shownOnly)},
        });
    }
    return list;
}

// --- intents ------------------------------------------------------------------------------

void SystemDataPaneModel::headerAction()
{
    if (m_isScanning)
        stopAnalysis();
    else
        startAnalysis();
}

void SystemDataPaneModel::focusCategory(const QString& name)
{
    m_rows->open(name);
    // Focusing clears any hover highlight; the list is asked to scroll only when the name matches
    // a group.
    m_rows->setHighlighted(QString());
    const int group = m_rows->groupIndex(name);
    if (group >= 0)
        emit focusRequested(group);
}

void SystemDataPaneModel::hoverCategory(const QString& name, bool inside)
{
    // Leaving clears the highlight only if it still names this row, so a late leave from one row
    // cannot clear the highlight that a newly entered row has set.
    if (inside)
        m_rows->setHighlighted(name);
    else if (m_rows->highlighted() == name)
        m_rows->setHighlighted(QString());
}

void SystemDataPaneModel::requestRemoval()
{
    if (m_isDeleting || selectedRemovableItems().isEmpty())
        return;
    setConfirmDelete(true);
}

void SystemDataPaneModel::cancelRemoval() { setConfirmDelete(false); }

void SystemDataPaneModel::confirmRemoval()
{
    // The dialog closes first, even when the checks below then stop the removal.
    setConfirmDelete(false);
    if (m_isDeleting)
        return;
    // The selection is read again now, so anything that left the result since the request is not
    // moved.
    QList<SystemDataItem> items = selectedRemovableItems();
    if (items.isEmpty())
        return;
    m_isDeleting = true;
    // A fresh token, so a cancel from an earlier stopRemoval cannot stop this removal; progress
    // starts empty.
    m_deleteProgress.reset();
    m_removalCancel = CancelToken();
    emit deletingChanged();
    emit deleteProgressChanged();
    // The coroutine ends by calling applyRemoval, which resets the deleting state, so the returned
    // task is not kept.
    [[maybe_unused]] auto task = moveSelectionToTrash(std::move(items), m_removalCancel);
}

void SystemDataPaneModel::stopRemoval()
{
    // The token stays cancelled until the next confirmRemoval replaces it.
    if (m_isDeleting)
        m_removalCancel.cancel();
}

void SystemDataPaneModel::emptyTrash()
{
    // Uses the same condition the banner uses to show the button, so a stale call while no button
    // is shown does nothing.
    if (bannerShowsEmptyTrash())
        ForGoodGate::shared().requestEmptyTrash(*m_trash, ForGoodGate::SystemDataBanner);
}

void SystemDataPaneModel::dismissRemoval()
{
    if (!m_lastRemoval)
        return;
    m_lastRemoval.reset();
    emit removalChanged();
}

// The returned task is dropped; the coroutine carries on through the coordinator's turn on its
// own.
void SystemDataPaneModel::startLaunchTurn() { [[maybe_unused]] auto task = waitForTurnAndAnalyse(); }
