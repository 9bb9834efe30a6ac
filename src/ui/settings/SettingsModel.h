#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The settings window's tab bar: which tabs there are, in which order, what
// each is called and which one is shown; and the command that opens the
// window. One instance per window content, so every new settings window
// starts on General (or on the tab it was opened for); nothing is stored.
//
// QML: SettingsModel { id: settings; content: true }  — settings.tab,
// settings.select(tab). Only the window content's instance is marked
// `content`; others (for the titles or the command) take no part in tabs.
// Main thread only.
class SettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Tab tab READ tab WRITE select NOTIFY tabChanged)
    Q_PROPERTY(QVariantList tabs READ tabList CONSTANT)
    Q_PROPERTY(QString windowTitle READ windowTitle CONSTANT)
    Q_PROPERTY(QString commandTitle READ commandTitle CONSTANT)
    Q_PROPERTY(bool content READ isContent WRITE setContent)
public:
    // The tabs in the order of the tab bar.
    enum class Tab { General, Updates };
    Q_ENUM(Tab)

    explicit SettingsModel(QObject* parent = nullptr);
    ~SettingsModel() override;

    Tab tab() const { return m_tab; }
    bool isContent() const { return m_content; }
    // Marks this instance as a shown window's content: it starts on the tab
    // the window was opened for and follows later openWindow(tab) calls.
    void setContent(bool content);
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
    // The same, showing `tab`: a shown window switches to it, a window that
    // opens starts on it.
    static void openWindow(Tab tab);

    // The window content's fixed size.
    static constexpr int width = 600;
    static constexpr int height = 420;

signals:
    void tabChanged();

private:
    Tab m_tab = Tab::General;
    bool m_content = false;
};
