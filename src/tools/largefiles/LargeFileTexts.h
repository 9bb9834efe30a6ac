#pragma once

#include <QString>
#include <QStringList>

// The texts of the large-file pane. Pure; any thread.
namespace LargeFileTexts {

// "Large Files" with nothing listed, else "Large Files · " and the byte text
// of the found total.
QString title(bool hasFiles, qint64 foundBytes);

// While scanning: "Scanning your home folder · " and the name last reported.
// After a walk: "<count> files over <MB> MB in your home folder" ("1 file
// over …"), then " · " and Texts::leftOut() of the roots that did not answer;
// after a stopped walk "<count> files over <MB> MB found before the scan was
// stopped". Before any: the introduction.
QString subtitle(bool isScanning, bool hasScanned, const QString& currentPath, qint64 count, qint64 thresholdMB,
                 bool stopped = false, const QStringList& leftOut = {});

// "<MB> MB": the threshold menu's label and items.
QString threshold(qint64 megabytes);

// The tool's summary for the sidebar: "<count> files", "1 file" for one.
QString summary(qint64 count);

// The placeholders of the rows area.
QString measuringTitle();
// Names the folders walked; `linuxPlaces` for the Linux table of places.
QString measuringDetail(bool linuxPlaces);
QString noScanTitle();
QString noScanDetail(bool hasFullDiskAccess);
// A walk that listed nothing. Only a whole walk says there is nothing that
// big: a stopped one says it was stopped ("Scan stopped"), one that left
// roots out names them (Texts::leftOut) and says what it found in the others.
QString nothingTitle(bool stopped = false, bool leftOut = false);
QString nothingDetail(qint64 thresholdMB, bool stopped = false, const QStringList& leftOut = {});
QString noScanIcon();   // "doc.text.magnifyingglass"
// "checkmark.circle" for a whole walk; the no-scan icon after a stop;
// "exclamationmark.triangle.fill" when roots were left out.
QString nothingIcon(bool stopped = false, bool leftOut = false);

// The footer.
QString selectionSummary(qint64 selectedBytes, qint64 selectedCount);
QString explanation();
QString buttonTitle(qint64 selectedBytes);
// After a removal in which some files stayed: "<n> file(s) could not be
// moved to the Trash."; empty for none.
QString notMovedNotice(qint64 notMoved);
// While some listed files cannot be moved (they are shown locked): "1 file
// cannot be moved to the Trash and stays where it is. It shows why." (see
// Texts::lockedNotice).
QString lockedNotice(qint64 locked);
// Why a picked file stayed when the removal gives no reason of its own.
QString couldNotMove();

// "Over", the label before the threshold menu; "All kinds".
QString overLabel();
QString allKinds();
// The column titles: "", "FILE", "KIND", "LAST OPENED", "SIZE".
QStringList columnTitles();

} // namespace LargeFileTexts
