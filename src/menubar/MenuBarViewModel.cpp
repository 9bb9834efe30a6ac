/*
 * Feeds the tray popover. setAppState and setTrash swap their signal connections, read or announce
 * the new source at once, and emit. readResults copies the scan's categories and total into
 * members that the digest getters read. The Trash getters pass the monitor's live fields to static
 * rule functions that take plain values. The actions forward to AppState, ForGoodGate, the free
 * window opener and the application.
 */
#include "menubar/MenuBarViewModel.h"

#include "core/AppInfo.h"
#include "core/AppState.h"
#include "core/ForGoodGate.h"
#include "core/TrashMonitor.h"
#include "platform/PlatformWords.h"
#include "platform/Texts.h"
#include "ui/shell/WindowOpener.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <algorithm>

MenuBarViewModel::MenuBarViewModel(QObject* parent) : QObject(parent) {}

void MenuBarViewModel::setAppState(AppState* state)
{
    // Same state: no reconnection and no signals.
    if (state == m_appState)
        return;
    // Old connections go first, so a replaced state no longer drives this model.
    for (const QMetaObject::Connection& c : std::as_const(m_stateConnections))
        disconnect(c);
    m_stateConnections.clear();
    m_appState = state;
    if (state) {
        // Both scan signals and destruction re-read the digest, so the popover empties when the
        // state goes away.
        m_stateConnections << connect(state, &AppState::scanResultsChanged, this, &MenuBarViewModel::readResults)
                           << connect(state, &AppState::totalSpaceFreeableChanged, this,
                                      &MenuBarViewModel::readResults)
                           << connect(state, &QObject::destroyed, this, &MenuBarViewModel::readResults);
    }
    // Read at once, so a new state shows its digest without waiting for a signal; nullptr gives no
    // categories and a total of 0.
    readResults();
    emit appStateChanged();
}

void MenuBarViewModel::setTrash(TrashMonitor* trash)
{
    if (trash == m_trash)
        return;
    for (const QMetaObject::Connection& c : std::as_const(m_trashConnections))
        disconnect(c);
    m_trashConnections.clear();
    m_trash = trash;
    if (trash) {
        // Each field the Trash row shows has its own signal, all funnelled into trashRowChanged.
        for (auto signal : {&TrashMonitor::bytesChanged, &TrashMonitor::itemCountChanged,
                            &TrashMonitor::isEmptyingChanged, &TrashMonitor::isReadableChanged})
            m_trashConnections << connect(trash, signal, this, &MenuBarViewModel::trashRowChanged);
        m_trashConnections << connect(trash, &QObject::destroyed, this, &MenuBarViewModel::trashRowChanged);
    }
    emit trashChanged();
    // The row's three properties depend on which monitor is set, so they are announced with it.
    emit trashRowChanged();
}

void MenuBarViewModel::readResults()
{
    // A state being destroyed is not read (QPointer is already null then).
    m_categories = m_appState ? m_appState->scanResults() : QList<CleanCategory>();
    m_total = m_appState ? m_appState->totalSpaceFreeable() : 0;
    emit digestChanged();
}

QVariantList MenuBarViewModel::topCategories() const
{
    QVariantList rows;
    // Rows come from the front of the results, in order. With 7 categories there are 4 rows, and
    // moreCategoriesText covers the other 3.
    const int shown = shownCategoryCount(int(m_categories.size()));
    for (int i = 0; i < shown; ++i) {
        const CleanCategory& category = m_categories.at(i);
        rows << QVariantMap{
            {QStringLiteral("id"), category.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("name"), Category::title(category.type)},
            {QStringLiteral("symbol"), Category::symbol(category.type)},
            {QStringLiteral("color"), Category::color(category.type)},
            {QStringLiteral("size"), category.formattedSize()},
        };
    }
    return rows;
}

QString MenuBarViewModel::productName() { return AppInfo::productName(); }
QString MenuBarViewModel::totalFoundTitle() { return QStringLiteral("Total found"); }
QString MenuBarViewModel::scanNowTitle() { return QStringLiteral("Scan Now"); }
QString MenuBarViewModel::openMainTitle() { return QStringLiteral("Open ") + AppInfo::productName(); }
QString MenuBarViewModel::preferencesTitle() { return PlatformWords::settingsCommand(); }
QString MenuBarViewModel::quitTitle() { return QStringLiteral("Quit"); }

QString MenuBarViewModel::totalFoundText() const { return Texts::byteCount(m_total); }

QString MenuBarViewModel::trashIcon() const
{
    // Without a monitor the row uses the symbol of a readable, empty Trash.
    return m_trash ? trashIcon(m_trash->isReadable(), m_trash->itemCount()) : trashIcon(true, 0);
}

QString MenuBarViewModel::trashLabel() const
{
    // Without a monitor the label is that of an unreadable Trash.
    if (!m_trash)
        return trashLabel(false, true, 0, 0);
    return trashLabel(m_trash->isEmptying(), m_trash->isReadable(), m_trash->itemCount(), m_trash->bytes());
}

bool MenuBarViewModel::trashEnabled() const
{
    // Without a monitor the row is disabled.
    return m_trash && trashEnabled(m_trash->isEmptying(), m_trash->isReadable(), m_trash->itemCount());
}

// Negative counts give 0, and counts above four give 4.
int MenuBarViewModel::shownCategoryCount(int count) { return std::clamp(count, 0, shownCategories); }

QString MenuBarViewModel::moreCategoriesText(int count)
{
    if (count <= shownCategories)
        return {};
    // Example: count 6 passes 2 to Texts::counted with the singular and plural wordings.
    return QStringLiteral("+ ") + Texts::counted(count - shownCategories, QStringLiteral("more category"),
                                                 QStringLiteral("more categories"));
}

QString MenuBarViewModel::trashIcon(bool readable, int itemCount)
{
    return readable && itemCount != 0 ? QStringLiteral("trash.fill") : QStringLiteral("trash");
}

QString MenuBarViewModel::trashLabel(bool emptying, bool readable, int itemCount, qint64 bytes)
{
    // First match wins: a Trash being emptied never shows its size, and an unreadable one never
    // shows a count.
    if (emptying)
        return QStringLiteral("Emptying Trash…");
    if (!readable)
        return PlatformWords::trayTrashUnreadable();
    if (itemCount != 0)
        return QStringLiteral("Empty Trash · ") + Texts::byteCount(bytes);
    return QStringLiteral("Trash is empty");
}

bool MenuBarViewModel::trashEnabled(bool emptying, bool readable, int itemCount)
{
    return itemCount != 0 && !emptying && readable;
}

void MenuBarViewModel::scanNow()
{
    // Without a state only the main window is shown.
    if (m_appState)
        m_appState->startSmartScan();
    ::showWindow(QStringLiteral("main"));
}

void MenuBarViewModel::emptyTrash()
{
    // The row's rule is checked again, so a call while the row is disabled does nothing.
    if (m_trash && trashEnabled())
        ForGoodGate::shared().requestEmptyTrash(*m_trash, ForGoodGate::TrayPopover);
}

// Qualified with :: to reach the free window opener rather than this member.
void MenuBarViewModel::showWindow(const QString& id) { ::showWindow(id); }

// Asks the event loop to exit; the exit happens once control returns to the loop.
void MenuBarViewModel::quit() { QCoreApplication::quit(); }
