#pragma once

#include "core/Async.h"
#include "platform/Places.h"
#include "tools/systemdata/SystemDataModel.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One System Data analysis: 22 phases in a fixed order over the places of the
// selected places table (keys systemData...), each finding measured and
// labelled safe, review or protected. A trash (the home Trash, a volume's
// .Trash-<uid>) is never System Data: no finding is or lies in one, and no
// walk counts one it meets (TrashLocation).
//
// A plain class; every operation blocks and runs on a worker (the caller
// starts analyze() with QtConcurrent::run and awaits the future), never on
// the main thread. Make a fresh engine per analysis. Nothing fails or throws:
// a place that is missing or unreadable is passed over or counts as empty.
class SystemDataEngine {
public:
    // Called on the worker before each phase that has a place in the selected
    // table (message such as "Scanning Logs...", growing fraction) and once
    // with "Analysis complete" and 1.0 at the end. A receiver that updates
    // interface state posts the values to the main thread itself.
    using ProgressSink = std::function<void(const QString& message, double fraction)>;

    SystemDataEngine();
    ~SystemDataEngine();
    SystemDataEngine(const SystemDataEngine&) = delete;
    SystemDataEngine& operator=(const SystemDataEngine&) = delete;

    // Runs the phases, then merges findings of one location (same path or
    // identity: a dedicated phase's finding wins over a folder listing's, else
    // the earlier phase's), drops findings lying inside others
    // (SystemData::removingNestedItems) and marks `protected` every finding
    // the deletion guard refuses as junk or that this user cannot remove.
    // `cancel` is looked at before each phase and by every walk at each entry:
    // once it is set, analyze() returns an empty list without further reports.
    QList<SystemDataItem> analyze(const CancelToken& cancel, const ProgressSink& progress);

    // The message reported before each phase, in phase order (all 22), and
    // the closing one.
    static QStringList phaseMessages();
    static QString completeMessage();

    // --- the phases (each returns its findings in its own order) ----------
    QList<SystemDataItem> scanApplicationSupport();
    QList<SystemDataItem> scanContainers();
    QList<SystemDataItem> scanGroupContainers();
    QList<SystemDataItem> scanAppCaches();
    QList<SystemDataItem> scanDeveloperTools();
    QList<SystemDataItem> scanPackageManagerCaches();
    QList<SystemDataItem> scanTimeMachineSnapshots();
    QList<SystemDataItem> scanSystemTemp();
    QList<SystemDataItem> scanVMSwap();
    QList<SystemDataItem> scanSystemDatabases();
    QList<SystemDataItem> scanSystemLibrary();
    QList<SystemDataItem> scanMailStorage();
    QList<SystemDataItem> scanHomebrew();
    QList<SystemDataItem> scanLogs();
    QList<SystemDataItem> scanFirmware();
    QList<SystemDataItem> scanSpotlightIndex();
    QList<SystemDataItem> scanDiagnostics();
    QList<SystemDataItem> scanPreferences();
    QList<SystemDataItem> scanSavedState();
    QList<SystemDataItem> scanCookies();
    QList<SystemDataItem> scanICloudData();
    QList<SystemDataItem> scanOtherLibrary();

    // One finding per child of `folder` (hidden ones included, links and
    // `leftOut` paths passed over) measuring at least `minimumSize`, named by
    // readableName, largest first (stable). None when it cannot be listed.
    QList<SystemDataItem> childItems(const QString& folder, SystemDataSubCategory category, qint64 minimumSize,
                                     const QStringList& leftOut = {});

    // The allocated bytes of the tree at `path`: hidden entries and package
    // contents counted, never onto another file system, hard links once, a
    // link 0, a regular file its own allocated size (FolderWalk). Each path
    // is walked once per engine; later calls answer from memory.
    qint64 allocatedSize(const QString& path);

    // Replaces the walk (tests place sizes exactly on a threshold); empty
    // restores it. Set it before analyze().
    using Measure = std::function<qint64(const QString& path)>;
    void setMeasure(Measure measure);

    // --- pure helpers ----------------------------------------------------------
    // What the disk utility's snapshot listing says of `name`'s size: of the
    // lines holding `name` and the five after each, the first that holds
    // "size" (any case), its text between the first parenthesis and the
    // next, first word. Empty when there is none. `name` is plain text.
    static QString snapshotSizeText(const QString& listing, const QString& name);
    // The snapshot names of a local snapshot listing (lines with a ".", the
    // vendor prefix removed), in order.
    static QStringList snapshotNames(const QString& listing);
    // A decimal integer ("+12", "-3", "0") within the qint64 range.
    static std::optional<qint64> parseDecimal(const QString& text);
    // The paths of the swap files of a /proc/swaps text (type "file"; octal
    // escapes such as "\040" decoded; other lines passed over), in order.
    static QStringList swapFiles(const QByteArray& procSwaps);
    // Merges findings of the same path or identity (see analyze()). `fromListing`
    // tells, per finding, whether a folder listing found it.
    static QList<SystemDataItem> mergeDuplicates(const QList<SystemDataItem>& items,
                                                 const QList<bool>& fromListing);
    // Sets override protected on every finding the guard refuses as junk of
    // the current home (system places judged as the system sees them, without
    // the fixture system root) or that this user cannot remove.
    static void labelByGuard(QList<SystemDataItem>& items);
    // True while the finding's entry is still there: something exists at its
    // path and, when it was measured, with the same identity. A finding that
    // is no file-system item (a local snapshot) cannot be checked: true.
    static bool stillPresent(const SystemDataItem& item);

private:
    struct Location {
        QString path;
        QString name;
        qint64 moreThan = 0; // a finding when the size exceeds this
        std::optional<ItemSafety> safety;
    };
    // A fixed location of a phase: every path of `key` in the selected table.
    struct Spot {
        Places::Key key;
        const char* name;
        qint64 moreThan;
        std::optional<ItemSafety> safety = std::nullopt;
    };
    struct Measured {
        qint64 bytes = 0;
        std::optional<FileFacts::FileId> identity;
    };

    // The spots' locations that exist, measured; findings in spot order.
    QList<SystemDataItem> measuredSpots(const QList<Spot>& spots, SystemDataSubCategory category);
    // The findings of a listing over `names` below `folder`: links passed
    // over, sizes over `moreThan` (at least `moreThan` + 1), largest first.
    QList<SystemDataItem> listedChildren(const QString& folder, const QStringList& names,
                                         SystemDataSubCategory category, qint64 moreThan);
    // Measures the locations concurrently; findings in input order.
    QList<SystemDataItem> measuredLocations(const QList<Location>& locations, SystemDataSubCategory category);
    // Measures every path concurrently (each once); answers in input order.
    QList<Measured> measureAll(const QStringList& paths);
    Measured measureOne(const QString& path);
    QString runCommand(const QString& program, const QStringList& arguments);

    CancelToken m_cancel;
    Measure m_measure;
    QMutex m_memoLock;
    QHash<QString, Measured> m_memo;
};
