#pragma once

#include "platform/Places.h"

#include <QList>
#include <QStringList>

// The rows of the places table, one file per section. Each file returns its
// own rows; Places.cpp joins the sections. A row with an empty list has no
// location on that system.
namespace Places {

struct Row {
    Key key;
    QStringList macOS;
    QStringList Linux;
};

QList<Row> userFolderRows();
QList<Row> smartScanRows();
QList<Row> accessProbeRows();
QList<Row> guardRows();
QList<Row> storageRows();
QList<Row> systemDataRows();
QList<Row> duplicatesRows();
QList<Row> largeFilesRows();
QList<Row> uninstallerRows();
QList<Row> privacyRows();

} // namespace Places
