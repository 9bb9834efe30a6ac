#pragma once

#include "core/Async.h"
#include "core/FolderWalk.h"
#include "tools/privacy/PrivacyItem.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>

// The privacy cleaner's engine: measures the trails browsers and the desktop
// keep (one finding per kind that is present) and clears the findings given
// to it, trail by trail. Blocking: run it on a worker. Make a fresh one for
// each scan and each clear; it keeps nothing between calls.
//
// Measuring: logical sizes; a file with several names counts once per scan
// (by device and inode); a folder counts its content, not its own entry; a
// link, or anything but a regular file where a file is expected, is neither
// measured nor cleared. Firefox's history database counts what clearing its
// history frees, not the database kept for the bookmarks, and is no trail
// once it holds no history. Locations come from Places and the home folder is
// Places::home().
class PrivacyScanner {
public:
    // (label, fraction); called on the scanning thread.
    using ProgressSink = std::function<void(const QString& label, double fraction)>;

    struct Step {
        QString label;
        double fraction;
    };
    // The nine steps' labels and fractions, in order.
    static const QList<Step>& steps();
    static QString doneLabel(); // "Done", reported with 1.0 at the end

    PrivacyScanner();

    // Runs the nine steps in order, reporting each before it runs and "Done"
    // at the end; answers the findings in step order. Stops between steps
    // once `cancel` is set (its answer is then dropped by the caller).
    QList<PrivacyItem> scanAll(const ProgressSink& progress, const CancelToken& cancel = {});

    std::optional<PrivacyItem> scanBrowserHistory();
    std::optional<PrivacyItem> scanBrowserCookies();
    std::optional<PrivacyItem> scanBrowserCache();
    std::optional<PrivacyItem> scanRecentFiles();
    std::optional<PrivacyItem> scanRecentApps();
    std::optional<PrivacyItem> scanDownloadsList();
    std::optional<PrivacyItem> scanClipboard();
    std::optional<PrivacyItem> scanQuarantine();
    std::optional<PrivacyItem> scanLocationHistory();

    // Clears each item's trails, and nothing else: per trail the deletion
    // guard (junk scope), the in-use test of its browser profile and the same
    // kind of entry as measured; then removed for good (a database with its
    // companions, a folder's content), cleared inside (Firefox history) or
    // replaced by an empty list (recent files). An item is cleared when every
    // trail is; the others come back with their remaining trails and why.
    // Trails are cleared several at a time (removing a cache folder waits
    // on the disk more than on the processor); the clipboard is cleared on
    // the calling thread. `cancel` stops before the next trail.
    PrivacyCleanResult clean(const QList<PrivacyItem>& items, const CancelToken& cancel = {});

    // The content size of a folder (logical, hidden entries included, links
    // not followed, one file system); 0 for anything but a real folder.
    qint64 directorySize(const QString& path);
    static qint64 directorySize(const QString& path, std::shared_ptr<FolderWalk::HardLinkSet> seen);
    // The logical size of a regular file; 0 for anything else.
    static qint64 fileSize(const QString& path);

    // The texts of a trail left behind.
    static QString browserRunningReason(const QString& browser);
    static QString changedReason();
    static QString notClearedReason();

    // Test hook: called by clean() for a folder trail once the folder is open
    // and its entries are listed, before the first is removed. Empty: none.
    using FolderListedHook = std::function<void(const QString& folder)>;
    static void setFolderListedHook(FolderListedHook hook);

private:
    // Trails cleared at once; more would only queue on the disk.
    static constexpr int trailsAtOnce = 6;

    // A candidate trail measured: nullopt when it is absent, a link, not
    // the kind expected, a history database without history, or left out for
    // a mount (then `leftOut`, when empty, takes the reason).
    std::optional<PrivacyTrail> measure(PrivacyTrail trail, QString* leftOut = nullptr);
    // The item of a step whose trails add up, when they add to 1 byte or more
    // or one of them is a history database that holds history; an item whose
    // trails were left out is kept to show its reason.
    std::optional<PrivacyItem> summed(PrivacyCategory category, const QString& name, const QList<PrivacyTrail>& candidates);
    qint64 firstSightSize(const struct stat& st);

    std::shared_ptr<FolderWalk::HardLinkSet> m_seen;
    CancelToken m_cancel; // of the running scanAll() or clean()
};
