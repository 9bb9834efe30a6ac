#pragma once

#include <QObject>

// The in-process notification that the disk has changed: every remover emits
// diskChanged() on the main thread after it has removed or moved files; the
// disk and Trash monitors observe it.
class DiskEvents : public QObject {
    Q_OBJECT
public:
    static DiskEvents& shared();
    // Emits diskChanged(); main thread only.
    void post() { emit diskChanged(); }
signals:
    void diskChanged();
};
