#pragma once

#include "core/ScanModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Defaults;
class QQmlEngine;
class QJSEngine;

// One recorded scan or clean.
struct ScanHistoryEntry {
    QUuid id;
    QDateTime date;    // UTC
    qint64 totalJunk = 0; // a scan: bytes found; a clean: bytes freed
    QMap<QString, qint64> categories; // category display name -> bytes

    friend bool operator==(const ScanHistoryEntry&, const ScanHistoryEntry&) = default;
};

// The last 30 smart scans and the last 30 cleans, newest first, kept in the
// user defaults under "scan_history" and "clean_history".
//
// Stored form: a byte string holding the compact UTF-8 JSON of an array of
// objects {"id": upper-case UUID text, "date": seconds (with fraction) since
// 2001-01-01 00:00:00 UTC, "totalJunk": integer, "categories": {display name:
// integer}}, newest first. A stored value that does not decode as such an array
// reads as an empty list and is left untouched until the next record rewrites it.
//
// Main thread only.
class ScanHistory : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Each entry as {"id": text, "date": date, "totalJunk": number, "categories": {name: number}}.
    Q_PROPERTY(QVariantList scanList READ scanList NOTIFY scansChanged)
    Q_PROPERTY(QVariantList cleanList READ cleanList NOTIFY cleansChanged)
public:
    static constexpr int limit = 30;
    static QString scansKey();  // "scan_history"
    static QString cleansKey(); // "clean_history"

    // Loads both lists from `defaults`, which must outlive the history. The
    // shared instance loads from and writes to the shared store of the moment.
    explicit ScanHistory(Defaults& defaults, QObject* parent = nullptr);

    static ScanHistory& shared();
    static ScanHistory* create(QQmlEngine*, QJSEngine*);

    const QList<ScanHistoryEntry>& scans() const { return m_scans; }
    const QList<ScanHistoryEntry>& cleans() const { return m_cleans; }

    // Records a finished scan's categories; nothing for an empty list.
    void recordScan(const QList<CleanCategory>& categories);
    // Records a clean; nothing when `freed` is below 1.
    void recordClean(qint64 freed, const QMap<CategoryType, qint64>& byCategory);

    // (display name, bytes) for each category of `byCategory`.
    static QList<QPair<QString, qint64>> categoryTotals(const QMap<CategoryType, qint64>& byCategory);

    QList<ScanHistoryEntry> loadEntries(const QString& key) const;
    void saveEntries(const QList<ScanHistoryEntry>& entries, const QString& key);

    // The stored form of a list, and back (nullopt when the bytes do not decode).
    static QByteArray encode(const QList<ScanHistoryEntry>& entries);
    static std::optional<QList<ScanHistoryEntry>> decode(const QByteArray& bytes);

    // 2001-01-01 00:00:00 UTC, the origin of stored dates.
    static QDateTime referenceDate();

signals:
    void scansChanged();
    void cleansChanged();

private:
    explicit ScanHistory(Defaults* defaults);
    Defaults& defaults() const;
    static ScanHistoryEntry makeEntry(qint64 total, QMap<QString, qint64> categories);
    static void pushFront(QList<ScanHistoryEntry>& list, ScanHistoryEntry entry);
    static QVariantList toVariant(const QList<ScanHistoryEntry>& entries);
    QVariantList scanList() const { return toVariant(m_scans); }
    QVariantList cleanList() const { return toVariant(m_cleans); }

    Defaults* m_defaults; // nullptr: Defaults::shared()
    QList<ScanHistoryEntry> m_scans;
    QList<ScanHistoryEntry> m_cleans;
};
