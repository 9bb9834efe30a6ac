#pragma once

#include "core/AppState.h"
#include "core/TrashMonitor.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>

class Defaults;
class MenuBarPopover;
class QJSEngine;
class QQmlEngine;
class StatusItem;

// The optional tray item: an icon in the desktop's system tray (the place of
// a menu-bar item here) whose tooltip tells what the last clean freed, and
// whose click opens a popover with a digest of the last smart scan and a few
// actions (MenuBarView). It also keeps `isEnabled` and the `showMenuBar`
// default in step, whichever of the two changes:
//   - assigning isEnabled another value writes the default and shows or
//     hides the item (assigning the current value does nothing);
//   - a write of the default, by anyone, reaches the controller on a later
//     pass of the event loop and is copied into isEnabled when it differs.
// An absent or non-Boolean default reads as true.
//
// The item exists only while a tray is available: while the item is wanted
// the controller looks for a tray every trayPollInterval() and puts the item
// in as soon as one appears, and takes it out when the tray goes away.
//
// Construction reads isEnabled from the default and touches nothing else;
// attach() shows the item. Main thread only.
class MenuBarController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(bool hasStatusItem READ hasStatusItem NOTIFY statusItemChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool isPopoverShown READ isPopoverShown NOTIFY popoverShownChanged)

public:
    using ItemFactory = std::function<std::unique_ptr<StatusItem>()>;
    using TrayProbe = std::function<bool()>;

    // `defaults` holds `showMenuBar` and must outlive the controller. No
    // default argument: QML (Qt 6.4) would make its own instance instead of
    // calling create().
    MenuBarController(Defaults& defaults, QObject* parent);
    ~MenuBarController() override;

    // The application's controller, made on first use. It reads the shared
    // defaults of the moment: isEnabled at its making, the observed store at
    // attach(), the store written at each change.
    static MenuBarController& shared();
    // Replaces the shared controller (tests); nullptr restores the application's.
    static void setShared(MenuBarController* controller);
    // The QML singleton: shared(), owned by C++.
    static MenuBarController* create(QQmlEngine*, QJSEngine*);

    // Keeps `state` (replacing an earlier one), shows the item when enabled,
    // starts following the default and the state's scan state.
    void attach(AppState* state);
    AppState* appState() const { return m_appState; }

    bool isEnabled() const { return m_isEnabled; }
    void setEnabled(bool enabled);

    // The `showMenuBar` default: its Boolean, else true.
    static bool readShowMenuBarDefault(const Defaults& defaults);

    // True puts the item in (once a tray is there); false closes the popover
    // and takes the item out.
    void setStatusItemVisible(bool visible);
    StatusItem* statusItem() const { return m_statusItem.get(); }
    bool hasStatusItem() const { return bool(m_statusItem); }

    // The item's title: " " and the bytes freed while the scan state is a
    // finished clean that freed at least one byte, else empty. The tray shows
    // it in the tooltip, after "Morvane".
    QString title() const { return m_title; }
    static QString titleFor(const AppState::ScanState& state);
    static QString toolTipFor(const QString& title);

    // The item's click: closes a shown popover, else opens a fresh one next
    // to the item. Nothing without an item or without an attached state; a
    // click that arrives right after the popover closed because it lost the
    // focus (that same click, mostly) does not reopen it.
    Q_INVOKABLE void togglePopover();
    MenuBarPopover* popover() const { return m_popover.get(); }
    bool isPopoverShown() const;

    // --- seams and durations for tests ------------------------------------------
    // Makes the tray item (a TrayStatusItem by default).
    void setItemFactory(ItemFactory factory) { m_itemFactory = std::move(factory); }
    // Tells whether a tray is there (QSystemTrayIcon::isSystemTrayAvailable by default).
    void setTrayProbe(TrayProbe probe) { m_trayProbe = std::move(probe); }
    std::chrono::milliseconds trayPollInterval() const;
    void setTrayPollInterval(std::chrono::milliseconds interval);
    void setReopenGuard(std::chrono::milliseconds guard) { m_reopenGuard = guard; }
    // The engine that builds the popover's content; without one the
    // controller makes its own at the first opening.
    void setQmlEngine(QQmlEngine* engine) { m_externalEngine = engine; }
    // The Trash monitor the popover shows (TrashMonitor::shared() by default).
    void setTrashMonitor(TrashMonitor* monitor) { m_trash = monitor; }

signals:
    void isEnabledChanged();
    void statusItemChanged();
    void titleChanged();
    void popoverShownChanged();

private:
    MenuBarController();
    void init();
    Defaults& defaults() const;
    void enabledDidChange(bool old);
    void defaultsDidChange();
    void updateButtonTitle();
    void installStatusItem();
    void removeStatusItem();
    void followTray();
    QQmlEngine& engine();

    Defaults* m_defaults = nullptr; // nullptr: Defaults::shared() of the moment
    QPointer<AppState> m_appState;
    QMetaObject::Connection m_defaultsObservation;
    QMetaObject::Connection m_stateObservation;
    bool m_isEnabled = true;
    bool m_wantItem = false;
    QString m_title;

    std::unique_ptr<StatusItem> m_statusItem;
    std::unique_ptr<QQmlEngine> m_ownEngine;
    QPointer<QQmlEngine> m_externalEngine;
    std::unique_ptr<MenuBarPopover> m_popover;
    QPointer<TrashMonitor> m_trash;

    ItemFactory m_itemFactory;
    TrayProbe m_trayProbe;
    QTimer m_trayPoll;
    std::chrono::milliseconds m_reopenGuard{300};
};
