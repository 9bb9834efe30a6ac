/*
 * Turns the shared scan history into the Storage pane's two charts: the bars of bytes reclaimed
 * per clean and the categories that grew most. setHistory ties the history's cleansChanged to
 * barsChanged and its scansChanged to growthChanged. QML then re-reads the getters, which
 * recompute from the history on every call and keep no copy. The static helpers drawnCleans,
 * barHeight and growth hold the arithmetic over plain lists.
 */
#include "tools/storage/StorageHistoryModel.h"

#include "tools/storage/Saturating.h"

#include "platform/Texts.h"

#include <algorithm>
#include <limits>

StorageHistoryModel::StorageHistoryModel(QObject* parent) : QObject(parent) { setHistory(&ScanHistory::shared()); }

void StorageHistoryModel::setHistory(ScanHistory* history)
{
    // Setting the same history again emits nothing; a different one first cuts every connection
    // from the old history to this model.
    if (m_history == history)
        return;
    if (m_history)
        disconnect(m_history, nullptr, this, nullptr);
    m_history = history;
    if (m_history) {
        connect(m_history, &ScanHistory::cleansChanged, this, &StorageHistoryModel::barsChanged);
        connect(m_history, &ScanHistory::scansChanged, this, &StorageHistoryModel::growthChanged);
    }
    // All three signals fire even when the new history is null, so the view falls back to its
    // empty texts.
    emit historyChanged();
    emit barsChanged();
    emit growthChanged();
}

void StorageHistoryModel::setAnimateCharts(bool animate)
{
    if (m_animate == animate)
        return;
    m_animate = animate;
    emit barsChanged();
}

QList<ScanHistoryEntry> StorageHistoryModel::drawnCleans(const QList<ScanHistoryEntry>& cleans)
{
    // Given cleans newest first, the first maxBars are the newest 30, and reversing them puts the
    // oldest at the left.
    QList<ScanHistoryEntry> out = cleans.mid(0, maxBars);
    std::reverse(out.begin(), out.end());
    return out;
}

double StorageHistoryModel::barHeight(qint64 bytes, qint64 peak, bool animated)
{
    if (!animated)
        return leastBar;
    // Example: 500 bytes against a peak of 1000 gives 500 × 90 / 1000 = 45 points; a 1-byte clean
    // still gets leastBar, 2 points.
    return std::max(leastBar, double(bytes) * tallestBar / double(std::max<qint64>(peak, 1)));
}

bool StorageHistoryModel::showsBars() const { return m_history && m_history->cleans().size() >= 2; }

QVariantList StorageHistoryModel::bars() const
{
    if (!showsBars())
        return {};
    const QList<ScanHistoryEntry> drawn = drawnCleans(m_history->cleans());
    // Starting at 1 keeps the divisor positive when every drawn clean reclaimed 0 bytes.
    qint64 peak = 1;
    for (const ScanHistoryEntry& e : drawn)
        peak = std::max(peak, e.totalJunk);
    QVariantList out;
    for (const ScanHistoryEntry& e : drawn)
        out.append(QVariantMap{
            {QStringLiteral("height"), barHeight(e.totalJunk, peak, m_animate)},
            {QStringLiteral("tooltip"), Texts::byteCount(e.totalJunk) + QStringLiteral(" on ") + Texts::dayMonth(e.date)}});
    return out;
}

QString StorageHistoryModel::captionDate() const
{
    if (!showsBars())
        return {};
    // The first drawn bar is the oldest, so the caption dates the chart's left edge.
    return Texts::dayMonth(drawnCleans(m_history->cleans()).constFirst().date);
}

QString StorageHistoryModel::captionLatest() const
{
    if (!showsBars())
        return {};
    // Reads the undrawn list, whose first entry is the newest clean even when more than maxBars
    // exist.
    return QStringLiteral("Latest: ") + Texts::byteCount(m_history->cleans().constFirst().totalJunk);
}

QList<StorageHistoryModel::Growth> StorageHistoryModel::growth(const QList<ScanHistoryEntry>& scans)
{
    // An empty list, or one whose first and last entries share an id, has no two scans to compare.
    if (scans.isEmpty() || scans.constFirst().id == scans.constLast().id)
        return {};
    const ScanHistoryEntry& newest = scans.constFirst();
    const ScanHistoryEntry& oldest = scans.constLast();
    QList<Growth> rows;
    for (auto it = newest.categories.cbegin(); it != newest.categories.cend(); ++it) {
        // A category missing from the oldest scan counts from 0, so its whole size is growth;
        // categories found only in the oldest scan are never visited.
        const qint64 delta = Saturating::subtract(it.value(), oldest.categories.value(it.key(), 0));
        if (delta >= 1)
            rows.append({it.key(), delta, it.value()});
    }
    // The stable sort keeps equal growths in the newest scan's iteration order before the top five
    // are kept.
    std::stable_sort(rows.begin(), rows.end(), [](const Growth& a, const Growth& b) { return a.delta > b.delta; });
    return rows.mid(0, maxGrowthRows);
}

QString StorageHistoryModel::growthMessage() const
{
    // Checked before growth, so one scan gets the "two scans" text rather than "nothing has
    // grown".
    if (!m_history || m_history->scans().size() < 2)
        return QStringLiteral("Two scans are needed before growth means anything.");
    if (growth(m_history->scans()).isEmpty())
        return QStringLiteral("Nothing has grown since your first scan on record.");
    return {};
}

QVariantList StorageHistoryModel::growthRows() const
{
    if (!m_history)
        return {};
    QVariantList out;
    for (const Growth& g : growth(m_history->scans()))
        out.append(QVariantMap{{QStringLiteral("name"), Category::titleOfStored(g.name)},
                               {QStringLiteral("delta"), QStringLiteral("+") + Texts::byteCount(g.delta)},
                               {QStringLiteral("current"), double(g.current)}});
    return out;
}
