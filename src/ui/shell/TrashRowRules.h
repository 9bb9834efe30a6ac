#pragma once

#include "core/ScannerEngine.h"

#include <QColor>
#include <QString>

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
    int silentVolumes = 0;    // volumes whose trashes were left out: they did not answer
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

// The line under the detail: "Some volumes did not answer" while the
// trashes of some volumes are left out of the figures (and of the emptying)
// for not answering in time; empty otherwise.
QString volumesNote(const Facts& facts);

} // namespace TrashRowRules
