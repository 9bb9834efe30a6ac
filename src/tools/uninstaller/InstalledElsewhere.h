#pragma once

#include "platform/AppSources.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// What the other installed programs answer to, for the leftover search of one
// app on Linux: an entry named after the app is that app's own only when none
// of them answers to the same name. Built once per search, on its worker,
// from lists read there; holds texts only. Any thread.
class InstalledElsewhere {
public:
    struct Lists {
        QList<AppSources::Source> apps;       // the user's Flatpak apps and AppImages
        QStringList flatpakIds;               // every installed Flatpak app (user and computer)
        bool idOnComputer = false;            // a Flatpak app: its id is installed for the computer too
        QList<AppSources::Program> programs;  // what the system's packages installed
    };

    // `self` is the app searched for; its own entry in each list (the same
    // file, its own Flatpak id, a desktop entry or program that runs it) is
    // left out. Other versions of an AppImage count as installed elsewhere.
    InstalledElsewhere(const AppSources::Source& self, const Lists& lists);

    // Another installed app bears the app's own id (a dotted id, compared with
    // case): what is named by that id is that app's too. For a Flatpak app
    // only another Flatpak installation counts.
    bool holdsId() const { return m_holdsId; }
    // Another installed program answers to the entry `name`: its id, the
    // id's last piece, its name (with or without spaces) or its program's
    // file name, compared as DeletionGuard::namedByWord does.
    bool answers(const QString& name) const;

private:
    // One other app or program; `flatpak`: a Flatpak installation.
    void add(const QString& id, const QString& name, bool flatpak);

    QString m_selfId;
    bool m_selfIsFlatpak = false;
    QSet<QString> m_words; // folded (DeletionGuard::foldedWord)
    bool m_holdsId = false;
};
