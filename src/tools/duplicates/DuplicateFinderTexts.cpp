/*
 * Builds every string the duplicate finder pane shows from plain values passed in, reading no
 * state of its own. Counts, byte sizes, dates, home-relative paths and joined lists come from the
 * Texts helpers. Several texts are built from others: folderSummary reuses folderChipTitle, which
 * reuses fileName, and notScannedDetail, staleDetail and staleSubtitle all go through
 * folderSummary. The flags the caller passes decide which branch of each text is used.
 */
#include "tools/duplicates/DuplicateFinderTexts.h"

#include "platform/Texts.h"

#include <cmath>

namespace DuplicateFinderTexts {

QString headerTitle(bool hasGroups, qint64 reclaimableBytes)
{
    if (!hasGroups)
        return QStringLiteral("Duplicates");
    return QStringLiteral("Duplicates · ") + Texts::byteCount(reclaimableBytes) + QStringLiteral(" reclaimable");
}

QString headerSubtitle(bool isScanning, bool hasScanned, int foundCount, const QString& currentPath, int groupCount,
                       qint64 extraCopies, bool stopped, const QStringList& leftOut)
{
    // Scanning is checked first, so a live scan shows its running count even when the other flags
    // are still set from an earlier scan.
    if (isScanning)
        return Texts::counted(foundCount, QStringLiteral("group"), QStringLiteral("groups"))
            + QStringLiteral(" so far · ") + Texts::tildePath(currentPath);
    // A stopped scan shows no counts, only that it did not finish.
    if (hasScanned && stopped)
        return QStringLiteral("Scan stopped before it compared every file");
    if (hasScanned)
        return Texts::counted(groupCount, QStringLiteral("group"), QStringLiteral("groups")) + QStringLiteral(" · ")
            + Texts::counted(extraCopies, QStringLiteral("extra copy"), QStringLiteral("extra copies"))
            + (leftOut.isEmpty() ? QStringLiteral(" · one copy of each is always kept")
                                 : QStringLiteral(" · ") + Texts::leftOut(leftOut));
    // Neither scanning nor scanned: the pane has no result yet.
    return QStringLiteral("Compares file contents with SHA-256, not names. One copy of each is always kept.");
}

QString actionTitle() { return QStringLiteral("Rescan"); }

QString folderChipTitle(const QString& folder) { return fileName(folder); }

QString folderSummary(const QStringList& folders)
{
    // An empty list is handled here, so Texts::listed is only given at least one name.
    if (folders.isEmpty())
        return QStringLiteral("none yet");
    QStringList names;
    for (const QString& folder : folders)
        names.append(folderChipTitle(folder));
    return Texts::listed(names);
}

QString folderChipHelp(const QString& folder, int folderCount)
{
    return Texts::tildePath(folder)
        + (folderCount >= 2 ? QStringLiteral(" — click to remove") : QStringLiteral(" — the last folder cannot be removed"));
}

QString folderRemoveTitle(const QString& folder)
{
    return QStringLiteral("Remove ") + Texts::tildePath(folder) + QStringLiteral(" from the search");
}

QString foldersLabel() { return QStringLiteral("Folders"); }
QString addFolderTitle() { return QStringLiteral("Add folder…"); }
QString keepLabel() { return QStringLiteral("Keep"); }

QString minSizeText(double minSizeMB)
{
    // std::trunc drops the fraction toward zero: 1.9 shows "Min size 1 MB" and 0.5 shows "Min size
    // 0 MB".
    return QStringLiteral("Min size ") + QString::number(qint64(std::trunc(minSizeMB))) + QStringLiteral(" MB");
}

QString loadingTitle() { return QStringLiteral("Hashing files"); }

QString loadingDetail()
{
    return QStringLiteral("Morvane compares contents, so identical files are found even when they were renamed.");
}

QString notScannedTitle() { return QStringLiteral("Choose where to look"); }

QString notScannedDetail(const QStringList& folders)
{
    return QStringLiteral("Morvane compares contents, not names, so it only reads the folders you name: ")
        + folderSummary(folders) + QStringLiteral(". Nothing outside them is touched.");
}

QString notScannedAction() { return QStringLiteral("Add a folder…"); }
QString staleTitle() { return QStringLiteral("Folders changed"); }

QString staleDetail(const QStringList& searched, const QStringList& folders)
{
    return QStringLiteral("The last scan searched %1. Scan to search %2.")
        .arg(folderSummary(searched), folderSummary(folders));
}

QString staleAction() { return QStringLiteral("Scan"); }

QString staleSubtitle(const QStringList& folders)
{
    return QStringLiteral("Folders changed since this scan · Rescan to search ") + folderSummary(folders);
}

QString nothingFoundTitle(bool stopped, bool leftOut)
{
    if (stopped)
        return QStringLiteral("Scan stopped");
    // A stopped scan wins over leftOut; otherwise leftOut only narrows the claim to the folders
    // that answered.
    return leftOut ? QStringLiteral("No duplicates in the folders that answered") : QStringLiteral("No duplicates");
}

QString nothingFoundDetail(double minSizeMB, bool stopped, const QStringList& leftOut)
{
    if (stopped)
        return QStringLiteral("The scan was stopped before it compared every file. Rescan to search again.");
    // With folders left out, the sentence speaks of "the other folders" and is prefixed by the
    // note naming the ones that were skipped.
    const QString folders = leftOut.isEmpty() ? QStringLiteral("those folders") : QStringLiteral("the other folders");
    const QString note = leftOut.isEmpty() ? QString() : Texts::leftOut(leftOut) + QStringLiteral(". ");
    const qint64 minimum = qint64(std::trunc(minSizeMB));
    // A minimum that truncates below one (for example 0.7) drops the size clause entirely.
    if (minimum < 1)
        return note + QStringLiteral("Nothing in %1 is byte-for-byte identical.").arg(folders);
    // The chained arg calls fill %1 with the truncated minimum and then %2 with the folder phrase:
    // 5.8 with nothing left out gives "No files of 5 MB or more in those folders are byte-for-byte
    // identical."
    return note
        + QStringLiteral("No files of %1 MB or more in %2 are byte-for-byte identical. Smaller files are not compared.")
              .arg(minimum)
              .arg(folders);
}

QString nothingFoundIcon(bool stopped, bool leftOut)
{
    if (stopped)
        return QStringLiteral("doc.on.doc");
    return leftOut ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle");
}

QString dateText(const std::optional<QDateTime>& date, bool isKeeper)
{
    // A missing or invalid date leaves the kept copy with just "kept" and every other copy with an
    // empty string.
    if (!date || !date->isValid())
        return isKeeper ? QStringLiteral("kept") : QString();
    const QString day = Texts::mediumDate(*date);
    return isKeeper ? day + QStringLiteral(" · kept") : day;
}

QString keeperTagHelp() { return QStringLiteral("This copy stays"); }
QString copyTagHelp() { return QStringLiteral("Keep this copy instead"); }
QString lockedTagHelp() { return QStringLiteral("Stays where it is: it cannot be moved to the Trash"); }

QString fileName(const QString& path)
{
    QStringView view(path);
    // Trailing slashes are stripped, but at least one character is kept: "/a/Docs/" becomes
    // "/a/Docs".
    while (view.size() > 1 && view.endsWith(QLatin1Char('/')))
        view.chop(1);
    // mid starts after the last slash: "/a/Docs" gives "Docs", a path without a slash gives itself
    // (lastIndexOf is -1), and "/" gives an empty string.
    return view.mid(view.lastIndexOf(QLatin1Char('/')) + 1).toString();
}

QString unknownGroupTitle() { return QStringLiteral("Unknown"); }

QString selectionSummary(qint64 bytes, qint64 count)
{
    return Texts::byteCount(bytes) + QStringLiteral(" selected · ")
        + Texts::counted(count, QStringLiteral("copy"), QStringLiteral("copies"));
}

QString footerExplanation() { return QStringLiteral("One copy of every group stays where it is. Deletions go to Trash."); }

QString deleteButtonTitle(qint64 bytes) { return QStringLiteral("Delete ") + Texts::byteCount(bytes); }

QString notRemovedNotice(qint64 count)
{
    // Only exactly one takes the singular; zero and every other count use the plural sentence.
    if (count == 1)
        return QStringLiteral("1 copy could not be moved to the Trash. It shows why.");
    return QString::number(count) + QStringLiteral(" copies could not be moved to the Trash. Each shows why.");
}

QString lockedNotice(qint64 count)
{
    return Texts::lockedNotice(count, QStringLiteral("copy"), QStringLiteral("copies"));
}

QString toolSummary(qint64 groups) { return Texts::counted(groups, QStringLiteral("group"), QStringLiteral("groups")); }

} // namespace DuplicateFinderTexts
