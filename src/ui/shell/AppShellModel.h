#pragma once

#include "ui/components/Sections.h"
#include "ui/shell/SidebarRowModel.h"
#include "ui/shell/SidebarRules.h"
#include "ui/shell/TrashRowRules.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

class AppState;
class DiskMonitor;
class Navigator;
class PermissionsManager;
class ScanCoordinator;
class ToolActivity;
class TrashMonitor;

// What the main window's frame shows and does: the disk card, one row model
// per tool, the Trash row (its question is ForGoodGate's), and the Full Disk Access
// sheet's cycle. It observes the shared services and keeps its properties
// current; AppShell.qml lays them out.
//
// Main thread only.
class AppShellModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString brandName READ brandName CONSTANT)
    Q_PROPERTY(QString settingsHelp READ settingsHelp CONSTANT)
    // The tool shown (the navigator's section).
    Q_PROPERTY(Sections::Section section READ section NOTIFY sectionChanged)

    // Disk card.
    Q_PROPERTY(QString volumeName READ volumeName NOTIFY diskChanged)
    Q_PROPERTY(QString percentFullText READ percentFullText NOTIFY diskChanged)
    Q_PROPERTY(double usedFraction READ usedFraction NOTIFY diskChanged)
    Q_PROPERTY(QColor diskFillColor READ diskFillColor NOTIFY diskChanged)
    Q_PROPERTY(QString freeLine READ freeLine NOTIFY diskChanged)

    // Trash row.
    Q_PROPERTY(QString trashTitle READ trashTitle CONSTANT)
    Q_PROPERTY(QString trashHelp READ trashHelp CONSTANT)
    Q_PROPERTY(QString trashSymbol READ trashSymbol NOTIFY trashChanged)
    Q_PROPERTY(QColor trashIconColor READ trashIconColor NOTIFY trashChanged)
    Q_PROPERTY(QString trashDetail READ trashDetail NOTIFY trashChanged)
    Q_PROPERTY(QString trashVolumesNote READ trashVolumesNote NOTIFY trashChanged)
    // Why the Trash folder did not open (no file manager took it); empty
    // otherwise. Shown under the row until the next try, or for a while.
    Q_PROPERTY(QString trashOpenNote READ trashOpenNote NOTIFY trashOpenNoteChanged)
    Q_PROPERTY(TrashControl trashControl READ trashControl NOTIFY trashChanged)
    Q_PROPERTY(bool trashEmptyEnabled READ trashEmptyEnabled NOTIFY trashChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyHelp READ emptyHelp NOTIFY trashChanged)
    Q_PROPERTY(QString grantTitle READ grantTitle CONSTANT)
    Q_PROPERTY(QString grantHelp READ grantHelp CONSTANT)

    // The Full Disk Access sheet is shown while a tool waits for the answer.
    Q_PROPERTY(bool accessSheetPresented READ accessSheetPresented NOTIFY accessSheetPresentedChanged)

public:
    enum TrashControl { NoTrashControl, TrashSpinner, TrashEmptyButton, TrashGrantButton };
    Q_ENUM(TrashControl)

    // The services observed; each must outlive the model.
    struct Services {
        Navigator& navigator;
        DiskMonitor& disk;
        TrashMonitor& trash;
        PermissionsManager& permissions;
        ToolActivity& activity;       // what each tool is doing
        ScanCoordinator& coordinator; // each tool's latest totals
        AppState& appState;           // the smart scan's progress
    };

    // Over the application's shared services (as QML makes it).
    explicit AppShellModel(QObject* parent = nullptr);
    AppShellModel(Services services, QObject* parent);
    ~AppShellModel() override;

    static QString brandName() { return SidebarRules::brandName(); }
    static QString settingsHelp() { return QStringLiteral("Settings"); }

    // --- tool rows -------------------------------------------------------------
    Sections::Section section() const;
    // The row of `section`; owned by the model; nullptr for a number that is
    // no section.
    Q_INVOKABLE SidebarRowModel* row(int section) const;
    // Shows `section` (the action of every row).
    Q_INVOKABLE void select(int section);
    // Shows the tool a pane asked for by its tool key; any other text is ignored.
    Q_INVOKABLE void openTool(const QString& toolKey);
    // The sidebar's settings gear: brings the window "settings" forward,
    // opening it through the window opener's hook when none exists.
    Q_INVOKABLE void openSettings();


    // --- disk card -------------------------------------------------------------
    QString volumeName() const { return m_volumeName; }
    QString percentFullText() const;
    double usedFraction() const;
    QColor diskFillColor() const;
    QString freeLine() const;

    // --- Trash row -------------------------------------------------------------
    static QString trashTitle() { return TrashRowRules::title(); }
    static QString trashHelp() { return TrashRowRules::rowHelp(); }
    static QString emptyTitle() { return TrashRowRules::emptyTitle(); }
    static QString grantTitle() { return TrashRowRules::grantTitle(); }
    static QString grantHelp() { return TrashRowRules::grantHelp(); }
    TrashRowRules::Facts trashFacts() const;
    QString trashSymbol() const;
    QColor trashIconColor() const;
    QString trashDetail() const;
    QString trashVolumesNote() const { return TrashRowRules::note(trashFacts()); }
    QString trashOpenNote() const { return m_trashOpenNote; }
    // How long the note shows; tests shorten it.
    void setTrashOpenNoteDuration(std::chrono::milliseconds duration) { m_openNoteTimer.setInterval(duration); }
    TrashControl trashControl() const;
    bool trashEmptyEnabled() const { return TrashRowRules::emptyEnabled(trashFacts()); }
    QString emptyHelp() const;
    // The Trash row's question is open (ForGoodGate asks it).
    bool confirmEmptyTrash() const;

    // A click on the row (or Return, Space): shows the Trash folder in the
    // file manager; when none opens it, trashOpenNote says so.
    Q_INVOKABLE void openTrashInFinder();
    // Grant: opens the Full Disk Access settings and watches for the grant.
    Q_INVOKABLE void grantTrashAccess();
    // Empty: asks ForGoodGate's question (or, with the questions off,
    // empties at once); nothing while Empty is not offered (an empty Trash,
    // an emptying under way) or disabled.
    Q_INVOKABLE void requestEmptyTrash();

    // --- Full Disk Access sheet ------------------------------------------------
    bool accessSheetPresented() const;
    // The sheet's own button: asks the permission again and runs the work
    // that waited for the answer; that also closes the sheet.
    Q_INVOKABLE void dismissAccessSheet();
    // The sheet closed, whichever way (its button, Escape, the window
    // closing). The parked work runs exactly once: when the sheet's button
    // has not already run it, this does.
    Q_INVOKABLE void accessSheetClosed();

signals:
    void sectionChanged();
    void diskChanged();
    void trashChanged();
    void trashOpenNoteChanged();
    void accessSheetPresentedChanged();

private:
    void readDisk();
    void updateRows();
    void setTrashOpenNote(const QString& note);

    Services m_services;
    QList<SidebarRowModel*> m_rows;
    QString m_volumeName;
    QString m_trashOpenNote;
    QTimer m_openNoteTimer;
};
