#pragma once

#include "core/AppState.h"
#include "core/DiskMonitor.h"
#include "core/TrashMonitor.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The banner after a clean, over AppState's last clean: what was freed and
// where it went (moved to the Trash, deleted for good), the disk's free
// space (from the disk monitor), and the actions Restore (put everything
// back), Empty Trash (after ForGoodGate's question, which also says when
// the Trash holds more than this clean moved there; enabled once the Trash
// monitor has counted what the clean moved there) and close. Restore and Empty Trash are never offered at
// the same time: while one runs the other does nothing and reads as
// disabled; Restore also waits while a clean runs. After an undo that could
// not put everything back, the banner says so instead (the paths in its
// tooltip), with only close. Main thread only.
class CleanedBannerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState* appState READ appState WRITE setAppState NOTIFY servicesChanged)
    Q_PROPERTY(TrashMonitor* trashMonitor READ trashMonitor WRITE setTrashMonitor NOTIFY servicesChanged)
    Q_PROPERTY(DiskMonitor* diskMonitor READ diskMonitor WRITE setDiskMonitor NOTIFY servicesChanged)
    Q_PROPERTY(bool isShown READ isShown NOTIFY changed)
    // The clean moved items to the Trash (Restore and Empty Trash are offered).
    Q_PROPERTY(bool movedToTrash READ movedToTrash NOTIFY changed)
    Q_PROPERTY(QString freedLine READ freedLine NOTIFY changed)
    Q_PROPERTY(QString diskLine READ diskLine NOTIFY changed)
    // The banner reports items an undo could not put back.
    Q_PROPERTY(bool reportsPutBack READ reportsPutBack NOTIFY changed)
    // The first line's tooltip: the paths that could not be put back, or
    // those of the items a removal for good left in part; empty otherwise.
    Q_PROPERTY(QString freedLineHelp READ freedLineHelp NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QColor symbolColor READ symbolColor NOTIFY changed)
    Q_PROPERTY(QString restoreTitle READ restoreTitle NOTIFY changed)
    Q_PROPERTY(QString emptyTrashTitle READ emptyTrashTitle CONSTANT)
    Q_PROPERTY(bool canRestore READ canRestore NOTIFY changed)
    Q_PROPERTY(bool canEmptyTrash READ canEmptyTrash NOTIFY changed)
    // The banner's fill (Palette.success at 0.12) and bottom line (at 0.3).
    Q_PROPERTY(QColor fillColor READ fillColor NOTIFY changed)
    Q_PROPERTY(QColor edgeColor READ edgeColor NOTIFY changed)
    // A button that cannot be pressed now is drawn at this opacity.
    Q_PROPERTY(qreal disabledOpacity READ disabledOpacity CONSTANT)

public:
    explicit CleanedBannerModel(QObject* parent = nullptr);

    AppState* appState() const { return m_state; }
    void setAppState(AppState* state);
    TrashMonitor* trashMonitor() const { return m_trash; }
    void setTrashMonitor(TrashMonitor* monitor);
    DiskMonitor* diskMonitor() const { return m_disk; }
    void setDiskMonitor(DiskMonitor* monitor);

    bool isShown() const;
    bool movedToTrash() const;
    QString freedLine() const;
    QString diskLine() const;
    bool reportsPutBack() const;
    QString freedLineHelp() const;
    QString symbol() const;
    QColor symbolColor() const;
    QString restoreTitle() const;
    static QString emptyTrashTitle();
    bool canRestore() const;
    bool canEmptyTrash() const;
    // Palette.success at 0.12 and 0.3; Palette.warning when reporting a put-back.
    QColor fillColor() const;
    QColor edgeColor() const;
    static qreal disabledOpacity() { return 0.5; }

    // Puts the last clean's items back (AppState starts a new scan when one
    // came back); nothing while the Trash is being emptied.
    Q_INVOKABLE void restore();
    // Empty Trash: asks ForGoodGate's question first (noting when the Trash
    // holds more than this clean moved there); nothing while a restore runs.
    // Once the whole Trash is emptied, the banner closes unless a newer clean
    // replaced it meanwhile.
    Q_INVOKABLE void emptyTrash();
    // Closes the banner; the Trash keeps what the clean moved there.
    Q_INVOKABLE void dismiss();
    // The banner came on screen: the disk's figures are read once more.
    Q_INVOKABLE void appeared();

signals:
    void servicesChanged();
    void changed();

private:
    bool isRestoring() const;
    bool isEmptying() const;

    QPointer<AppState> m_state;
    QPointer<TrashMonitor> m_trash;
    QPointer<DiskMonitor> m_disk;
};
