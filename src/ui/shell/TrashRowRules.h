#pragma once

#include "core/ScannerEngine.h"
#include "core/TrashMonitor.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

// The texts and rules of the sidebar's Trash row (its question before
// emptying is ForGoodGate's).
// Pure functions of TrashMonitor's figures; AppShellModel applies them.
namespace TrashRowRules {

// TrashMonitor's figures, as the row reads them.
struct Facts {
    int itemCount = 0;
    qint64 bytes = 0;
    bool isEmptying = false;
    std::optional<ScannerEngine::DeletionProgress> emptyProgress;
    bool isReadable = true;
    bool isMeasuring = false;
    bool isRestoring = false; // items of a clean are being put back
    QStringList leftOutVolumes {}; // top folders of the volumes whose trashes were left out: they did not answer
    std::optional<TrashMonitor::EmptyReport> emptyReport {}; // what the last emptying left
};

// The monitor has not read the Trash yet: it measures without having
// counted anything (a measurement after a reading starts from a count above
// 0; an empty Trash is never measured).
bool notReadYet(const Facts& facts);

// The control at the row's right, the first that applies.
enum class Control {
    None,    // readable and empty, not read yet, or unreadable where no setting grants access
    Spinner, // an emptying runs
    Empty,   // readable, with items: asks to empty
    Grant,   // unreadable, where a setting grants access (macOS): opens it
};

QString title();     // "Trash"
QString rowHelp();   // "Open the Trash in Finder", in the system's words
QString emptyTitle(); // "Empty"
QString grantTitle(); // "Grant"
QString grantHelp(); // "macOS keeps the Trash behind Full Disk Access", in the system's words
// "Delete everything in the Trash and reclaim <size>".
QString emptyHelp(qint64 bytes);

// "trash.fill" when the Trash holds items, else "trash".
QString symbol(int itemCount);
// The icon's colour: the primary text colour with items, else the tertiary.
QColor iconColor(int itemCount);
Control control(const Facts& facts);
// Empty can be pressed: not while items are being put back from the Trash.
bool emptyEnabled(const Facts& facts);
// "1 item", "<n> items".
QString countText(int itemCount);
// The second line: the emptying's count ("Emptying 4 of 12", never past the
// total), "Needs Full Disk Access", "Measuring…" before the first reading,
// "Empty", "<count> · measuring…", or "<size> · <count>".
QString detail(const Facts& facts);

// "<volume> did not answer and was left out", "<a> and <b> did not answer
// and were left out", "<a> and <n> other volumes did not answer and were
// left out"; each volume named by its top folder ("~" for the home). Empty
// for none.
QString leftOutText(const QStringList& volumes);
// What an emptying left: "“<name>” is still in the Trash. <why>." or
// "<n> items are still in the Trash, among them “<name>”. <why>.", then
// the volumes left out (leftOutText()) as a sentence. Empty when it left
// nothing.
QString emptyReportText(const TrashMonitor::EmptyReport& report);
// The lines under the detail: leftOutText() of the volumes whose trashes are
// left out of the figures for not answering in time; empty otherwise.
QString volumesNote(const Facts& facts);
// What the row says under its detail: after an emptying, what it left (until
// the Trash changes or another emptying starts); otherwise volumesNote().
QString note(const Facts& facts);

} // namespace TrashRowRules
