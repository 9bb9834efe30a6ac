/*
 * Holds which settings tab is shown and supplies the tab list, titles, tab styling and the command
 * that opens the settings window. select is the only state change, and it emits tabChanged only on
 * an actual switch.
 */
#include "ui/settings/SettingsModel.h"

#include "ui/components/Fonts.h"
#include "ui/components/Palette.h"
#include "ui/shell/WindowOpener.h"

SettingsModel::SettingsModel(QObject* parent) : QObject(parent) {}

void SettingsModel::select(Tab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    emit tabChanged();
}

// This order drives tabList and so the tab bar.
QList<SettingsModel::Tab> SettingsModel::allTabs() { return {Tab::General, Tab::Updates}; }

QVariantList SettingsModel::tabList() const
{
    QVariantList list;
    for (Tab t : allTabs())
        list << QVariant::fromValue(t);
    return list;
}

QString SettingsModel::title(Tab tab)
{
    switch (tab) {
    case Tab::General:
        return QStringLiteral("General");
    case Tab::Updates:
        return QStringLiteral("Updates");
    }
    // Reached only for a value outside the enum, which gets an empty title.
    return {};
}

QFont SettingsModel::tabFont(bool selected) { return Fonts::text(13, selected ? QFont::Medium : QFont::Normal); }

QColor SettingsModel::tabColor(bool selected) { return selected ? Palette::textPrimary() : Palette::textSubtitle(); }

QColor SettingsModel::tabFill(bool selected)
{
    return selected ? QColor::fromRgbF(1, 1, 1, 0.12f) : QColor(Qt::transparent);
}

// Uses the same window id as AppShellModel::openSettings.
void SettingsModel::openWindow() { showWindow(QStringLiteral("settings")); }

QString SettingsModel::windowTitle() { return QStringLiteral("Settings"); }

QString SettingsModel::commandTitle() { return QStringLiteral("Settings\u2026"); }
