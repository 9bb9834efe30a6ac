#pragma once

#include "platform/AppSources.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What the other installed programs answer to, for the leftover search of one
// app on Linux: an entry named after the app is that app's own only when none
// of them answers to the same name. Built once per search, on its worker,
// from lists read there; reads the file system only to tell whether a
// program on PATH is the app itself through a link. Not shared between threads.
class InstalledElsewhere {
public:
    struct Lists {
        QList<AppSources::Source> apps;       // the user's Flatpak apps and AppImages
        QList<AppSources::InstalledFlatpak> flatpaks; // every Flatpak app of every installation
        QList<AppSources::Program> programs;  // what the system's packages installed
        QList<AppSources::Program> userEntries; // the user's own desktop entries
        // The host places other installed Flatpaks (every installation) are
        // granted, read-only ones too (AppSources::grantedPlaces).
        QStringList grantedPlaces;
        // Every list was read to its end in time; otherwise whatever is named
        // after the app may belong to a program not read, and is held.
        bool whole = true;
    };

    // `self` is the app searched for. What is the app itself is left out of
    // each list: the same file, its own id in its own Flatpak installation, a
    // desktop entry that runs it, a program on PATH that is its file through
    // a link, an entry or launcher its installation exports for its id. Other
    // versions of an AppImage, the same id in another Flatpak installation,
    // and a user's desktop entry of another program (a per-user install),
    // count as installed elsewhere.
    InstalledElsewhere(const AppSources::Source& self, const Lists& lists);

    // Another install of the app's own id (a dotted id, compared with case):
    // another Flatpak app, a system or user desktop entry of that id that
    // does not run the app. What is named by the id outside the app's
    // sandbox is that install's too.
    bool holdsId() const;
    // Another Flatpak installation holds the id: the sandbox folder
    // (~/.var/app/<id>) is that install's too. For an app that is no
    // Flatpak, any other install of its id.
    bool holdsSandbox() const;
    // Another installed program answers to the entry `name` (as it is, or
    // less one suffix DeletionGuard::wordForms drops): its id, the id's last
    // piece, its name (with or without spaces), its entry's or its program's
    // file name, or a run of their pieces split at "-", "_", "." and spaces
    // ("chromium-browser" and "Chromium Web Browser" answer to chromium and
    // to "web browser"), all ignoring case. Always, while the lists were not
    // read whole.
    bool answers(const QString& name) const;
    // Another installed Flatpak is granted the place at `path` or one inside
    // it (it reads or writes there too). Always, while the lists were not
    // read whole.
    bool grantedElsewhere(const QString& path) const;
    // The text answers() compares: lower case, the pieces split at "-", "_",
    // "." and spaces joined by one space.
    static QString foldedName(const QString& text);

private:
    // One other app or program: `flatpak`, a Flatpak installation; `program`,
    // a program on PATH that may be the app's own file through a link;
    // `moreWords`, more names it answers to (its Exec program's file name).
    void add(const QString& id, const QString& name, bool flatpak, const QString& program = {},
             const QStringList& moreWords = {});
    // Whether other number `index` is not the app itself.
    bool isOther(qsizetype index) const;
    bool anyOther(const QList<qsizetype>& indexes) const;

    AppSources::Source m_self;
    bool m_whole = true;
    QList<QString> m_programs;            // per other: the program to check, or empty
    mutable QHash<qsizetype, bool> m_checked;
    QHash<QString, QList<qsizetype>> m_words; // foldedName() of a word or a run of its pieces -> others
    QList<qsizetype> m_idHolders;
    QList<qsizetype> m_sandboxHolders;
    QStringList m_grantedPlaces;
};
