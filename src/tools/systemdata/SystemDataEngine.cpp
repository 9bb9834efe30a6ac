/*
 * Finds and measures System Data locations, then merges, labels and checks the findings. Phases
 * turn fixed spots or folder listings into Location records, and measuredLocations drops any trash
 * before measureAll sizes the rest. measureAll shares the paths among a few threads and keeps each
 * answer in a memo guarded by m_memoLock, so a path is walked at most once per engine. The merge,
 * guard labelling and presence check act on finished SystemDataItem lists, and the parsing helpers
 * read command or /proc text without touching the engine's state.
 */
#include "tools/systemdata/SystemDataEngine.h"

#include "core/DeletionGuard.h"
#include "core/FolderWalk.h"
#include "core/ScanOffer.h"
#include "core/ScannerEngine.h"
#include "platform/FolderListing.h"
#include "platform/Mounts.h"
#include "platform/TrashLocation.h"

#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// How many locations of one phase are walked at once (each walk shares out
// a large folder among threads of its own as well).
int parallelLocations() { return std::clamp(QThread::idealThreadCount(), 1, 4); }

QString joined(const QString& folder, const QString& name)
{
    // Adds a separator only when one is missing: "/a" and "/a/" joined with "b" both give "/a/b".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString withoutClosingSlash(QString path)
{
    // Keeps a lone "/" so the root stays the root; "/a//" becomes "/a".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

void sortLargestFirst(QList<SystemDataItem>& items)
{
    // Stable, so findings of equal size keep the order they were found in.
    std::stable_sort(items.begin(), items.end(),
                     [](const SystemDataItem& a, const SystemDataItem& b) { return a.size > b.size; });
}

// The path as the guard must see it: a system place below a test's system
// root is judged at its place in the real system.
QString asTheSystemSeesIt(const QString& path, const QString& home)
{
    // With no separate system root, or with "/" as the root, every path is already where the
    // system sees it.
    const QString root = withoutClosingSlash(FileFacts::systemRoot());
    if (root.isEmpty() || root == QLatin1String("/"))
        return path;
    // Paths in the home are left alone even if the home lies below the root.
    if (path == home || path.startsWith(home + QLatin1Char('/')))
        return path;
    if (path == root)
        return QStringLiteral("/");
    // With the root "/tmp/r", "/tmp/r/var/log" becomes "/var/log".
    if (path.startsWith(root + QLatin1Char('/')))
        return path.mid(root.size());
    return path;
}

} // namespace

SystemDataEngine::SystemDataEngine() = default;
SystemDataEngine::~SystemDataEngine() = default;

void SystemDataEngine::setMeasure(Measure measure) { m_measure = std::move(measure); }

QString SystemDataEngine::completeMessage() { return QStringLiteral("Analysis complete"); }

// --- measuring ----------------------------------------------------------------

SystemDataEngine::Measured SystemDataEngine::measureOne(const QString& path)
{
    Measured m;
    // The identity is read before measuring; if stat fails it stays empty and the finding cannot
    // later be matched by identity.
    if (const auto entry = FileFacts::stat(path))
        m.identity = entry->id;
    // A replacement measure, when set, is called from several threads at once by measureAll.
    if (m_measure) {
        m.bytes = m_measure(path);
    } else {
        FolderWalk::Settings settings = FolderWalk::Settings::wholeTree();
        // Shares the engine's token, so cancelling stops a walk that is already under way.
        settings.cancel = m_cancel;
        settings.skipFolders = TrashLocation::metBelow(path); // a trash is never System Data
        m.bytes = FolderWalk::measure(path, settings).bytes;
    }
    return m;
}

QList<SystemDataEngine::Measured> SystemDataEngine::measureAll(const QStringList& paths)
{
    // The paths not measured before, each once.
    QStringList fresh;
    {
        // The memo is read under the lock, so another thread's results are never half-seen;
        // duplicates in `paths` are measured once.
        QMutexLocker lock(&m_memoLock);
        for (const QString& path : paths) {
            if (!m_memo.contains(path) && !fresh.contains(path))
                fresh << path;
        }
    }
    std::vector<Measured> answers(size_t(fresh.size()));
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        // Each thread claims the next unmeasured index from the shared counter until none are
        // left, so a slow path holds up only the thread that took it.
        for (qsizetype i = next++; i < fresh.size(); i = next++) {
            if (m_cancel.isCancelled())
                return;
            answers[size_t(i)] = measureOne(fresh[i]);
        }
    };
    // The calling thread is one of the workers, so it starts one thread fewer; with no fresh paths
    // the count is -1 and the loop starts none.
    const int helpers = int(std::min<qsizetype>(parallelLocations(), fresh.size())) - 1;
    std::vector<std::thread> threads;
    for (int i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();

    QMutexLocker lock(&m_memoLock);
    // After a cancel, some answers may never have been filled, so nothing is stored and a later
    // call measures those paths again.
    if (!m_cancel.isCancelled()) {
        for (qsizetype i = 0; i < fresh.size(); ++i)
            m_memo.insert(fresh[i], answers[size_t(i)]);
    }
    QList<Measured> out;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const qsizetype f = fresh.indexOf(paths[i]);
        // Fresh answers come from this call; all others come from the memo, where a missing path
        // gives an empty Measured with 0 bytes.
        out << (f >= 0 ? answers[size_t(f)] : m_memo.value(paths[i]));
    }
    return out;
}

qint64 SystemDataEngine::allocatedSize(const QString& path) { return measureAll({path}).constFirst().bytes; }

QList<SystemDataItem> SystemDataEngine::measuredLocations(const QList<Location>& all,
                                                          SystemDataSubCategory category)
{
    // A trash, or anything in one, is the Trash's and never System Data
    // (a tmpfs ~/.cache holds its own ".Trash-<uid>").
    QList<Location> locations;
    for (const Location& location : all) {
        // Trashes are dropped before measuring, so their size is never walked.
        if (!TrashLocation::isTrashOrInOne(location.path))
            locations << location;
    }
    QStringList paths;
    for (const Location& location : locations)
        paths << location.path;
    const QList<Measured> sizes = measureAll(paths);
    QList<SystemDataItem> items;
    for (qsizetype i = 0; i < locations.size(); ++i) {
        const Location& location = locations[i];
        // Only sizes strictly above the threshold count: with moreThan 0, an empty folder is no
        // finding.
        if (sizes[i].bytes <= location.moreThan)
            continue;
        // The aggregate follows the field order id, name, path, size, subCategory, safetyOverride,
        // identity, isFile.
        items << SystemDataItem{QUuid::createUuid(), location.name,     location.path,    sizes[i].bytes,
                                category,            location.safety,   sizes[i].identity, true};
    }
    return items;
}

QList<SystemDataItem> SystemDataEngine::measuredSpots(const QList<Spot>& spots, SystemDataSubCategory category)
{
    QList<Location> locations;
    for (const Spot& spot : spots) {
        // One key can name several paths; each one that exists becomes its own location under the
        // spot's name.
        for (const QString& path : Places::paths(spot.key)) {
            if (FileFacts::exists(path))
                locations << Location{path, QString::fromUtf8(spot.name), spot.moreThan, spot.safety};
        }
    }
    return measuredLocations(locations, category);
}

QList<SystemDataItem> SystemDataEngine::listedChildren(const QString& folder, const QStringList& names,
                                                       SystemDataSubCategory category, qint64 moreThan)
{
    QList<Location> locations;
    for (const QString& name : names) {
        const QString path = joined(folder, name);
        const auto entry = FileFacts::stat(path);
        // Links are passed over, but a name whose stat fails is still measured.
        if (entry && entry->isLink)
            continue;
        locations << Location{path, SystemData::readableName(name), moreThan, std::nullopt};
    }
    QList<SystemDataItem> items = measuredLocations(locations, category);
    sortLargestFirst(items);
    return items;
}

QList<SystemDataItem> SystemDataEngine::childItems(const QString& folder, SystemDataSubCategory category,
                                                   qint64 minimumSize, const QStringList& leftOut)
{
    // Mount points are left out unseen: another volume below the folder is
    // not measured, and one that does not answer holds nothing up.
    const std::optional<QStringList> names = FolderListing::names(folder, false, FolderListing::MountPoints::leftOut);
    // An unlistable folder yields no findings.
    if (!names)
        return {};
    QStringList kept;
    for (const QString& name : *names) {
        // `leftOut` holds full paths, so each child is compared by its joined path.
        if (!leftOut.contains(joined(folder, name)))
            kept << name;
    }
    // listedChildren keeps sizes above its threshold, so minimumSize 100 becomes moreThan 99 and a
    // child of exactly 100 bytes is kept.
    return listedChildren(folder, kept, category, minimumSize - 1);
}

QString SystemDataEngine::runCommand(const QString& program, const QStringList& arguments)
{
    ScannerEngine runner;
    // A fresh ScannerEngine is made for each command.
    return runner.runCommand(program, arguments);
}

// --- merging and labelling ------------------------------------------------------

QList<SystemDataItem> SystemDataEngine::mergeDuplicates(const QList<SystemDataItem>& items,
                                                        const QList<bool>& fromListing)
{
    std::vector<bool> dropped(size_t(items.size()), false);
    auto sameLocation = [](const SystemDataItem& a, const SystemDataItem& b) {
        // Two findings are one location if their paths match after closing slashes are removed, or
        // if both have identities and those are equal.
        return withoutClosingSlash(a.path) == withoutClosingSlash(b.path)
               || (a.identity && b.identity && *a.identity == *b.identity);
    };
    auto listed = [&](qsizetype i) { return i < fromListing.size() && fromListing[i]; };
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Compared only against earlier findings that are still kept; the loop stops at the first
        // match, so each finding is settled by at most one pair.
        for (qsizetype k = 0; k < i; ++k) {
            if (dropped[size_t(k)] || !sameLocation(items[k], items[i]))
                continue;
            // The earlier one stays unless only it comes from a listing.
            if (listed(k) && !listed(i))
                dropped[size_t(k)] = true;
            else
                dropped[size_t(i)] = true;
            // Example: an earlier listing finding and a later phase finding of "/x/" and "/x" are
            // one location, so the listing's is dropped.
            break;
        }
    }
    QList<SystemDataItem> out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!dropped[size_t(i)])
            out << items[i];
    }
    return out;
}

void SystemDataEngine::labelByGuard(QList<SystemDataItem>& items)
{
    const QString home = DeletionGuard::standardize(Places::home());
    const Mounts::SharedReading mounts; // one reading of the mount table for every item
    for (SystemDataItem& item : items) {
        // A finding that is no file system item, such as a snapshot, is always protected.
        const bool refused =
            !item.isFile
            || DeletionGuard::judge(asTheSystemSeesIt(item.path, home), DeletionGuard::Scope::makeJunk(), home)
            || !ScanOffer::offers(item.path) || ScanOffer::holdsMount(item.path);
        // Only a refusal sets the override; a finding the guard allows keeps the safety it had.
        if (refused)
            item.safetyOverride = ItemSafety::protected_;
    }
}

bool SystemDataEngine::stillPresent(const SystemDataItem& item)
{
    if (!item.isFile)
        return true;
    const auto entry = FileFacts::stat(item.path);
    // False when nothing is at the path; when an identity was measured, an entry with another
    // identity counts as gone as well.
    return entry && (!item.identity || entry->id == *item.identity);
}

// --- pure helpers ------------------------------------------------------------------

std::optional<qint64> SystemDataEngine::parseDecimal(const QString& text)
{
    static const QRegularExpression kDecimal(QStringLiteral("^[+-]?[0-9]+$"));
    // The pattern allows only an optional sign followed by digits, so blanks, decimals and empty
    // text are refused.
    if (!kDecimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The plus sign is removed before conversion; a value outside the qint64 range leaves ok false
    // and gives none.
    const qint64 value = text.startsWith(QLatin1Char('+')) ? text.mid(1).toLongLong(&ok) : text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QStringList SystemDataEngine::snapshotNames(const QString& listing)
{
    QStringList names;
    for (const QString& line : listing.split(QLatin1Char('\n'))) {
        // Lines without a dot are not snapshot names; only spaces and tabs are trimmed below.
        if (line.isEmpty() || !line.contains(QLatin1Char('.')))
            continue;
        QString name = line;
        // White space but not line breaks, at both ends.
        while (!name.isEmpty() && (name.front() == QLatin1Char(' ') || name.front() == QLatin1Char('\t')))
            name.remove(0, 1);
        while (!name.isEmpty() && (name.back() == QLatin1Char(' ') || name.back() == QLatin1Char('\t')))
            name.chop(1);
        name.remove(QStringLiteral("com.apple.TimeMachine."));
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QString SystemDataEngine::snapshotSizeText(const QString& listing, const QString& name)
{
    if (name.isEmpty())
        return {};
    const QStringList lines = listing.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].contains(name))
            continue;
        // The search starts on the line holding the name itself and looks at no more than five
        // lines after it.
        for (qsizetype k = i; k < lines.size() && k <= i + 5; ++k) {
            if (!lines[k].contains(QLatin1String("size"), Qt::CaseInsensitive))
                continue;
            static const QRegularExpression kParenthesis(QStringLiteral("[()]"));
            const QStringList pieces = lines[k].split(kParenthesis);
            // It returns at the first "size" line even if that line has no parenthesis, without
            // trying later lines.
            if (pieces.size() < 2)
                return {};
            static const QRegularExpression kBlanks(QStringLiteral("[ \\t]+"));
            const QStringList words = pieces[1].split(kBlanks, Qt::SkipEmptyParts);
            // For "Size: 12 GB (12345 bytes)", pieces[1] is "12345 bytes" and the result is
            // "12345".
            return words.isEmpty() ? QString() : words.first().trimmed();
        }
    }
    return {};
}

QStringList SystemDataEngine::swapFiles(const QByteArray& procSwaps)
{
    QStringList files;
    for (const QByteArray& rawLine : procSwaps.split('\n')) {
        // simplified() folds runs of blanks, so the fields are the path, the type, and the rest.
        const QList<QByteArray> fields = rawLine.simplified().split(' ');
        if (fields.size() < 2 || fields[1] != "file" || !fields[0].startsWith('/'))
            continue;
        // The kernel writes blanks, tabs, line breaks and "\" as \ooo.
        const QByteArray& raw = fields[0];
        QByteArray path;
        bool sound = true;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\') {
                path += raw[i];
                continue;
            }
            const QByteArray digits = raw.mid(i + 1, 3);
            bool ok = digits.size() == 3;
            for (char c : digits)
                ok = ok && c >= '0' && c <= '7';
            const int value = ok ? digits.toInt(nullptr, 8) : -1;
            // A malformed escape or "\000" drops the whole line, not just that character.
            if (value <= 0 || value > 255) {
                sound = false;
                break;
            }
            path += char(value);
            // Skips the three digits; the loop's own step then moves past them, so "/swap\040a"
            // becomes "/swap a".
            i += 3;
        }
        if (sound)
            files << FileFacts::decode(path);
    }
    return files;
}
