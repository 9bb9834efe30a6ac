/*
 * Drives the main window's frame from the shared services: the sidebar rows, the disk card, the
 * Trash row and the Full Disk Access sheet. The constructor wires each service signal to a
 * refresher. Navigation, tool activity, scan totals and scan state all lead to updateRows, which
 * pushes fresh values into every row model. Disk readings go through readDisk, and every Trash
 * monitor signal becomes trashChanged. Trash properties are recomputed on read from a
 * TrashRowRules::Facts snapshot, and a single-shot timer clears the note left when the Trash
 * folder fails to open.
 */
#include "ui/shell/AppShellModel.h"

#include "core/AppState.h"
#include "core/DiskMonitor.h"
#include "core/ForGoodGate.h"
#include "core/PermissionsManager.h"
#include "core/ScanCoordinator.h"
#include "core/ToolActivity.h"
#include "core/TrashMonitor.h"
#include "platform/PlatformWords.h"
#include "platform/Texts.h"
#include "platform/Trash.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/WindowOpener.h"

#include <QJSEngine>

namespace {

// Converts a tool's activity to the sidebar's form: fraction is used only for progress, summary
// only for finished, and idle maps to a default Activity.
SidebarRules::Activity activityOf(const ToolActivity::State& state)
{
    using Kind = SidebarRules::Activity::Kind;
    switch (state.kind) {
    case ToolActivity::State::Kind::running:
        return {Kind::Running, 0, {}};
    case ToolActivity::State::Kind::progress:
        return {Kind::Progress, state.fraction, {}};
    case ToolActivity::State::Kind::finished:
        return {Kind::Finished, 0, state.summary};
    case ToolActivity::State::Kind::idle:
        break;
    }
    return {};
}

} // namespace

AppShellModel::AppShellModel(QObject* parent)
    : AppShellModel(Services{Navigator::shared(), DiskMonitor::shared(), TrashMonitor::shared(),
                             PermissionsManager::shared(), ToolActivity::shared(), ScanCoordinator::shared(),
                             AppState::shared()},
                    parent)
{
}

AppShellModel::AppShellModel(Services services, QObject* parent) : QObject(parent), m_services(services)
{
    // Builds one row per section in Sections::all() order; row() looks rows up by that position.
    for (Sections::Section section : Sections::all()) {
        auto* row = new SidebarRowModel(section, this);
        // Rows are parented to the model and handed to QML through row(); CppOwnership keeps the
        // JavaScript engine from deleting them.
        QJSEngine::setObjectOwnership(row, QJSEngine::CppOwnership);
        m_rows.append(row);
    }

    // Rows are updated before sectionChanged so that a binding reacting to the new section already
    // sees the newly selected row.
    connect(&m_services.navigator, &Navigator::sectionChanged, this, [this] {
        updateRows();
        emit sectionChanged();
    });

    connect(&m_services.activity, &ToolActivity::statesChanged, this, &AppShellModel::updateRows);
    connect(&m_services.coordinator, &ScanCoordinator::totalsChanged, this, &AppShellModel::updateRows);
    connect(&m_services.appState, &AppState::scanStateChanged, this, &AppShellModel::updateRows);

    connect(&m_services.disk, &DiskMonitor::statsChanged, this, &AppShellModel::readDisk);

    TrashMonitor* trash = &m_services.trash;
    // All nine Trash monitor signals fold into trashChanged because each Trash property reads
    // several monitor values at once through trashFacts.
    for (auto signal : {&TrashMonitor::bytesChanged, &TrashMonitor::itemCountChanged,
                        &TrashMonitor::isEmptyingChanged, &TrashMonitor::isReadableChanged,
                        &TrashMonitor::isMeasuringChanged, &TrashMonitor::emptyProgressChanged,
                        &TrashMonitor::isRestoringChanged, &TrashMonitor::silentVolumesChanged,
                        &TrashMonitor::emptyReportChanged})
        connect(trash, signal, this, &AppShellModel::trashChanged);

    connect(&m_services.permissions, &PermissionsManager::isRequestingAccessChanged, this,
            &AppShellModel::accessSheetPresentedChanged);

    m_openNoteTimer.setSingleShot(true);
    m_openNoteTimer.setInterval(std::chrono::seconds(8));
    // Clears the note once the interval passes (8 seconds unless setTrashOpenNoteDuration changes
    // it), unless another attempt changes the note first.
    connect(&m_openNoteTimer, &QTimer::timeout, this, [this] { setTrashOpenNote({}); });

    // Read once here because readDisk runs only on the next statsChanged; updateRows then gives
    // every row its first state before QML reads them.
    m_volumeName = m_services.disk.volumeName();
    updateRows();
}

AppShellModel::~AppShellModel() = default;

// --- tool rows -----------------------------------------------------------------

Sections::Section AppShellModel::section() const { return m_services.navigator.section(); }

SidebarRowModel* AppShellModel::row(int section) const
{
    // Out-of-range numbers, negatives included, return nullptr instead of reaching at().
    return section >= 0 && section < m_rows.size() ? m_rows.at(section) : nullptr;
}

void AppShellModel::select(int section) { m_services.navigator.select(section); }

void AppShellModel::openTool(const QString& toolKey) { m_services.navigator.openTool(toolKey); }

void AppShellModel::openSettings() { showWindow(QStringLiteral("settings")); }

void AppShellModel::updateRows()
{
    const Sections::Section shown = m_services.navigator.section();
    const AppState::ScanState& scan = m_services.appState.scanState();
    // The progress reaches the trailing text only while the smart scan is running; otherwise
    // nullopt is passed.
    const std::optional<double> scanProgress =
        scan.kind == AppState::Scanning ? std::optional(scan.progress) : std::nullopt;
    for (SidebarRowModel* row : std::as_const(m_rows)) {
        const Sections::Section section = row->section();
        const QString key = Sections::key(section);
        std::optional<SidebarRules::ToolTotal> total;
        // Tools without a recorded total pass nullopt, and SidebarRules picks the texts for that
        // case.
        if (const auto recorded = m_services.coordinator.total(key))
            total = SidebarRules::ToolTotal{recorded->bytes, recorded->items};
        row->update(section == shown, SidebarRules::trailingText(section, scanProgress, total),
                    SidebarRules::helpText(section, total), activityOf(m_services.activity.state(key)));
    }
}

// --- disk card -----------------------------------------------------------------

void AppShellModel::readDisk()
{
    // The name comes with every new reading of the volume.
    m_volumeName = m_services.disk.volumeName();
    emit diskChanged();
}

QString AppShellModel::percentFullText() const { return SidebarRules::percentFullText(m_services.disk.stats()); }

// Stats with no usable fraction read as 0, which shows an empty bar.
double AppShellModel::usedFraction() const { return SidebarRules::usedFraction(m_services.disk.stats()).value_or(0); }

QColor AppShellModel::diskFillColor() const { return SidebarRules::fillColor(m_services.disk.stats()); }

QString AppShellModel::freeLine() const { return SidebarRules::freeLine(m_services.disk.stats()); }

// --- Trash row -----------------------------------------------------------------

TrashRowRules::Facts AppShellModel::trashFacts() const
{
    const TrashMonitor& trash = m_services.trash;
    return {trash.itemCount(),     trash.bytes(),      trash.isEmptying(),
            trash.emptyProgress(), trash.isReadable(), trash.isMeasuring(), trash.isRestoring(),
            trash.leftOutVolumes(), trash.emptyReport()};
}

QString AppShellModel::trashSymbol() const { return TrashRowRules::symbol(m_services.trash.itemCount()); }

QColor AppShellModel::trashIconColor() const { return TrashRowRules::iconColor(m_services.trash.itemCount()); }

QString AppShellModel::trashDetail() const { return TrashRowRules::detail(trashFacts()); }

AppShellModel::TrashControl AppShellModel::trashControl() const
{
    // Maps the rules' control to the QML enum; None becomes NoTrashControl.
    switch (TrashRowRules::control(trashFacts())) {
    case TrashRowRules::Control::Spinner:
        return TrashSpinner;
    case TrashRowRules::Control::Empty:
        return TrashEmptyButton;
    case TrashRowRules::Control::Grant:
        return TrashGrantButton;
    case TrashRowRules::Control::None:
        break;
    }
    return NoTrashControl;
}

QString AppShellModel::emptyHelp() const { return TrashRowRules::emptyHelp(m_services.trash.bytes()); }

// True only when the open question was asked from the Trash row, so a question raised elsewhere
// does not show on the row.
bool AppShellModel::confirmEmptyTrash() const { return ForGoodGate::shared().askedBy() == ForGoodGate::TrashRow; }

void AppShellModel::openTrashInFinder()
{
    // A successful open clears any earlier note at once; a timer still running later clears an
    // already empty note, which setTrashOpenNote ignores.
    if (m_services.trash.openTrash()) {
        setTrashOpenNote({});
        return;
    }
    setTrashOpenNote(PlatformWords::trashNotOpened(Texts::tildePath(Trash::filesPath())));
    // Restarting on each failure gives a repeated failure the full interval again, even though the
    // unchanged text emits nothing.
    m_openNoteTimer.start();
}

void AppShellModel::setTrashOpenNote(const QString& note)
{
    // Equal text is skipped so that repeated failures or clears do not signal again.
    if (note == m_trashOpenNote)
        return;
    m_trashOpenNote = note;
    emit trashOpenNoteChanged();
}

void AppShellModel::grantTrashAccess() { m_services.permissions.openFullDiskAccessSettings(); }

void AppShellModel::requestEmptyTrash()
{
    // Checked again here so that a click arriving while Empty is hidden or disabled is ignored.
    if (trashControl() == TrashEmptyButton && trashEmptyEnabled())
        ForGoodGate::shared().requestEmptyTrash(m_services.trash, ForGoodGate::TrashRow);
}

// --- Full Disk Access sheet ----------------------------------------------------

bool AppShellModel::accessSheetPresented() const { return m_services.permissions.isRequestingAccess(); }

void AppShellModel::dismissAccessSheet() { m_services.permissions.refresh(); }

void AppShellModel::accessSheetClosed()
{
    // refresh() lowers isRequestingAccess before it runs the parked work, so
    // a sheet closed by its own button finds it lowered here.
    if (m_services.permissions.isRequestingAccess())
        m_services.permissions.refresh();
}
