#pragma once

#include "core/ScanCoordinator.h"
#include "core/ToolActivity.h"
#include "ui/components/Sections.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The strip "FOUND BY THE OTHER TOOLS": a chip for each of four tools that
// has published a total of at least one byte (System Data, Duplicates, Large
// Files, Privacy, always in that order), and how many of them are measuring
// now. A chip asks for its tool with openTool(); the window that holds the
// pane does the navigating. The smart scan, Storage and the Uninstaller never
// appear. Main thread only.
class ElsewhereStripModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ScanCoordinator* coordinator READ coordinator WRITE setCoordinator NOTIFY servicesChanged)
    Q_PROPERTY(ToolActivity* activity READ activity WRITE setActivity NOTIFY servicesChanged)
    // One object per chip: section (int), symbol, sizeText, note, tooltip.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(int measuringCount READ measuringCount NOTIFY changed)
    Q_PROPERTY(QString measuringText READ measuringText NOTIFY changed)
    // Nothing at all is drawn without a chip and without a measuring tool.
    Q_PROPERTY(bool isShown READ isShown NOTIFY changed)
    Q_PROPERTY(QString heading READ heading CONSTANT)

public:
    // One tool of the strip: the key it publishes under, the pane a chip
    // opens, and the words after the size.
    struct Tool {
        QString key;
        Sections::Section section;
        QString note;
        friend bool operator==(const Tool&, const Tool&) = default;
    };
    struct Entry {
        Tool tool;
        qint64 bytes = 0;
    };

    // The fixed table of the four tools, in strip order.
    static const QList<Tool>& tools();
    // The tools with a published total of at least one byte, in table order.
    static QList<Entry> entries(const QHash<QString, ScanCoordinator::Total>& totals);
    // The tools running or reporting progress (finished and idle do not count).
    static QList<Tool> measuringTools(const QHash<QString, ToolActivity::State>& states);
    // "<n> still measuring".
    static QString measuringText(int count);
    // "Open <tool name>".
    static QString chipTooltip(Sections::Section section);
    static QString heading();

    explicit ElsewhereStripModel(QObject* parent = nullptr);

    ScanCoordinator* coordinator() const { return m_coordinator; }
    void setCoordinator(ScanCoordinator* coordinator);
    ToolActivity* activity() const { return m_activity; }
    void setActivity(ToolActivity* activity);

    QVariantList chips() const;
    int measuringCount() const;
    QString measuringText() const { return measuringText(measuringCount()); }
    bool isShown() const;

    // Emits openTool() with the chip's tool key; nothing for a value outside
    // the seven sections.
    Q_INVOKABLE void open(int section);

signals:
    void servicesChanged();
    void changed();
    // A chip was clicked: the shell should show the tool of `toolKey`.
    void openTool(const QString& toolKey);

private:
    QPointer<ScanCoordinator> m_coordinator;
    QPointer<ToolActivity> m_activity;
};
