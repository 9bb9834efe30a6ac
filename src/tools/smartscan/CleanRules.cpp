#include "tools/smartscan/CleanRules.h"

#include "platform/Texts.h"

namespace CleanRules {

namespace {
const QString kDot = QStringLiteral(" \u00B7 ");
} // namespace

QString footerSummary(qint64 selectedSize, int selectedCount)
{
    return Texts::byteCount(selectedSize) + QStringLiteral(" selected") + kDot + QString::number(selectedCount)
        + QStringLiteral(" items");
}

QString footerCaption(int selectedCount, bool selectionIsAllSafe, bool useTrash)
{
    if (selectedCount <= 0)
        return QStringLiteral("Select something to clean.");
    const QString first = selectionIsAllSafe ? QStringLiteral("Everything selected is marked Safe.")
                                             : QStringLiteral("Your selection includes Review items.");
    return first
        + (useTrash ? QStringLiteral(" Items move to the Trash.") : QStringLiteral(" Items are deleted permanently."));
}

bool footerCaptionWarns(bool selectionIsAllSafe) { return !selectionIsAllSafe; }

QString footerButtonTitle(bool isCleaning, qint64 selectedSize)
{
    if (isCleaning)
        return QStringLiteral("Cleaning\u2026");
    return QStringLiteral("Clean ") + Texts::byteCount(selectedSize);
}

bool footerButtonEnabled(bool isCleaning, int selectedCount) { return !isCleaning && selectedCount > 0; }

bool footerShowsProgress(bool isCleaning, bool hasProgress) { return isCleaning && hasProgress; }

bool footerShowsStop(bool isCleaning) { return isCleaning; }

QString bannerFreedLine(qint64 freed, int itemCount, bool movedToTrash)
{
    return Texts::byteCount(freed) + QStringLiteral(" freed") + kDot + QString::number(itemCount)
        + (movedToTrash ? QStringLiteral(" items moved to Trash") : QStringLiteral(" items removed"));
}

QString bannerDiskLine(qint64 freeBytes, bool movedToTrash)
{
    QString line = Texts::byteCount(freeBytes) + QStringLiteral(" free on disk");
    if (movedToTrash)
        line += QStringLiteral(" \u2014 the Trash still holds this space until you empty it");
    return line;
}

QString bannerRestoreTitle(bool isRestoring)
{
    return isRestoring ? QStringLiteral("Restoring\u2026") : QStringLiteral("Restore");
}

QString bannerEmptyTrashTitle() { return QStringLiteral("Empty Trash"); }

bool bannerCanRestore(bool isRestoring, bool isEmptying) { return !isRestoring && !isEmptying; }

bool bannerCanEmptyTrash(bool isRestoring, bool isEmptying) { return !isRestoring && !isEmptying; }

} // namespace CleanRules
