#include "menubar/StatusItem.h"

TrayStatusItem::TrayStatusItem(QObject* parent) : StatusItem(parent)
{
    connect(&m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A tray sends a primary click as Trigger; a secondary click (Context)
        // would open a menu that the item does not have, so it opens the
        // popover too.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
            emit clicked();
    });
}
