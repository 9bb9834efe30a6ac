/*
 * Builds the large-file pane's fixed English texts from plain values passed in: the title, the
 * subtitle for each scan state, the empty-state titles, details and icons, the selection and
 * notice lines, and the column headings. Nothing is kept between calls. Byte counts, counted nouns
 * and lists of left-out folders are formatted by Texts.
 */
#include "tools/largefiles/LargeFileTexts.h"

#include "platform/Texts.h"

namespace LargeFileTexts {

QString title(bool hasFiles, qint64 foundBytes)
{
    // Without files the title carries no byte total; otherwise the total follows a middle dot.
    if (!hasFiles)
        return QStringLiteral("Large Files");
    return QStringLiteral("Large Files \u00b7 ") + Texts::byteCount(foundBytes);
}

QString subtitle(bool isScanning, bool hasScanned, const QString& currentPath, qint64 count, qint64 thresholdMB,
                 bool stopped, const QStringList& leftOut)
{
    // Scanning outranks every other state and shows the path being walked; after a scan, a stop
    // outranks the left-out folders.
    if (isScanning)
        return QStringLiteral("Scanning your home folder \u00b7 ") + currentPath;
    if (hasScanned) {
        // With a threshold of 500 the count is followed by " over 500 MB"; the wording of the
        // count itself comes from Texts::counted.
        const QString found = Texts::counted(count, QStringLiteral("file"), QStringLiteral("files"))
            + QStringLiteral(" over ") + QString::number(thresholdMB) + QStringLiteral(" MB");
        if (stopped)
            return found + QStringLiteral(" found before the scan was stopped");
        if (!leftOut.isEmpty())
            return found + QStringLiteral(" in your home folder \u00b7 ") + Texts::leftOut(leftOut);
        return found + QStringLiteral(" in your home folder");
    }
    // Neither scanning nor scanned: the pane's introduction.
    return QStringLiteral("Finds the biggest files in your home folder. Nothing is pre-selected.");
}

QString threshold(qint64 megabytes) { return QString::number(megabytes) + QStringLiteral(" MB"); }

QString summary(qint64 count) { return Texts::counted(count, QStringLiteral("file"), QStringLiteral("files")); }

QString measuringTitle() { return QStringLiteral("Measuring"); }

QString measuringDetail(bool linuxPlaces)
{
    // Only the name of the video folder differs between the two texts.
    return linuxPlaces
        ? QStringLiteral("Walking Documents, Downloads, Desktop, Videos and Music. Photo and music libraries are skipped.")
        : QStringLiteral("Walking Documents, Downloads, Desktop, Movies and Music. Photo and music libraries are skipped.");
}

QString noScanTitle() { return QStringLiteral("No scan yet"); }

QString noScanDetail(bool hasFullDiskAccess)
{
    if (hasFullDiskAccess)
        return QStringLiteral("Rescan to list the biggest files in your home folder.");
    return QStringLiteral("Reading Documents, Desktop and Downloads needs Full Disk Access, so this one waits until you "
                          "ask. Rescan and Morvane will explain what macOS is about to request.");
}

QString nothingTitle(bool stopped, bool leftOut)
{
    // The same precedence as the subtitle: a stopped scan outranks left-out folders.
    if (stopped)
        return QStringLiteral("Scan stopped");
    if (leftOut)
        return QStringLiteral("Nothing that big in the folders that answered");
    return QStringLiteral("Nothing that big");
}

QString nothingDetail(qint64 thresholdMB, bool stopped, const QStringList& leftOut)
{
    // The threshold text is built once for all three messages, and a stop again outranks the
    // left-out folders.
    const QString over = QString::number(thresholdMB) + QStringLiteral(" MB");
    if (stopped)
        return QStringLiteral("The scan was stopped before it walked every folder, with no file over ") + over
            + QStringLiteral(" found so far. Rescan to look again.");
    if (!leftOut.isEmpty())
        return Texts::leftOut(leftOut) + QStringLiteral(". No files over ") + over
            + QStringLiteral(" matched in the other folders.");
    return QStringLiteral("No files over ") + over + QStringLiteral(" matched.");
}

QString noScanIcon() { return QStringLiteral("doc.text.magnifyingglass"); }

QString nothingIcon(bool stopped, bool leftOut)
{
    // A stopped scan reuses the no-scan icon; otherwise a warning icon when folders were left out.
    if (stopped)
        return noScanIcon();
    return leftOut ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle");
}

QString selectionSummary(qint64 selectedBytes, qint64 selectedCount)
{
    // Only exactly one takes the singular: 0 gives "0 files".
    return Texts::byteCount(selectedBytes) + QStringLiteral(" selected \u00b7 ") + QString::number(selectedCount)
        + (selectedCount == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

QString explanation() { return QStringLiteral("These are your own files, not junk. Morvane never pre-selects them."); }

QString buttonTitle(qint64 selectedBytes)
{
    return QStringLiteral("Move ") + Texts::byteCount(selectedBytes) + QStringLiteral(" to Trash");
}

QString notMovedNotice(qint64 notMoved)
{
    // Zero or a negative count gives an empty notice.
    if (notMoved <= 0)
        return {};
    return QString::number(notMoved) + (notMoved == 1 ? QStringLiteral(" file") : QStringLiteral(" files"))
        + QStringLiteral(" could not be moved to the Trash.");
}

QString lockedNotice(qint64 locked)
{
    // Wording and plurals are left to Texts::lockedNotice, with this pane's nouns.
    return Texts::lockedNotice(locked, QStringLiteral("file"), QStringLiteral("files"));
}

QString couldNotMove() { return QStringLiteral("Could not be moved to the Trash."); }

QString overLabel() { return QStringLiteral("Over"); }
QString allKinds() { return QStringLiteral("All kinds"); }

QStringList columnTitles()
{
    // The first column has no title; the other four are upper-case headings.
    return {QString(), QStringLiteral("FILE"), QStringLiteral("KIND"), QStringLiteral("LAST OPENED"),
            QStringLiteral("SIZE")};
}

} // namespace LargeFileTexts
