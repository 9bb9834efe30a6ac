#pragma once

#include <QString>
#include <QtGlobal>

// The small value types that the engines and the interface's building blocks
// (the pane kit) both use. Nothing here knows an engine, so the kit can show a
// removal's progress or a finding's safety without including one.

// How safe a finding is to remove: safe items are preselected and need no
// confirmation; caution items are shown as "Review".
enum class SafetyLevel { safe, caution };

// "Safe" or "Review".
QString safetyLabel(SafetyLevel level);

// How far a removal of any tool has come: `completed` of `total` items are
// done, `currentName` is the item worked on (empty before the first), `freed`
// the bytes freed so far. Also known as ScannerEngine::DeletionProgress.
struct DeletionProgress {
    qint64 completed = 0;
    qint64 total = 0;
    QString currentName;
    qint64 freed = 0;
    friend bool operator==(const DeletionProgress&, const DeletionProgress&) = default;
};
