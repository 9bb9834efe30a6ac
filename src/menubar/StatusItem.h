#pragma once

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>
#include <QSystemTrayIcon>

// One item in the desktop's system tray, as the menu-bar controller uses it:
// an icon, a tooltip, its place on the screen and a click. The controller
// makes items through a factory, so tests can count and click them without
// a tray.
//
// Main thread only.
class StatusItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual QString toolTip() const = 0;
    // The item's rectangle in screen coordinates; empty when the tray does
    // not tell.
    virtual QRect geometry() const = 0;
    // Puts the item into the tray. An item is removed by destroying it.
    virtual void show() = 0;

signals:
    // The user clicked the item (primary or context click).
    void clicked();
};

// The item in the platform's system tray (QSystemTrayIcon). Needs a
// QApplication and an available tray (QSystemTrayIcon::isSystemTrayAvailable).
class TrayStatusItem : public StatusItem {
    Q_OBJECT
public:
    explicit TrayStatusItem(QObject* parent = nullptr);

    void setIcon(const QIcon& icon) override { m_tray.setIcon(icon); }
    void setToolTip(const QString& text) override { m_tray.setToolTip(text); }
    QString toolTip() const override { return m_tray.toolTip(); }
    QRect geometry() const override { return m_tray.geometry(); }
    void show() override { m_tray.show(); }

private:
    QSystemTrayIcon m_tray;
};
