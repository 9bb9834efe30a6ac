#include "ui/settings/SettingsModel.h"

#include "ui/components/Fonts.h"
#include "ui/components/Palette.h"
#include "ui/shell/WindowOpener.h"

#include <optional>

namespace {

// The contents that exist (one per shown settings window), and the tab a
// content made while the window opens starts on.
QList<SettingsModel*>& liveModels()
{
    static QList<SettingsModel*> models;
    return models;
}

std::optional<SettingsModel::Tab>& openingTab()
{
    static std::optional<SettingsModel::Tab> tab;
    return tab;
}

} // namespace

SettingsModel::SettingsModel(QObject* parent) : QObject(parent) {}

void SettingsModel::setContent(bool content)
{
    if (m_content == content)
        return;
    m_content = content;
    if (content) {
        select(openingTab().value_or(Tab::General));
        openingTab().reset();
        liveModels().append(this);
    } else {
        liveModels().removeOne(this);
    }
}

SettingsModel::~SettingsModel() { liveModels().removeOne(this); }

void SettingsModel::select(Tab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    emit tabChanged();
}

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
    return {};
}

QFont SettingsModel::tabFont(bool selected) { return Fonts::text(13, selected ? QFont::Medium : QFont::Normal); }

QColor SettingsModel::tabColor(bool selected) { return selected ? Palette::textPrimary() : Palette::textSubtitle(); }

QColor SettingsModel::tabFill(bool selected)
{
    return selected ? QColor::fromRgbF(1, 1, 1, 0.12f) : QColor(Qt::transparent);
}

void SettingsModel::openWindow()
{
    openingTab().reset();
    showWindow(QStringLiteral("settings"));
}

void SettingsModel::openWindow(Tab tab)
{
    showWindow(QStringLiteral("settings"));
    // A shown window switches; a window that opens makes its content later,
    // on the event loop, and starts it on the tab.
    if (liveModels().isEmpty())
        openingTab() = tab;
    for (SettingsModel* model : std::as_const(liveModels()))
        model->select(tab);
}

QString SettingsModel::windowTitle() { return QStringLiteral("Settings"); }

QString SettingsModel::commandTitle() { return QStringLiteral("Settings\u2026"); }
