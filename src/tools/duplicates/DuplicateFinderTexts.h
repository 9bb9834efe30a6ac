#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Every text the duplicate finder pane shows. Pure; any thread.
namespace DuplicateFinderTexts {

// "Duplicates", or "Duplicates · 1.2 GB reclaimable" when there are groups.
QString headerTitle(bool hasGroups, qint64 reclaimableBytes);
// While scanning: "<found> groups so far · <label>" with the home folder as
// "~"; after a scan: "<n> groups · <k> extra copies · one copy of each is
// always kept", where folders that did not answer were left out the last
// part names them instead (Texts::leftOut); after a stopped scan "Scan
// stopped before it compared every file"; before any: the sentence about
// SHA-256. A count of one takes the singular ("1 group", "1 extra copy"),
// here and in every count below.
QString headerSubtitle(bool isScanning, bool hasScanned, int foundCount, const QString& currentPath, int groupCount,
                       qint64 extraCopies, bool stopped = false, const QStringList& leftOut = {});
QString actionTitle(); // "Rescan"

// The last components of the folders: "none yet", "A", "A and B", "A, B and C".
QString folderSummary(const QStringList& folders);
// A folder chip's title: the folder's last component.
QString folderChipTitle(const QString& folder);
// A folder chip's help: its path with the home folder as "~", then
// " — click to remove", or " — the last folder cannot be removed" when it is
// the only one.
QString folderChipHelp(const QString& folder, int folderCount);
// The tooltip of a folder chip's remove button: "Remove ~/Downloads from the search".
QString folderRemoveTitle(const QString& folder);
QString foldersLabel();   // "Folders"
QString addFolderTitle(); // "Add folder…"
QString keepLabel();      // "Keep"
// "Min size 1 MB": the size truncated to a whole number.
QString minSizeText(double minSizeMB);

QString loadingTitle();
QString loadingDetail();
QString notScannedTitle();
QString notScannedDetail(const QStringList& folders);
QString notScannedAction(); // "Add a folder…"
// The folders changed since the last scan: its result says nothing about them.
QString staleTitle();  // "Folders changed"
QString staleDetail(const QStringList& searched, const QStringList& folders);
QString staleAction(); // "Scan"
QString staleSubtitle(const QStringList& folders);
// A scan that listed no group. Only a whole scan says there are none
// ("No duplicates", a check mark): a stopped one says "Scan stopped", one
// that left out folders that did not answer says so and names them.
QString nothingFoundTitle(bool stopped = false, bool leftOut = false);
// Why nothing is listed: no identical files of the minimum size or more
// ("Smaller files are not compared" while the minimum is above nothing), in
// the folders that answered, or a scan stopped before it compared everything.
QString nothingFoundDetail(double minSizeMB, bool stopped = false, const QStringList& leftOut = {});
// "checkmark.circle" for a whole scan, "doc.on.doc" for a stopped one,
// "exclamationmark.triangle.fill" where folders were left out.
QString nothingFoundIcon(bool stopped = false, bool leftOut = false);

// The copy's date (day, abbreviated month, year) and " · kept" for the kept
// copy; without a date "kept" for the kept copy and nothing for the others.
QString dateText(const std::optional<QDateTime>& date, bool isKeeper);
QString keeperTagHelp(); // "This copy stays"
QString copyTagHelp();   // "Keep this copy instead"
// The tag of a copy the removal would refuse: "Stays where it is: it cannot
// be moved to the Trash".
QString lockedTagHelp();
// The last component of a copy's path; "Unknown" for a group without copies.
QString fileName(const QString& path);
QString unknownGroupTitle();

// "<bytes> selected · <n> copies"
QString selectionSummary(qint64 bytes, qint64 count);
QString footerExplanation();
// "Delete <bytes>"
QString deleteButtonTitle(qint64 bytes);
// The footer's line after a removal that left copies in place:
// "<n> copies could not be moved to the Trash. Each shows why." ("1 copy …
// It shows why.")
QString notRemovedNotice(qint64 count);

// The footer's line while some copies cannot be moved: "<n> copies cannot
// be moved to the Trash and stay where they are. Each shows why." ("1 copy
// … It shows why.")
QString lockedNotice(qint64 count);

// The sidebar's summary: "<n> groups".
QString toolSummary(qint64 groups);

} // namespace DuplicateFinderTexts
