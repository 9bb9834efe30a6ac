#pragma once

#include "platform/Defaults.h"
#include "platform/Places.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A throw-away home folder for one test:
//   <tmp>/home          HOME, with XDG_DATA_HOME=home/.local/share,
//                       XDG_CONFIG_HOME=home/.config, XDG_CACHE_HOME=home/.cache
//   XDG_STATE_HOME=home/.local/state
//   home/.local/share/Trash/{files,info}
//   <tmp>/root          the system root that absolute locations are joined to
//                       (FLATPAK_SYSTEM_DIR=root/var/lib/flatpak and
//                       FLATPAK_CONFIG_DIR=root/etc/flatpak for the flatpak
//                       program)
// and a fresh Defaults store made the shared one, with `table` the selected
// places table. The destructor restores the environment, the system root, the
// table and the shared Defaults.
class FixtureHome {
public:
    explicit FixtureHome(Places::Table table = Places::buildTable());
    ~FixtureHome();
    FixtureHome(const FixtureHome&) = delete;
    FixtureHome& operator=(const FixtureHome&) = delete;

    QString home() const;          // the home folder, no trailing "/"
    QString root() const;          // the system root folder
    QString trashFiles() const;    // the Trash's files folder
    QString trashInfo() const;     // the Trash's info folder
    Defaults& defaults();

    // `relative` under the home folder, or an absolute location ("/var/log")
    // under the system root.
    QString path(const QString& relative) const;

    // Creates the folder (and parents); returns its path.
    QString makeDir(const QString& relative) const;
    // Creates a file of `bytes` bytes (written, so that it takes real blocks
    // unless `sparse`); returns its path. Parents are created.
    QString writeFile(const QString& relative, qint64 bytes = 0, bool sparse = false) const;
    QString writeText(const QString& relative, const QByteArray& content) const;
    // A symbolic link at `relative` pointing at `target`.
    QString makeLink(const QString& relative, const QString& target) const;
    // Sets the content modification date of an entry (not following links).
    static void setModified(const QString& path, const QDateTime& date);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Defaults> m_defaults;
    QByteArray m_saved[7];
    bool m_had[7] = {};
    QString m_savedRoot;
    Places::Table m_savedTable;
};
