#pragma once

#include "platform/FileFacts.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// The kinds of trail the privacy cleaner knows, in their fixed order (the
// pane's sections, preselection and colours rely on it).
enum class PrivacyCategory {
    browserHistory,
    browserCookies,
    browserCache,
    recentFiles,
    recentApps,
    downloadsList,
    clipboard,
    quarantine,
    trashHistory, // never found; named for the pane's texts only
    locationHistory,
};

namespace PrivacyCategories {
// Every category in order.
const QList<PrivacyCategory>& all();
// The display name ("Browser History", …), which is also its raw value.
QString rawValue(PrivacyCategory category);
// The category of a raw value, compared exactly; none for any other text.
std::optional<PrivacyCategory> fromRawValue(const QString& text);
} // namespace PrivacyCategories

// One location a finding measured and the only kind of thing clearing it
// touches there.
struct PrivacyTrail {
    enum class Kind {
        file,       // a regular file, removed
        database,   // an SQLite file removed with its -wal, -shm and -journal
        folder,     // a folder whose content is removed; the folder stays
        places,     // Firefox places.sqlite: history cleared inside, bookmarks kept
        recentList, // a recently-used list replaced by an empty one
        clipboard,  // the clipboard's content (no path)
    };
    Kind kind = Kind::file;
    QString path;
    qint64 size = 0; // logical bytes, companions of a database included
    // The entry that exists while the browser of this trail's profile runs
    // (a Firefox `lock`, a Chromium `SingletonLock`); empty when none applies.
    QString lockPath;
    // The browser's name for "quit … and clear again" ("Firefox", "Chromium").
    QString browser;
    // The profile folder the trail belongs to; empty for a trail of no
    // profile. A trail inside it on another mount than the profile's is left
    // alone.
    QString profile {};
};

// One kind of trail that is present, with what it measured.
struct PrivacyItem {
    QUuid id;
    PrivacyCategory category = PrivacyCategory::browserHistory;
    QString name;
    std::optional<QString> path; // for the kinds that live in one place
    qint64 count = 0;
    qint64 size = 0;
    bool isSelected = true;
    QList<PrivacyTrail> trails;
    // Why a trail of this kind was left out by the scan (neither counted nor
    // ever cleared: it is where another volume is mounted, say); empty when
    // none was. An item whose every trail was left out offers nothing to clear.
    QString leftOut;
    bool offersNothing() const { return trails.isEmpty() && !leftOut.isEmpty(); }
};

// What one clear did.
struct PrivacyCleanResult {
    // Items all of whose trails were cleared.
    QList<QUuid> cleared;
    qint64 freed = 0;
    // Items with a trail left: the item as it is now (its remaining trails and
    // size) and why.
    struct Left {
        PrivacyItem item;
        QString reason;
    };
    QList<Left> notCleared;
    // A trail was skipped because its browser was running.
    bool browserRan = false;
    qint64 cleanedCount() const { return cleared.size(); }
};

Q_DECLARE_METATYPE(PrivacyItem)
