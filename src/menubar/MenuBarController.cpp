/*
 * Shows the tray status item while the stored show-menu-bar default says so and a system tray
 * exists, and opens the popover on its clicks. attach() binds the app state and follows both the
 * default, read again on each queued change, and the scan state, whose freed bytes after a clean
 * go into the tool tip. The popover is made on first open, on its own QQmlEngine unless an
 * external one is set, and receives the app state and a Trash monitor.
 */
#include "menubar/MenuBarController.h"

#include "core/ForGoodGate.h"
#include "core/TrashMonitor.h"
#include "menubar/MenuBarIcon.h"
#include "menubar/MenuBarPopover.h"
#include "menubar/StatusItem.h"
#include "platform/Defaults.h"
#include "platform/Texts.h"

#include <QCursor>
#include <QJSEngine>
#include <QQmlEngine>
#include <QSystemTrayIcon>

using namespace std::chrono_literals;

namespace {

// When set by setShared, shared() and so the QML singleton return this controller instead of the
// process-wide one.
MenuBarController* g_override = nullptr;

const QUrl viewUrl(QStringLiteral("qrc:/Morvane/menubar/MenuBarView.qml"));

} // namespace

MenuBarController::MenuBarController(Defaults& defaults, QObject* parent) : QObject(parent), m_defaults(&defaults)
{
    init();
}

// Without a Defaults given, m_defaults stays null and defaults() uses Defaults::shared().
MenuBarController::MenuBarController() { init(); }

void MenuBarController::init()
{
    // The show-menu-bar default counts as true when it was never stored.
    m_isEnabled = readShowMenuBarDefault(defaults());
    m_itemFactory = [] { return std::make_unique<TrayStatusItem>(); };
    m_trayProbe = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    // Checks every 2 s, only while the item is wanted, whether a system tray came or went.
    m_trayPoll.setInterval(2s);
    connect(&m_trayPoll, &QTimer::timeout, this, &MenuBarController::followTray);
}

MenuBarController::~MenuBarController()
{
    // The popover's content refers to the engine: the window goes first.
    m_popover.reset();
}

MenuBarController& MenuBarController::shared()
{
    if (g_override)
        return *g_override;
    static MenuBarController* instance = new MenuBarController; // lives until the process ends
    return *instance;
}

void MenuBarController::setShared(MenuBarController* controller) { g_override = controller; }

MenuBarController* MenuBarController::create(QQmlEngine*, QJSEngine*)
{
    MenuBarController* instance = &shared();
    // C++ ownership keeps the QML engine's collector from deleting the shared controller.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void MenuBarController::attach(AppState* state)
{
    m_appState = state;
    setStatusItemVisible(m_isEnabled);

    // Every write of the default, whoever makes it, is looked at on a later
    // pass of the event loop, where the value is read again.
    disconnect(m_defaultsObservation);
    m_defaultsObservation = connect(
        &defaults(), &Defaults::changed, this,
        [this](const QString& key) {
            if (key == QLatin1String(Defaults::showMenuBar))
                defaultsDidChange();
        },
        Qt::QueuedConnection);

    // Dropping the old connections first lets attach() run again without doubling them; with a
    // null state the title is not followed.
    disconnect(m_stateObservation);
    if (state)
        m_stateObservation = connect(state, &AppState::scanStateChanged, this, &MenuBarController::updateButtonTitle);
    updateButtonTitle();
}

void MenuBarController::setEnabled(bool enabled)
{
    // Stored before enabledDidChange compares it with the old value; an equal value emits nothing
    // and writes nothing.
    const bool old = m_isEnabled;
    m_isEnabled = enabled;
    enabledDidChange(old);
}

void MenuBarController::enabledDidChange(bool old)
{
    if (m_isEnabled == old)
        return;
    emit isEnabledChanged();
    // This write comes back through the queued Defaults::changed; defaultsDidChange then reads the
    // same value and stops, so nothing loops.
    defaults().setBool(QString::fromLatin1(Defaults::showMenuBar), m_isEnabled);
    setStatusItemVisible(m_isEnabled);
}

void MenuBarController::defaultsDidChange()
{
    const bool stored = readShowMenuBarDefault(defaults());
    if (stored != m_isEnabled)
        setEnabled(stored);
}

Defaults& MenuBarController::defaults() const { return m_defaults ? *m_defaults : Defaults::shared(); }

bool MenuBarController::readShowMenuBarDefault(const Defaults& defaults)
{
    return defaults.boolValue(QString::fromLatin1(Defaults::showMenuBar), true);
}

void MenuBarController::setStatusItemVisible(bool visible)
{
    // Remembered so followTray can put the item back when the tray returns, and leaves it gone
    // while hidden.
    m_wantItem = visible;
    if (visible) {
        installStatusItem();
        m_trayPoll.start();
    } else {
        m_trayPoll.stop();
        removeStatusItem();
    }
}

void MenuBarController::installStatusItem()
{
    // Installs nothing while an item exists or no tray is available; a factory that returns null
    // also installs nothing.
    if (m_statusItem || !m_trayProbe())
        return;
    std::unique_ptr<StatusItem> item = m_itemFactory();
    if (!item)
        return;
    item->setIcon(MenuBarIcon::icon());
    item->setToolTip(toolTipFor(QString()));
    connect(item.get(), &StatusItem::clicked, this, &MenuBarController::togglePopover);
    item->show();
    m_statusItem = std::move(item);
    emit statusItemChanged();
    updateButtonTitle();
}

void MenuBarController::removeStatusItem()
{
    if (!m_statusItem)
        return;
    // The popover is dismissed and destroyed before the item it opens from.
    if (m_popover) {
        m_popover->dismiss();
        m_popover.reset();
        emit popoverShownChanged();
    }
    m_statusItem.reset();
    emit statusItemChanged();
}

void MenuBarController::followTray()
{
    if (!m_wantItem)
        return;
    const bool available = m_trayProbe();
    if (available && !m_statusItem)
        installStatusItem();
    else if (!available && m_statusItem)
        removeStatusItem();
}

std::chrono::milliseconds MenuBarController::trayPollInterval() const { return m_trayPoll.intervalAsDuration(); }

void MenuBarController::setTrayPollInterval(std::chrono::milliseconds interval) { m_trayPoll.setInterval(interval); }

QString MenuBarController::titleFor(const AppState::ScanState& state)
{
    // A title only after a finished clean that freed at least one byte; the leading space
    // separates it from the name in the tool tip.
    if (state.kind == AppState::CleanDone && state.freed >= 1)
        return QLatin1Char(' ') + Texts::byteCount(state.freed);
    return {};
}

QString MenuBarController::toolTipFor(const QString& title) { return QStringLiteral("Morvane") + title; }

void MenuBarController::updateButtonTitle()
{
    if (!m_statusItem || !m_appState)
        return;
    const QString title = titleFor(m_appState->scanState());
    // The tool tip is set on every call; titleChanged fires only when the title differs.
    m_statusItem->setToolTip(toolTipFor(title));
    if (title != m_title) {
        m_title = title;
        emit titleChanged();
    }
}

bool MenuBarController::isPopoverShown() const { return m_popover && m_popover->isShown(); }

QQmlEngine& MenuBarController::engine()
{
    if (m_externalEngine)
        return *m_externalEngine;
    // Made once, on first need, with qrc:/ added as an import path.
    if (!m_ownEngine) {
        m_ownEngine = std::make_unique<QQmlEngine>();
        m_ownEngine->addImportPath(QStringLiteral("qrc:/"));
    }
    return *m_ownEngine;
}

void MenuBarController::togglePopover()
{
    if (!m_statusItem)
        return;
    // A click while the popover shows only closes it.
    if (m_popover && m_popover->isShown()) {
        m_popover->dismiss();
        return;
    }
    if (!m_appState)
        return;
    // A click within m_reopenGuard of the popover losing focus is ignored, so a click that itself
    // took focus away closes the popover without reopening it.
    if (m_popover && m_popover->lastFocusLoss().isValid()
        && m_popover->lastFocusLoss().elapsed() < m_reopenGuard.count())
        return;
    if (!m_popover) {
        m_popover = std::make_unique<MenuBarPopover>(engine(), viewUrl);
        connect(m_popover.get(), &QWindow::visibleChanged, this, &MenuBarController::popoverShownChanged);
        // The popover's question goes with it.
        connect(m_popover.get(), &MenuBarPopover::dismissed, this,
                [] { ForGoodGate::shared().cancel(ForGoodGate::TrayPopover); });
    }
    // A monitor set on the controller is passed in place of the shared one.
    TrashMonitor* trash = m_trash ? m_trash.get() : &TrashMonitor::shared();
    QRect anchor = m_statusItem->geometry();
    // Without a usable item geometry the popover opens at the cursor, from a 1 by 1 rectangle.
    if (anchor.isEmpty())
        anchor = QRect(QCursor::pos(), QSize(1, 1));
    m_popover->open({{QStringLiteral("appState"), QVariant::fromValue(m_appState.get())},
                     {QStringLiteral("trash"), QVariant::fromValue(trash)}},
                    anchor);
}
