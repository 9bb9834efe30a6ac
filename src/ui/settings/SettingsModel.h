#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The settings window's tab bar: which tabs there are, in which order, what
// each is called and which one is shown; and the command that opens the
// window. One instance per window content, so
// every new settings window starts on General; nothing is stored.
//
// QML: SettingsModel { id: settings }  — settings.tab, settings.select(tab)
// Main thread only.
class SettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Tab tab READ tab WRITE select NOTIFY tabChanged)
    Q_PROPERTY(QVariantList tabs READ tabList CONSTANT)
    Q_PROPERTY(QString windowTitle READ windowTitle CONSTANT)
    Q_PROPERTY(QString commandTitle READ commandTitle CONSTANT)
public:
    // The tabs in the order of the tab bar.
    enum class Tab { General, Updates };
    Q_ENUM(Tab)

    explicit SettingsModel(QObject* parent = nullptr);

    Tab tab() const { return m_tab; }
    // Shows `tab` (the tab button's action).
    Q_INVOKABLE void select(Tab tab);

    static QList<Tab> allTabs();
    // The tabs as QML values, for a Repeater.
    QVariantList tabList() const;
    // The tab's title: "General", "Updates".
    Q_INVOKABLE static QString title(Tab tab);

    // The tab button's look: 13 px, medium when selected; primary text colour
    // when selected, else the subtitle colour; a fill of white at 0.12 when
    // selected, else none.
    Q_INVOKABLE static QFont tabFont(bool selected);
    Q_INVOKABLE static QColor tabColor(bool selected);
    Q_INVOKABLE static QColor tabFill(bool selected);

    // The window's title, "Settings", and the command's, "Settings…".
    static QString windowTitle();
    static QString commandTitle();

    // The "Settings…" command: brings the settings window (id "settings")
    // forward, or has the application open it.
    Q_INVOKABLE static void openWindow();

    // The window content's fixed size.
    static constexpr int width = 600;
    static constexpr int height = 420;

signals:
    void tabChanged();

private:
    Tab m_tab = Tab::General;
};
