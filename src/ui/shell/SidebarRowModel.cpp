/*
 * Holds one row's changing state and turns SidebarRules' enums into the Q_ENUM kinds that QML
 * reads. The derived properties are computed on each read from the stored activity and trailing,
 * so update() is their only writer and its one changed() signal refreshes every notifying
 * property.
 */
#include "ui/shell/SidebarRowModel.h"

SidebarRowModel::SidebarRowModel(Sections::Section section, QObject* parent) : QObject(parent), m_section(section) {}

SidebarRowModel::ActivityKind SidebarRowModel::activityKind() const
{
    // Each rules kind maps to the Q_ENUM value of the same name. Idle falls through to the Idle
    // return below.
    switch (m_activity.kind) {
    case SidebarRules::Activity::Kind::Running:
        return Running;
    case SidebarRules::Activity::Kind::Progress:
        return Progress;
    case SidebarRules::Activity::Kind::Finished:
        return Finished;
    case SidebarRules::Activity::Kind::Idle:
        break;
    }
    return Idle;
}

SidebarRowModel::TrailingKind SidebarRowModel::trailingKind() const
{
    // Recomputed on every call from the same inputs as trailingText(), so the kind and the text
    // always agree.
    switch (SidebarRules::trailingPart(m_activity, m_trailing).kind) {
    case SidebarRules::TrailingKind::Value:
        return ValueTrailing;
    case SidebarRules::TrailingKind::Percent:
        return PercentTrailing;
    case SidebarRules::TrailingKind::Finished:
        return FinishedTrailing;
    case SidebarRules::TrailingKind::None:
        break;
    }
    return NoTrailing;
}

void SidebarRowModel::update(bool isSelected, std::optional<QString> trailing, std::optional<QString> help,
                             SidebarRules::Activity activity)
{
    // Activity is compared field by field. fraction and summary count even when the kind does not
    // use them, so a changed summary under Progress still emits.
    const bool same = isSelected == m_isSelected && trailing == m_trailing && help == m_help
                      && activity.kind == m_activity.kind && activity.fraction == m_activity.fraction
                      && activity.summary == m_activity.summary;
    if (same)
        return;
    m_isSelected = isSelected;
    m_trailing = std::move(trailing);
    m_help = std::move(help);
    m_activity = std::move(activity);
    // One signal for every field: QML re-reads each NOTIFY property of the row.
    emit changed();
}
