/*
 * Serves the scan preview from SmartScanRules: the preview rows are split at previewLeftCount into
 * a left and a right column, and each row becomes a map of name and level. The note is the only
 * text that depends on state: it reads the Trash setting, and the constructor emits noteChanged
 * whenever Defaults reports that key changed.
 */
#include "tools/smartscan/ScanPreviewModel.h"

#include "platform/Defaults.h"
#include "platform/Places.h"
#include "tools/smartscan/SmartScanRules.h"

#include <QVariantMap>

namespace {
QVariantList rowsBetween(int from, int to)
{
    const QList<SmartScanRules::PreviewRow> rows = SmartScanRules::previewRows();
    QVariantList out;
    // The loop stops at the end of the list, so a bound past it gives a shorter column.
    for (int i = from; i < to && i < rows.size(); ++i)
        out.append(QVariantMap{{QStringLiteral("name"), rows[i].name}, {QStringLiteral("level"), int(rows[i].level)}});
    return out;
}
} // namespace

ScanPreviewModel::ScanPreviewModel(QObject* parent)
    : QObject(parent)
{
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(Defaults::useTrash))
            emit noteChanged();
    });
}

QVariantList ScanPreviewModel::leftRows()
{
    const int count = int(SmartScanRules::previewRows().size());
    return rowsBetween(0, SmartScanRules::previewLeftCount(count));
}

QVariantList ScanPreviewModel::rightRows()
{
    const int count = int(SmartScanRules::previewRows().size());
    return rowsBetween(SmartScanRules::previewLeftCount(count), count);
}

QString ScanPreviewModel::heading() { return SmartScanRules::previewHeading(); }

QString ScanPreviewModel::note() const
{
    // The setting counts as on when it is missing.
    return SmartScanRules::previewNote(Defaults::shared().boolValue(Defaults::useTrash, true));
}

QString ScanPreviewModel::nothingFoundSymbol() { return SmartScanRules::nothingFoundSymbol(); }
QString ScanPreviewModel::nothingFoundTitle() { return SmartScanRules::nothingFoundTitle(); }
QString ScanPreviewModel::nothingFoundLine() { return SmartScanRules::nothingFoundLine(Places::home()); }
