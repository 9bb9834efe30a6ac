/*
 * Collects privacy findings by running nine scan steps in a fixed order, each turning candidate
 * paths from Places and BrowserProfiles into PrivacyTrail values grouped into one PrivacyItem per
 * category. Every step that sizes files goes through measure(), which locates the entry with
 * TrailFacts::find, checks its kind and sizes it; summed() and the other steps then decide whether
 * the category is reported. The shared m_seen set lets every step of one run record the same
 * device and inode pairs, so scanAll() replaces it at the start of each run. m_cancel is kept so
 * the clipboard step can poll it while it runs.
 */
#include "tools/privacy/PrivacyScanner.h"

#include "platform/Clipboard.h"
#include "platform/FileFacts.h"
#include "platform/Places.h"
#include "platform/TrashLocation.h"
#include "tools/privacy/BrowserProfiles.h"
#include "tools/privacy/FirefoxHistory.h"
#include "tools/privacy/TrailFacts.h"

#include <QDir>

// The constructor also builds a set, so directorySize() and measure() called outside scanAll()
// have one to record into.
PrivacyScanner::PrivacyScanner() : m_seen(std::make_shared<FolderWalk::HardLinkSet>()) {}

const QList<PrivacyScanner::Step>& PrivacyScanner::steps()
{
    // The order must match the scanners array in scanAll(): entry i's label and fraction are
    // reported just before scanner i runs, so a new step goes into both lists at the same index.
    static const QList<Step> list = {
        {QStringLiteral("Scanning browser history..."), 0.10},
        {QStringLiteral("Scanning browser cookies..."), 0.22},
        {QStringLiteral("Scanning browser cache..."), 0.34},
        {QStringLiteral("Scanning recent files..."), 0.45},
        {QStringLiteral("Scanning recent apps..."), 0.55},
        {QStringLiteral("Scanning downloads list..."), 0.65},
        {QStringLiteral("Scanning clipboard..."), 0.73},
        {QStringLiteral("Scanning quarantine database..."), 0.83},
        {QStringLiteral("Scanning location cache..."), 0.93},
    };
    return list;
}

QString PrivacyScanner::doneLabel() { return QStringLiteral("Done"); }

QList<PrivacyItem> PrivacyScanner::scanAll(const ProgressSink& progress, const CancelToken& cancel)
{
    using Scanner = std::optional<PrivacyItem> (PrivacyScanner::*)();
    static const Scanner scanners[] = {
        &PrivacyScanner::scanBrowserHistory, &PrivacyScanner::scanBrowserCookies, &PrivacyScanner::scanBrowserCache,
        &PrivacyScanner::scanRecentFiles,    &PrivacyScanner::scanRecentApps,     &PrivacyScanner::scanDownloadsList,
        &PrivacyScanner::scanClipboard,      &PrivacyScanner::scanQuarantine,     &PrivacyScanner::scanLocationHistory,
    };
    // A fresh set per run means one scan's records never carry into the next, while within one run
    // every step shares this set.
    m_seen = std::make_shared<FolderWalk::HardLinkSet>();
    m_cancel = cancel;
    QList<PrivacyItem> found;
    for (qsizetype i = 0; i < steps().size(); ++i) {
        // Cancellation is checked only between steps: a running step finishes, and the findings so
        // far come back without the final "Done" report.
        if (cancel.isCancelled())
            return found;
        if (progress)
            progress(steps()[i].label, steps()[i].fraction);
        // A step answering nullopt leaves no gap, so the list holds only the categories present,
        // in step order.
        if (std::optional<PrivacyItem> item = (this->*scanners[i])())
            found.append(std::move(*item));
    }
    if (progress)
        progress(doneLabel(), 1.0);
    return found;
}

// --- measuring ----------------------------------------------------------------------

qint64 PrivacyScanner::fileSize(const QString& path) { return TrailFacts::regularFileSize(path); }

qint64 PrivacyScanner::directorySize(const QString& path) { return directorySize(path, m_seen); }

// The overload taking a set lets a caller choose which hard-link records this walk shares.
// Anything that is not a folder gives 0, and the folders TrashLocation::metBelow reports for this
// path go to the walk as skipFolders.
qint64 PrivacyScanner::directorySize(const QString& path, std::shared_ptr<FolderWalk::HardLinkSet> seen)
{
    if (!FileFacts::isDir(path))
        return 0;
    FolderWalk::Settings settings = FolderWalk::Settings::wholeTree();
    settings.size = FolderWalk::SizeKind::logical;
    settings.hardLinks = std::move(seen);
    settings.skipFolders = TrashLocation::metBelow(path);
    return FolderWalk::measure(path, settings).bytes;
}

qint64 PrivacyScanner::firstSightSize(const struct stat& st)
{
    // The size counts only when firstSight accepts this device and inode pair; otherwise the entry
    // adds 0.
    return m_seen->firstSight({st.st_dev, st.st_ino}) ? qint64(st.st_size) : 0;
}

std::optional<PrivacyTrail> PrivacyScanner::measure(PrivacyTrail trail, QString* leftOut)
{
    using Kind = PrivacyTrail::Kind;
    QString why;
    const auto found = TrailFacts::find(trail, &why);
    if (!found) {
        // Only the first reason is kept: a later candidate's refusal never overwrites one already
        // stored.
        if (leftOut && leftOut->isEmpty())
            *leftOut = why;
        return std::nullopt;
    }
    if (trail.kind == Kind::folder) {
        // A folder trail found as anything but a folder, or another trail found as anything but a
        // regular file, is dropped instead of being measured as something unexpected.
        if (!S_ISDIR(found->st.st_mode))
            return std::nullopt;
        trail.size = directorySize(trail.path);
        return trail;
    }
    if (!S_ISREG(found->st.st_mode))
        return std::nullopt;
    if (trail.kind == Kind::places) {
        // Firefox's history is cleared inside the database, which stays for
        // the bookmarks: what counts is what clearing frees, and a database
        // without history (cleared before) is no trail. One its running
        // browser holds cannot be read: it stays a trail, counted 0, and
        // clearing it says why it waits.
        if (!FirefoxHistory::looksLikeHistory(trail.path))
            return std::nullopt;
        const std::optional<FirefoxHistory::Clearable> clearable = FirefoxHistory::clearable(trail.path);
        if (clearable && !clearable->holdsHistory)
            return std::nullopt;
        trail.size = clearable ? clearable->frees : 0;
        return trail;
    }
    // Example: a database trail of 40960 bytes with an 8192-byte -wal and a 32768-byte -shm, all
    // seen first here, sums to 81920; a missing -journal, or a companion that is not a regular
    // file, adds nothing.
    trail.size = firstSightSize(found->st);
    if (trail.kind == Kind::database) {
        for (const QString& suffix : TrailFacts::databaseCompanions()) {
            if (const auto companion = TrailFacts::companionOf(*found, suffix))
                trail.size += firstSightSize(*companion);
        }
    }
    return trail;
}

static PrivacyItem makeItem(PrivacyCategory category, const QString& name)
{
    PrivacyItem item;
    item.id = QUuid::createUuid();
    item.category = category;
    item.name = name;
    return item;
}

std::optional<PrivacyItem> PrivacyScanner::summed(PrivacyCategory category, const QString& name,
                                                  const QList<PrivacyTrail>& candidates)
{
    PrivacyItem item = makeItem(category, name);
    // A history database kept as a trail holds history, even when clearing
    // it frees no whole page.
    bool holdsHistory = false;
    for (const PrivacyTrail& candidate : candidates) {
        // measure() writes straight into item.leftOut, so the item carries the first refusal among
        // its candidates.
        if (std::optional<PrivacyTrail> trail = measure(candidate, &item.leftOut)) {
            item.size += trail->size;
            holdsHistory = holdsHistory || trail->kind == PrivacyTrail::Kind::places;
            item.trails.append(std::move(*trail));
        }
    }
    // A trail left out is shown with its reason, even with nothing to count.
    if (item.size < 1 && !holdsHistory && item.leftOut.isEmpty())
        return std::nullopt;
    return item;
}

static QList<PrivacyTrail> trailsOf(Places::Key key, PrivacyTrail::Kind kind)
{
    QList<PrivacyTrail> out;
    // One candidate per path Places lists for the key, size 0 until measure() fills it in; with no
    // paths, summed() answers nullopt.
    for (const QString& path : Places::paths(key))
        out.append({kind, path, 0, {}, {}, {}});
    return out;
}

// --- the nine steps -------------------------------------------------------------------

std::optional<PrivacyItem> PrivacyScanner::scanBrowserHistory()
{
    return summed(PrivacyCategory::browserHistory, QStringLiteral("Browser History"), BrowserProfiles::historyTrails());
}

std::optional<PrivacyItem> PrivacyScanner::scanBrowserCookies()
{
    return summed(PrivacyCategory::browserCookies, QStringLiteral("Browser Cookies"), BrowserProfiles::cookieTrails());
}

std::optional<PrivacyItem> PrivacyScanner::scanBrowserCache()
{
    return summed(PrivacyCategory::browserCache, QStringLiteral("Browser Cache"), BrowserProfiles::cacheTrails());
}

std::optional<PrivacyItem> PrivacyScanner::scanRecentFiles()
{
    PrivacyItem item = makeItem(PrivacyCategory::recentFiles, QStringLiteral("Recent Files Lists"));
    bool present = false;
    const QStringList downloads = Places::paths(Places::Key::privacyDownloadsList);
    for (const QString& location : Places::paths(Places::Key::privacyRecentLists)) {
        // lstatOf does not follow links, so a location that is a link is neither a file nor a
        // folder here and is skipped.
        const auto st = TrailFacts::lstatOf(location);
        if (!st)
            continue;
        if (S_ISREG(st->st_mode)) {
            // A list of its own (Linux): replaced by an empty one when cleared.
            present = true;
            if (auto trail = measure({PrivacyTrail::Kind::recentList, location, 0, {}, {}, {}}, &item.leftOut)) {
                item.size += trail->size;
                item.trails.append(*trail);
            }
        } else if (S_ISDIR(st->st_mode)) {
            // A folder of lists (macOS): its .sfl2 lists, less the downloads
            // list that a step of its own counts.
            present = true;
            item.path = location;
            const QStringList names = QDir(location).entryList({QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System);
            for (const QString& name : names) {
                const QString path = location + u'/' + name;
                // The suffix test is case-sensitive, so a list ending in ".SFL2" is not counted.
                if (!name.endsWith(QLatin1String(".sfl2"), Qt::CaseSensitive) || downloads.contains(path))
                    continue;
                // No leftOut is passed, so a list that find() refuses is dropped without giving
                // the item a reason.
                if (auto trail = measure({PrivacyTrail::Kind::file, path, 0, {}, {}, {}})) {
                    item.size += trail->size;
                    item.trails.append(*trail);
                }
            }
        }
    }
    // An existing list location is enough: the item is returned even with no trails and size 0,
    // its count then being 0.
    if (!present)
        return std::nullopt;
    item.count = item.trails.size();
    return item;
}

// The item of a single file that counts as soon as it exists.
static std::optional<PrivacyItem> singleFile(PrivacyScanner& scanner, Places::Key key, PrivacyCategory category,
                                             const QString& name)
{
    // Places order decides: the first path holding a regular file gives the item, and later paths
    // are not looked at.
    for (const QString& path : Places::paths(key)) {
        const auto found = TrailFacts::find({PrivacyTrail::Kind::file, path, 0, {}, {}, {}});
        if (!found || !S_ISREG(found->st.st_mode))
            continue;
        PrivacyItem item = makeItem(category, name);
        item.path = path;
        // The size comes from lstat directly, not from firstSightSize, so m_seen neither counts
        // nor records this file.
        item.size = scanner.fileSize(path);
        item.trails.append({PrivacyTrail::Kind::file, path, item.size, {}, {}, {}});
        return item;
    }
    return std::nullopt;
}

std::optional<PrivacyItem> PrivacyScanner::scanRecentApps()
{
    return singleFile(*this, Places::Key::privacyRecentApps, PrivacyCategory::recentApps,
                      QStringLiteral("Recent Apps (Dock)"));
}

std::optional<PrivacyItem> PrivacyScanner::scanDownloadsList()
{
    return summed(PrivacyCategory::downloadsList, QStringLiteral("Downloads History"),
                  trailsOf(Places::Key::privacyDownloadsList, PrivacyTrail::Kind::file));
}

std::optional<PrivacyItem> PrivacyScanner::scanClipboard()
{
    if (!Clipboard::holdsTextOrImage([this] { return m_cancel.isCancelled(); }))
        return std::nullopt;
    PrivacyItem item = makeItem(PrivacyCategory::clipboard, QStringLiteral("Clipboard Contents"));
    // The clipboard has no size: the item counts one entry of size 0, with a single trail without
    // a path standing for it.
    item.count = 1;
    item.trails.append({PrivacyTrail::Kind::clipboard, {}, 0, {}, {}, {}});
    return item;
}

std::optional<PrivacyItem> PrivacyScanner::scanQuarantine()
{
    return singleFile(*this, Places::Key::privacyQuarantine, PrivacyCategory::quarantine,
                      QStringLiteral("Quarantine Database"));
}

std::optional<PrivacyItem> PrivacyScanner::scanLocationHistory()
{
    // Location caches are folder trails, so each is sized by its content through directorySize()
    // and shares this run's m_seen.
    return summed(PrivacyCategory::locationHistory, QStringLiteral("Location Cache"),
                  trailsOf(Places::Key::privacyLocationCaches, PrivacyTrail::Kind::folder));
}
