#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One measurement of what fills the disk: a bucket per measured target that
// holds something, in target order, then the rest of the used space.
struct DiskComposition {
    struct Bucket {
        QString id;    // the target's id, systemId or smallerId
        QString label; // legend text
        qint64 bytes = 0;
        QColor color;
        QString path;      // the largest of the measured places; empty for the remainders
        QStringList paths; // the places that held something, in table order
        friend bool operator==(const Bucket&, const Bucket&) = default;
    };

    QList<Bucket> buckets;
    qint64 usedBytes = 0; // the volume's capacity minus its available capacity
    qint64 freeBytes = 0; // the volume's available capacity
    QDateTime measuredAt;
    QStringList leftOut;  // places that did not answer and were not measured
    friend bool operator==(const DiskComposition&, const DiskComposition&) = default;

    static QString systemId() { return QStringLiteral("system"); }
    static QString smallerId() { return QStringLiteral("smaller"); }
    static QString smallerLabel() { return QStringLiteral("Smaller folders"); }
    static QColor systemColor() { return QColor::fromRgbF(0.34f, 0.34f, 0.34f); }
    static QColor smallerColor() { return QColor::fromRgbF(0.42f, 0.42f, 0.42f); }

    // The buckets to draw: those of at least 1 byte, largest first (equal sizes
    // keep their order); the ones below minFraction × max(usedBytes, 1) bytes
    // (truncated to whole bytes) are summed into one "Smaller folders" bucket
    // at the end, when that sum is at least 1.
    QList<Bucket> folded(double minFraction) const;

    // What a share divides by: the used bytes, but never less than the folded
    // buckets add up to, nor than 1 (a volume that cannot be read, or folders
    // above the used bytes, would give shares past 100%).
    static qint64 shareBase(qint64 usedBytes, const QList<Bucket>& folded);
};
