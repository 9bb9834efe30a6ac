/*
 * Builds the strip's chips from the coordinator's per-tool totals and its measuring count from
 * ToolActivity's states, both filtered through a static table of four tools whose order fixes the
 * chip order. Each setter swaps its source, forwards that source's change signal to changed(), and
 * emits servicesChanged and changed. A click passes the chip's section number back, which is
 * mapped to its tool key and sent out with openTool().
 */
#include "tools/smartscan/ElsewhereStripModel.h"

#include "platform/Texts.h"

#include <QVariantMap>

const QList<ElsewhereStripModel::Tool>& ElsewhereStripModel::tools()
{
    // Built once on the first call; the keys must match those the coordinator and ToolActivity
    // publish under, or a tool never shows.
    static const QList<Tool> table = {
        {QStringLiteral("systemData"), Sections::SystemData, QStringLiteral("removable")},
        {QStringLiteral("duplicates"), Sections::Duplicates, QStringLiteral("in extra copies")},
        {QStringLiteral("largeFiles"), Sections::LargeFiles, QStringLiteral("in big files")},
        {QStringLiteral("privacy"), Sections::Privacy, QStringLiteral("of browsing trails")},
    };
    return table;
}

QList<ElsewhereStripModel::Entry> ElsewhereStripModel::entries(const QHash<QString, ScanCoordinator::Total>& totals)
{
    QList<Entry> out;
    for (const Tool& tool : tools()) {
        const auto it = totals.constFind(tool.key);
        // Missing, zero or negative totals are dropped, so a Duplicates total of 0 bytes gives no
        // chip.
        if (it != totals.constEnd() && it->bytes >= 1)
            out.append({tool, it->bytes});
    }
    return out;
}

QList<ElsewhereStripModel::Tool> ElsewhereStripModel::measuringTools(const QHash<QString, ToolActivity::State>& states)
{
    QList<Tool> out;
    for (const Tool& tool : tools()) {
        const auto it = states.constFind(tool.key);
        if (it == states.constEnd())
            continue;
        // Only running and progress states count; any other kind is skipped.
        if (it->kind == ToolActivity::State::Kind::running || it->kind == ToolActivity::State::Kind::progress)
            out.append(tool);
    }
    return out;
}

QString ElsewhereStripModel::measuringText(int count)
{
    // The count is not pluralised or checked, so 0 gives "0 still measuring".
    return QString::number(count) + QStringLiteral(" still measuring");
}

QString ElsewhereStripModel::chipTooltip(Sections::Section section)
{
    return QStringLiteral("Open ") + Sections::title(section);
}

QString ElsewhereStripModel::heading() { return QStringLiteral("FOUND BY THE OTHER TOOLS"); }

ElsewhereStripModel::ElsewhereStripModel(QObject* parent)
    : QObject(parent)
{
}

void ElsewhereStripModel::setCoordinator(ScanCoordinator* coordinator)
{
    if (m_coordinator == coordinator)
        return;
    if (m_coordinator)
        disconnect(m_coordinator, nullptr, this, nullptr);
    m_coordinator = coordinator;
    if (coordinator)
        connect(coordinator, &ScanCoordinator::totalsChanged, this, &ElsewhereStripModel::changed);
    emit servicesChanged();
    emit changed();
}

void ElsewhereStripModel::setActivity(ToolActivity* activity)
{
    if (m_activity == activity)
        return;
    if (m_activity)
        disconnect(m_activity, nullptr, this, nullptr);
    m_activity = activity;
    if (activity)
        connect(activity, &ToolActivity::statesChanged, this, &ElsewhereStripModel::changed);
    emit servicesChanged();
    emit changed();
}

QVariantList ElsewhereStripModel::chips() const
{
    QVariantList out;
    // Without a coordinator the strip has no chips.
    if (!m_coordinator)
        return out;
    for (const Entry& entry : entries(m_coordinator->totals())) {
        // The section goes out as an int so QML can hand it straight back to open().
        out.append(QVariantMap{
            {QStringLiteral("section"), int(entry.tool.section)},
            {QStringLiteral("symbol"), Sections::symbol(entry.tool.section)},
            {QStringLiteral("sizeText"), Texts::byteCount(entry.bytes)},
            {QStringLiteral("note"), entry.tool.note},
            {QStringLiteral("tooltip"), chipTooltip(entry.tool.section)},
        });
    }
    return out;
}

int ElsewhereStripModel::measuringCount() const
{
    return m_activity ? int(measuringTools(m_activity->states()).size()) : 0;
}

bool ElsewhereStripModel::isShown() const
{
    // True while a tool is measuring even when no tool has a total yet.
    const bool hasChips = m_coordinator && !entries(m_coordinator->totals()).isEmpty();
    return hasChips || measuringCount() > 0;
}

void ElsewhereStripModel::open(int section)
{
    // An empty key, which keyOf gives for a number outside the sections, emits nothing.
    const QString key = Sections::keyOf(section);
    if (!key.isEmpty())
        emit openTool(key);
}
