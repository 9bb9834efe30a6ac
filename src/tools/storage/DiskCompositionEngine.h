#pragma once

#include "core/Async.h"
#include "platform/Places.h"
#include "tools/storage/DiskComposition.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Measures what fills the disk holding the home folder: the allocated size of
// a fixed list of targets (Applications, Documents, ..., Caches), each the sum
// of its places, then the rest of the used space as one bucket.
//
// Every byte counts once in a measurement: a file with several hard links once
// over all targets, a place inside another target's place only in its own
// target, a folder named by two targets only in the first; the Trash in none.
// Walks count hidden entries and package contents, stay on the place's file
// system and never follow links. Places on another disk than the home
// folder's are left out. Each place is looked at first under the bound of a
// volume's look (FolderLooks): one that does not answer (a share whose server
// is gone, mounted there) is left out, named in the composition, and never
// looked at again by the measurement. Unreadable or vanishing folders count
// less; nothing is an error.
//
// A plain class; measure() blocks and runs on a worker.
class DiskCompositionEngine {
public:
    struct Target {
        QString id;
        QString label;
        QStringList paths; // absolute, in table order; may be empty
        QColor color;
    };

    // Called on the worker with the step's label and the fraction 0 to 1.
    using Progress = std::function<void(const QString& label, double fraction)>;

    virtual ~DiskCompositionEngine() = default;

    // The targets of the selected places table, in order, resolved now (a
    // target without a row in that table is not listed): places that are the
    // home folder or above it are dropped, a place named by an earlier target
    // is dropped from the later one, and places on another disk are dropped.
    // The places of `silent` (they did not answer) are dropped unseen.
    static QList<Target> targets(const QStringList& silent = {});

    // Measures each target in turn, reporting its label with i / (n + 1), then
    // "The rest of the disk" with n / (n + 1), reads the volume (the disk
    // monitor's volume, DiskMonitor::readVolumeStats) and reports
    // "Done" with 1. Once `cancel` is set no further target starts and the
    // running walk returns at its next entry; the closing steps still run and
    // a composition is still returned (the caller drops it).
    virtual DiskComposition measure(const CancelToken& cancel, const Progress& progress);

    // The label of the rest of the used space on the selected table's system.
    static QString systemLabel();
    static QString restLabel() { return QStringLiteral("The rest of the disk"); }
    static QString doneLabel() { return QStringLiteral("Done"); }

private:
    struct Row {
        Places::Key key;
        const char* id;
        const char* label;
        QColor color;
    };
    static QList<Row> rows();
};
