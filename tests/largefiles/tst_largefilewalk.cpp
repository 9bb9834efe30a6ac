/*
 * Checks the large-file walk against real folder trees built on disk, along with the record, list
 * and sort types that show its results. The helpers in the anonymous namespace run a walk and
 * collect every publication it sends. They also build trees, either fixed or pseudo-random from a
 * seed, and compute a single-threaded reference walk that the threaded walk must match entry for
 * entry and in order. The data-driven slots set up a fixture home, walk its default roots at a 2
 * MB threshold, and compare the listed paths and the examined count. Later slots cover
 * cancellation, descriptor limits, roots taken from the places table, and ordering, narrowing and
 * removal in LargeFileList.
 */
#include "TestMain.h"

#include "FixtureHome.h"
#include "FreshOrder.h"
#include "MountNamespace.h"

#include "core/AppInfo.h"
#include "platform/FileFacts.h"
#include "platform/Places.h"
#include "tools/largefiles/LargeFile.h"
#include "tools/largefiles/LargeFileFinderModel.h"
#include "tools/largefiles/LargeFileList.h"
#include "tools/largefiles/LargeFileSort.h"
#include "tools/largefiles/LargeFileWalk.h"

#include <QDir>
#include <QScopeGuard>

#include <algorithm>
#include <functional>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Fixture = std::function<void(FixtureHome&)>;

// 2^20 bytes; at the 2 * MB threshold of the rule tests, a file of 2,097,152 bytes is found and
// one of 2,097,151 is not.
constexpr qint64 MB = 1'048'576;

// Every publication of one walk.
struct Walked {
    // Holds the publications in the order the walk delivered them, so the last one is the end
    // publication.
    QList<LargeFileWalk::Publication> publications;

    // Concatenates every publication's records in delivery order, which the tests compare against
    // the reference's found order.
    QList<LargeFile> found() const
    {
        QList<LargeFile> all;
        for (const auto& p : publications)
            all += p.found;
        return all;
    }
    // What the pane lists: every record, largest first (stable), relative to `base`.
    QStringList listed(const QString& base) const
    {
        LargeFileList list;
        list.merge(found());
        QStringList paths;
        for (const LargeFile& f : list.files())
            paths << QDir(base).relativeFilePath(f.url);
        return paths;
    }
    // Every test expects at least this one publication, even when nothing is examined or the walk
    // is cancelled before its first root.
    const LargeFileWalk::Publication& end() const { return publications.last(); }
};

// A test that wants its own values fills these in positionally, as in {4, 200'000, 2}; zero for
// threads or descriptors is passed through unchanged.
struct WalkOptions {
    int threads = 0;
    qint64 budget = 200'000;
    int descriptors = 0;
};

// Runs one walk on the calling thread and returns every publication handed to the callback. The
// optional spy sees each publication before it is stored, so a test can cancel the token from
// inside the callback and see where the walk stops.
Walked walk(const QStringList& roots, qint64 threshold, WalkOptions options = {}, const CancelToken& cancel = {},
            const std::function<void(const LargeFileWalk::Publication&)>& spy = {})
{
    LargeFileWalk::Settings s;
    s.roots = roots;
    s.threshold = threshold;
    s.threads = options.threads;
    s.pendingBudget = options.budget;
    s.descriptorBudget = options.descriptors;
    Walked out;
    // run returns only once the walk is done. The callback owns each publication and moves it into
    // the result.
    LargeFileWalk(s).run(cancel, [&out, &spy](LargeFileWalk::Publication&& p) {
        if (spy)
            spy(p);
        out.publications.append(std::move(p));
    });
    return out;
}

// The order of these roots decides which path wins when one file can be reached from two roots, as
// in the overlapping-roots row.
QStringList homeRoots(const FixtureHome& h)
{
    QStringList roots;
    for (const char* name : {"Documents", "Downloads", "Desktop", "Videos", "Music", "Pictures", ".cache"})
        roots << h.path(QString::fromLatin1(name));
    return roots;
}

// Gives one inode a second name, so the walk has to recognise the pair by device and inode rather
// than by path.
void hardLink(const QString& from, const QString& to)
{
    QVERIFY(::link(FileFacts::encode(from).constData(), FileFacts::encode(to).constData()) == 0);
}

// Sets the file's length by truncation without writing any data. It takes a raw byte path, so
// names that are not valid UTF-8 can be created.
void writeRaw(const QByteArray& path, qint64 bytes)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    QVERIFY(::ftruncate(fd, bytes) == 0);
    ::close(fd);
}

// --- the reference: the walk's rules, one entry at a time, on one thread ----------

struct Reference {
    // Holds full byte paths. The roots themselves are never added, only the entries below them.
    QList<QByteArray> examined; // in the order examined
    QList<QByteArray> records;  // in the order found
};

// Asks the walk's own list, so the reference and the walk share one source of skipped names.
bool skippedName(const QByteArray& name)
{
    return LargeFileWalk::skippedDirectoryNames().contains(FileFacts::decode(name));
}

// Walks depth-first. It skips hidden, skipped and media-library names, counts every other entry as
// examined, and records a regular file at or above the threshold the first time its device and
// inode are seen. It descends into real folders that are not packages. `seen` is shared across
// roots, so a file that can be reached twice is recorded once, under the first path met.
void referenceWalk(const QByteArray& folder, qint64 threshold, Reference& out, std::set<std::pair<dev_t, ino_t>>& seen)
{
    // opendir follows a link, so a root that is itself a link is walked. A folder that cannot be
    // opened adds nothing below it.
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    QList<QByteArray> names;
    while (const dirent* d = ::readdir(dir)) {
        if (d->d_name[0] != '.')
            names << QByteArray(d->d_name);
    }
    ::closedir(dir);
    // Byte order puts upper case before lower case ('B' before 'a'). This fixes the order that the
    // threaded walk's publications are compared against.
    std::sort(names.begin(), names.end()); // QByteArray orders by bytes
    for (const QByteArray& name : names) {
        const QByteArray path = folder + '/' + name;
        if (skippedName(name) || AppInfo::isInsideMediaLibrary(FileFacts::decode(name)))
            continue;
        // The entry is counted before lstat, so one that cannot be stat'ed still counts as
        // examined but yields no record.
        out.examined << path;
        struct stat st {};
        // lstat does not follow links: a link to a folder is not S_ISDIR and a link to a file is
        // not S_ISREG, so links are examined but never entered or recorded.
        if (::lstat(path.constData(), &st) != 0)
            continue;
        // insert(...).second is false for an inode already recorded, such as the second name of a
        // hard-link pair or a file met again under an overlapping root.
        if (S_ISREG(st.st_mode) && st.st_size >= threshold && seen.insert({st.st_dev, st.st_ino}).second)
            out.records << path;
        // A package folder was counted above as one entry; its contents are not examined.
        if (S_ISDIR(st.st_mode) && !FileFacts::isPackageName(FileFacts::decode(name)))
            referenceWalk(path, threshold, out, seen);
    }
}

// Walks the roots in the given order with a single shared set of seen inodes.
Reference reference(const QStringList& roots, qint64 threshold)
{
    Reference out;
    std::set<std::pair<dev_t, ino_t>> seen;
    for (const QString& root : roots)
        referenceWalk(FileFacts::encode(root), threshold, out, seen);
    return out;
}

// A tree of about `entries` entries with every kind of entry the walk meets:
// plain and mixed-case names, UTF-8 and invalid UTF-8 names, skipped and
// hidden folders, packages and media libraries, links to files and folders,
// hard links, FIFOs, empty folders, and sparse files on both sides of the
// threshold.
void generate(const QByteArray& root, unsigned seed, int entries, qint64 threshold)
{
    ::mkdir(root.constData(), 0755);
    // A fixed seed gives the same tree on every run; the two trees in one test use different
    // seeds.
    unsigned state = seed;
    // Advances a 32-bit linear congruential state, which wraps, and returns a value in [0, bound)
    // taken from its higher bits.
    const auto next = [&state](unsigned bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    // These folder names cover skipped, hidden, package and media-library names plus names that
    // are not UTF-8, so the generated tree meets every rule the reference applies.
    static const QList<QByteArray> folderNames = {"a",   "B",     "build", "node_modules", ".git", "Thing.app",
                                                  "Lib.photoslibrary", "caf\xc3\xa9", "bad\xff", "x-1", "X_2",
                                                  "Pods", "deep", "Zed"};
    // 'build' as a file name checks that the skip rule applies to files as well as folders;
    // '.hidden' covers hidden files.
    static const QList<QByteArray> fileNames = {"movie.mkv", "Movie.MKV", "notes", "b.zip", "\xff\xfe.bin",
                                                ".hidden",   "Z.iso",     "c.pdf", "build", "song.mp3"};
    // Holds every folder made so far, root included. Each new entry picks its parent uniformly
    // from this list, so the tree grows both wide and deep.
    QList<QByteArray> folders = {root};
    // Holds regular files that reached the threshold; file links and hard links take their targets
    // from here.
    QList<QByteArray> bigFiles;
    for (int made = 0; made < entries; ++made) {
        const QByteArray parent = folders[int(next(unsigned(folders.size())))];
        // Chooses the entry type by percentage: 0–14 folder, 15–19 link to a folder, 20–22 link to
        // a big file, 23–25 hard link, 26 FIFO, 27–99 regular file. Before any big file exists,
        // kinds 20–26 all fall through to the FIFO branch.
        const unsigned kind = next(100);
        const QByteArray suffix = QByteArray::number(made);
        if (kind < 15) {
            const QByteArray name = folderNames[int(next(unsigned(folderNames.size())))];
            // Half the time the counter is appended, so plain names repeat. mkdir then fails on a
            // repeat, and the folder is not added to the list.
            const QByteArray path = parent + '/' + name + (next(2) ? suffix : QByteArray());
            if (::mkdir(path.constData(), 0755) == 0)
                folders << path;
        } else if (kind < 20) {
            // A link may point at any folder, including an ancestor of itself, which would loop if
            // it were followed.
            const QByteArray target = folders[int(next(unsigned(folders.size())))];
            ::symlink(target.constData(), (parent + "/link" + suffix).constData());
        } else if (kind < 23 && !bigFiles.isEmpty()) {
            const QByteArray target = bigFiles[int(next(unsigned(bigFiles.size())))];
            ::symlink(target.constData(), (parent + "/filelink" + suffix).constData());
        } else if (kind < 26 && !bigFiles.isEmpty()) {
            const QByteArray target = bigFiles[int(next(unsigned(bigFiles.size())))];
            ::link(target.constData(), (parent + "/hard" + suffix).constData());
        } else if (kind < 27) {
            ::mkfifo((parent + "/pipe" + suffix).constData(), 0644);
        } else {
            const QByteArray name = fileNames[int(next(unsigned(fileNames.size())))];
            const QByteArray path = parent + '/' + (next(2) ? suffix : QByteArray()) + name;
            const unsigned size = next(10);
            // Makes 70% of files 0–99 bytes. The rest fall between threshold - 1 and threshold +
            // 9, e.g. 999 to 1009 at threshold 1000, so the boundary is hit from both sides.
            const qint64 bytes = size < 7 ? qint64(next(100)) : threshold - 1 + qint64(next(3)) * (1 + next(5));
            // A name met before may be a folder now: then nothing is written.
            const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
            // open also fails on a link (O_NOFOLLOW) or on a FIFO with no reader (O_NONBLOCK makes
            // that fail rather than block); such entries are skipped.
            if (fd < 0)
                continue;
            const bool sized = ::ftruncate(fd, bytes) == 0;
            ::close(fd);
            // Only files that really reached the threshold become link targets; a failed truncate
            // leaves the file out.
            if (sized && bytes >= threshold)
                bigFiles << path;
        }
    }
}

// Decodes reference paths the way the walk reports them, so they compare directly with LargeFile
// urls.
QStringList decoded(const QList<QByteArray>& paths)
{
    QStringList list;
    for (const QByteArray& p : paths)
        list << FileFacts::decode(p);
    return list;
}

// Gives the files' urls in list order.
QStringList urls(const QList<LargeFile>& files)
{
    QStringList list;
    for (const LargeFile& f : files)
        list << f.url;
    return list;
}

} // namespace

// The large-file walk over real trees: what it examines and finds, in what
// order it publishes, and that the threads never change a publication.
class LargeFileWalkTest : public QObject {
    Q_OBJECT
private slots:
    // Each row builds a fixture under a fresh home. It then gives the expected listing relative to
    // the home and the number of entries examined across all seven roots.
    void findsByTheRules_data()
    {
        QTest::addColumn<Fixture>("fixture");
        QTest::addColumn<QStringList>("listed");   // relative to the home, largest first
        QTest::addColumn<qint64>("examined");

        // No folders are made, so every root is missing and nothing is examined.
        QTest::addRow("no root exists") << Fixture([](FixtureHome&) {}) << QStringList() << qint64(0);
        // Both files are examined, giving 2, but only the one at exactly 2,097,152 bytes is
        // listed.
        QTest::addRow("exactly the threshold is found, a byte less is not")
            << Fixture([](FixtureHome& h) {
                   h.writeFile("Documents/at.bin", 2 * MB, true);
                   h.writeFile("Documents/under.bin", 2 * MB - 1, true);
               })
            << QStringList{"Documents/at.bin"} << qint64(2);
        QTest::addRow("skipped names below the root are neither examined nor entered")
            << Fixture([](FixtureHome& h) {
                   h.writeFile("Documents/app/node_modules/big.bin", 3 * MB, true);
                   h.writeFile("Documents/site/build/out.iso", 3 * MB, true);
                   h.writeFile("Documents/repo/.git/objects/pack.bin", 3 * MB, true);
                   h.writeFile("Documents/py/__pycache__/x.pyc", 3 * MB, true);
                   h.writeFile("Downloads/build", 3 * MB, true); // a file named so is left out too
                   h.writeFile("Documents/builder/kept.iso", 3 * MB, true);
               })
            // Documents: app, builder, builder/kept.iso, py, repo, site
            << QStringList{"Documents/builder/kept.iso"} << qint64(6);
        // Documents yields nothing because both its names start with a dot. The .cache root gives
        // tool and tool/blob.bin, the 2 examined.
        QTest::addRow("hidden names are neither examined nor entered, a hidden root is walked")
            << Fixture([](FixtureHome& h) {
                   h.writeFile("Documents/.secret.mkv", 3 * MB, true);
                   h.writeFile("Documents/.stash/big.mkv", 3 * MB, true);
                   h.writeFile(".cache/tool/blob.bin", 3 * MB, true);
                   h.writeFile(".cache/.inner/blob.bin", 3 * MB, true);
               })
            << QStringList{".cache/tool/blob.bin"} << qint64(2);
        // The count of 1 is Tool.app alone. Both library folders and even the upper-case
        // Lib.PHOTOSLIBRARY file go unexamined, and nothing inside the package is counted.
        QTest::addRow("media libraries are left out, packages are one entry")
            << Fixture([](FixtureHome& h) {
                   h.writeFile("Pictures/Photos Library.photoslibrary/originals/a.heic", 3 * MB, true);
                   h.writeFile("Music/Band.band/track.aif", 3 * MB, true);
                   h.writeFile("Documents/Tool.app/Contents/blob", 3 * MB, true);
                   h.writeFile("Documents/Lib.PHOTOSLIBRARY", 3 * MB, true);
               })
            << QStringList() << qint64(1);
        // Both links are examined, giving 2, yet nothing is listed: elsewhere is not a root and
        // neither link is followed.
        QTest::addRow("links are entries, never followed")
            << Fixture([](FixtureHome& h) {
                   const QString big = h.writeFile("elsewhere/huge.iso", 4 * MB, true);
                   h.makeLink("Documents/huge-link.iso", big);
                   h.makeLink("Documents/folder-link", h.path("elsewhere"));
               })
            << QStringList() << qint64(2);
        // The Videos root is itself a link and is followed. The film is listed under the link's
        // path, not under data.
        QTest::addRow("a root that is a link is followed")
            << Fixture([](FixtureHome& h) {
                   h.writeFile("data/Videos/film.mkv", 5 * MB, true);
                   h.makeLink("Videos", h.path("data/Videos"));
               })
            << QStringList{"Videos/film.mkv"} << qint64(1);
        // Byte order puts a before b, so a, a/twin.iso, b and b/copy.iso are the 4 examined.
        // twin.iso, met first, is the one listed.
        QTest::addRow("a hard-link pair is listed once, under the first path met")
            << Fixture([](FixtureHome& h) {
                   const QString first = h.writeFile("Documents/b/copy.iso", 3 * MB);
                   h.makeDir("Documents/a");
                   hardLink(first, h.path("Documents/a/twin.iso"));
               })
            << QStringList{"Documents/a/twin.iso"} << qint64(4);
        // Documents/Music and album.flac are examined from Documents, then album.flac again
        // through the Music link root, 3 in all. The file is listed once, under the Documents path
        // met first.
        QTest::addRow("overlapping roots list each file once")
            << Fixture([](FixtureHome& h) {
                   h.writeFile("Documents/Music/album.flac", 3 * MB, true);
                   h.makeLink("Music", h.path("Documents/Music"));
               })
            << QStringList{"Documents/Music/album.flac"} << qint64(3);
        // The image and the pipe both count as examined. Opening a FIFO for reading would block
        // with no writer, so the walk finishing at all shows the pipe was left alone.
        QTest::addRow("sparse files count at their size, FIFOs are never opened")
            << Fixture([](FixtureHome& h) {
                   h.writeFile("Downloads/sparse.img", 40 * MB, true);
                   QVERIFY(::mkfifo(FileFacts::encode(h.path("Downloads/pipe")).constData(), 0644) == 0);
               })
            << QStringList{"Downloads/sparse.img"} << qint64(2);
        // Decodes the expected path the same way the walk does, so the row holds whatever form the
        // decoder gives to bytes that are not UTF-8.
        QTest::addRow("names that are not UTF-8")
            << Fixture([](FixtureHome& h) {
                   h.makeDir("Desktop");
                   writeRaw(FileFacts::encode(h.path("Desktop")) + "/caf\xe9.iso", 3 * MB);
               })
            << QStringList{FileFacts::decode(QByteArray("Desktop/caf\xe9.iso"))} << qint64(1);
        // The found order is Documents/a.iso, b.iso, c.iso, then Downloads/a.iso. c.iso at 5 MB
        // leads, and the three 3 MB files keep that found order.
        QTest::addRow("largest first, ties in the order found")
            << Fixture([](FixtureHome& h) {
                   h.writeFile("Documents/b.iso", 3 * MB, true);
                   h.writeFile("Documents/c.iso", 5 * MB, true);
                   h.writeFile("Downloads/a.iso", 3 * MB, true);
                   h.writeFile("Documents/a.iso", 3 * MB, true);
               })
            << QStringList{"Documents/c.iso", "Documents/a.iso", "Documents/b.iso", "Downloads/a.iso"}
            << qint64(4);
    }
    // Walks the default roots at 2 MB and checks the listing, the examined count and the end
    // publication, then each record's own fields.
    void findsByTheRules()
    {
        QFETCH(Fixture, fixture);
        QFETCH(QStringList, listed);
        QFETCH(qint64, examined);
        FixtureHome h;
        fixture(h);
        const Walked w = walk(homeRoots(h), 2 * MB);
        QCOMPARE(w.listed(h.home()), listed);
        QCOMPARE(w.end().examined, examined);
        // The end publication must be flagged, report progress of exactly 1.0 and name no current
        // entry.
        QVERIFY(w.end().isEnd);
        QCOMPARE(w.end().progress, 1.0);
        QVERIFY(!w.end().currentPath);
        for (const LargeFile& f : w.found()) {
            QVERIFY2(FileFacts::exists(f.url), qPrintable(f.url)); // the name reaches the file again
            QVERIFY(!f.isDirectory);
            // Every record must carry both a last-opened date and a modified date.
            QVERIFY(f.lastOpened && f.modifiedDate);
        }
    }

    // A home inside a folder named like a skipped folder is walked: only the
    // names below each root are tested.
    void homeUnderAFolderNamedBuild()
    {
        FixtureHome h;
        const QString home = h.makeDir("/srv/build/node_modules/alex");
        const QString film = home + "/Videos/film.mkv";
        QDir().mkpath(home + "/Videos");
        writeRaw(FileFacts::encode(film), 3 * MB);
        // The Documents root does not exist, so the one examined entry is film.mkv.
        const Walked w = walk({home + "/Documents", home + "/Videos"}, 2 * MB);
        QCOMPARE(urls(w.found()), QStringList{film});
        QCOMPARE(w.end().examined, 1);
    }

    void unreadableAndVanishingFolders()
    {
        FixtureHome h;
        h.writeFile("Documents/locked/inside.iso", 3 * MB, true);
        h.writeFile("Documents/going/inside.iso", 3 * MB, true);
        h.writeFile("Documents/open/inside.iso", 3 * MB, true);
        const QString going = h.path("Documents/going");
        // The hook receives each folder's name. For 'going' it deletes that folder first, and it
        // returns true only for 'locked'.
        LargeFileWalk::setOpenHook([going](const char* name) {
            if (std::strcmp(name, "going") == 0)
                QDir(going).removeRecursively(); // gone by the time it is opened
            return std::strcmp(name, "locked") == 0;
        });
        const Walked w = walk({h.path("Documents")}, 2 * MB);
        // The hook is process-wide. It is cleared before the checks, because a failing QCOMPARE
        // returns early and would otherwise leave it set for later tests.
        LargeFileWalk::setOpenHook({});
        QCOMPARE(w.listed(h.home()), QStringList{"Documents/open/inside.iso"});
        QCOMPARE(w.end().examined, 4); // the three folders and the one file read
    }

    // Before the 500th and the 1,000th entry, then the end: each with the
    // records since the one before, the name about to be examined, the progress.
    void publishesEveryFiveHundredEntries()
    {
        FixtureHome h;
        // Creates files f0000–f1233. Every hundredth file, 13 in all, is 3 MB and the rest are 10
        // bytes. Zero padding keeps name order equal to number order.
        for (int i = 0; i < 1234; ++i)
            h.writeFile(QStringLiteral("Documents/f%1.bin").arg(i, 4, 10, QLatin1Char('0')),
                        i % 100 == 0 ? 3 * MB : 10, i % 100 == 0);
        const Walked w = walk({h.path("Documents")}, 2 * MB);
        QCOMPARE(w.publications.size(), 3);
        QCOMPARE(w.publications[0].examined, 499);
        // 0.00625 is 500 / 80,000 and 0.0125 below is 1,000 / 80,000, counting the announced entry
        // as well as the 499 or 999 already examined.
        QCOMPARE(w.publications[0].progress, 0.00625);
        QCOMPARE(*w.publications[0].currentPath, QStringLiteral("f0499.bin"));
        QCOMPARE(w.publications[0].found.size(), 5); // f0000 … f0400
        QCOMPARE(w.publications[1].examined, 999);
        QCOMPARE(w.publications[1].progress, 0.0125);
        QCOMPARE(*w.publications[1].currentPath, QStringLiteral("f0999.bin"));
        QCOMPARE(w.publications[1].found.size(), 5); // f0500 … f0900
        QCOMPARE(w.end().examined, 1234);
        QCOMPARE(w.end().found.size(), 3); // f1000 … f1200
        // Both calls expect 0.95, so progress is held there from 75,999 at least up to 100,000;
        // only the end publication reports 1.0.
        QCOMPARE(LargeFileWalk::progressBefore(75'999), 0.95);
        QCOMPARE(LargeFileWalk::progressBefore(100'000), 0.95);
    }

    // Every thread count, queue budget and descriptor budget gives the very
    // publications of the reference walk.
    void matchesTheReference_data()
    {
        // Each row changes only the tuning settings; the expected publications are the same for
        // every row.
        QTest::addColumn<int>("threads");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<int>("descriptors");
        QTest::addRow("one thread") << 1 << qint64(200'000) << 0;
        QTest::addRow("two threads") << 2 << qint64(200'000) << 0;
        QTest::addRow("eight threads") << 8 << qint64(200'000) << 0;
        QTest::addRow("eight threads, 40 entries ahead") << 8 << qint64(40) << 0;
        QTest::addRow("four threads, one folder held open") << 4 << qint64(200'000) << 1;
    }
    void matchesTheReference()
    {
        QFETCH(int, threads);
        QFETCH(qint64, budget);
        QFETCH(int, descriptors);
        FixtureHome h;
        const qint64 threshold = 1000;
        // Seeds 7 and 11 give two fixed trees of 6,000 and 1,500 generated entries at a 1,000-byte
        // threshold.
        generate(FileFacts::encode(h.path("Documents")), 7, 6000, threshold);
        generate(FileFacts::encode(h.path("Downloads")), 11, 1500, threshold);
        const QStringList roots = {h.path("Documents"), h.path("Downloads")};
        const Reference ref = reference(roots, threshold);
        // Guards that the generated trees are big enough to span several publications and to hold
        // many records.
        QVERIFY(ref.examined.size() > 2000);
        QVERIFY(ref.records.size() > 50);

        const Walked w = walk(roots, threshold, {threads, budget, descriptors});
        // The records must come out in exactly the reference's found order, not merely as the same
        // set.
        QCOMPARE(urls(w.found()), decoded(ref.records));
        const qsizetype count = ref.examined.size();
        // Expects one publication per 500 examined entries plus the end. For example, 2,345
        // examined gives publications at 499, 999, 1,499 and 1,999, then the end: 5 in all.
        QCOMPARE(w.publications.size(), count / 500 + 1);
        qsizetype recordsBefore = 0;
        for (qsizetype i = 0; i + 1 < w.publications.size(); ++i) {
            const auto& p = w.publications[i];
            const qsizetype at = (i + 1) * 500 - 1;
            QCOMPARE(p.examined, at);
            // currentPath is the bare name of the reference entry at index `at`, the one about to
            // be examined.
            QCOMPARE(*p.currentPath, FileFacts::decode(ref.examined[at].mid(ref.examined[at].lastIndexOf('/') + 1)));
            recordsBefore += p.found.size();
            // The records are exactly those of the entries before this one.
            qsizetype expected = 0;
            for (const QByteArray& r : ref.records)
                expected += ref.examined.indexOf(r) < at ? 1 : 0;
            // The running total must equal the reference records whose examined index is below
            // `at`, so no record is published early or late.
            QCOMPARE(recordsBefore, expected);
        }
        QCOMPARE(w.end().examined, count);
    }

    // Cancelled from its second publication, the walk stops before the next
    // entry and ends with what it found so far.
    void cancelledWalkEndsWithWhatItFound()
    {
        FixtureHome h;
        const qint64 threshold = 1000;
        generate(FileFacts::encode(h.path("Documents")), 3, 4000, threshold);
        generate(FileFacts::encode(h.path("Music")), 5, 1000, threshold);
        const QStringList roots = {h.path("Documents"), h.path("Music")};
        const Reference ref = reference(roots, threshold);
        CancelToken cancel;
        int seen = 0;
        // Cancels at the second publication, which announced entry 999; the walk examines that
        // entry and then stops.
        const Walked w = walk(roots, threshold, {4}, cancel, [&](const LargeFileWalk::Publication&) {
            if (++seen == 2)
                cancel.cancel();
        });
        // Expects the two periodic publications plus the end.
        QCOMPARE(w.publications.size(), 3);
        QVERIFY(w.end().isEnd);
        // The entry announced by the second publication is examined; none after it.
        QCOMPARE(w.end().examined, 1000);
        QStringList before;
        for (const QByteArray& r : ref.records) {
            if (ref.examined.indexOf(r) < 1000)
                before << FileFacts::decode(r);
        }
        QCOMPARE(urls(w.found()), before);
        // Only the entry announced at cancellation can be found after the second publication, so
        // the end holds at most one record.
        QVERIFY(w.end().found.size() <= 1);
    }

    void cancelledBeforeTheFirstRoot()
    {
        FixtureHome h;
        h.writeFile("Documents/a.iso", 3 * MB, true);
        CancelToken cancel;
        // With the token already cancelled, the only publication is the end, and nothing is
        // examined.
        cancel.cancel();
        const Walked w = walk(homeRoots(h), 2 * MB, {}, cancel);
        QCOMPARE(w.publications.size(), 1);
        QCOMPARE(w.end().examined, 0);
        QVERIFY(w.found().isEmpty());
    }

    // A tree deeper than the descriptors it may hold is walked whole.
    void deepTreeWithFewDescriptors()
    {
        FixtureHome h;
        QByteArray path = FileFacts::encode(h.makeDir("Documents"));
        // Builds 300 nested d folders, each with a side sibling. That is 600 folders, and with
        // bottom.iso they make the 601 examined.
        for (int level = 0; level < 300; ++level) {
            path += "/d";
            QVERIFY(::mkdir(path.constData(), 0755) == 0);
            QVERIFY(::mkdir((path + "/side").constData(), 0755) == 0);
        }
        writeRaw(path + "/bottom.iso", 3 * MB);
        // Uses four threads and a descriptor budget of two, far fewer than the 300 levels of
        // nesting.
        const Walked w = walk({h.path("Documents")}, 2 * MB, {4, 200'000, 2});
        QCOMPARE(w.found().size(), 1);
        QVERIFY(w.found().first().url.endsWith("/d/bottom.iso"));
        QCOMPARE(w.end().examined, 601);
    }

    // The folders walked come from the places table: XDG user folders on
    // Linux (renamed, nested or turned off) and the cache folder; the home
    // folder itself never.
    void rootsFromThePlaces_data()
    {
        QTest::addColumn<Places::Table>("table");
        QTest::addColumn<QByteArray>("userDirs");
        QTest::addColumn<QStringList>("roots");
        QTest::addRow("Linux, English defaults")
            << Places::Table::Linux << QByteArray()
            << QStringList{"Documents", "Downloads", "Desktop", "Videos", "Music", "Pictures", ".cache"};
        // Documents is renamed and Music nested inside it. Desktop and Videos point at the home
        // itself and are dropped; the rest keep their defaults in table order.
        QTest::addRow("Linux, renamed, nested and turned off")
            << Places::Table::Linux
            << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_MUSIC_DIR=\"$HOME/Dokumente/Musik\"\n"
                          "XDG_DESKTOP_DIR=\"$HOME/\"\nXDG_VIDEOS_DIR=\"$HOME\"\n")
            << QStringList{"Dokumente", "Downloads", "Dokumente/Musik", "Pictures", ".cache"};
        // Paths outside the home, the home's parent and a relative path all fall back to the
        // default English names.
        QTest::addRow("Linux, system folders named")
            << Places::Table::Linux
            << QByteArray("XDG_DOCUMENTS_DIR=\"/\"\nXDG_DOWNLOAD_DIR=\"/home\"\nXDG_DESKTOP_DIR=\"/usr\"\n"
                          "XDG_VIDEOS_DIR=\"$HOME/..\"\nXDG_MUSIC_DIR=\"Music\"\n")
            << QStringList{"Documents", "Downloads", "Desktop", "Videos", "Music", "Pictures", ".cache"};
        // The macOS table has no .cache; it has Movies and two Library folders instead.
        QTest::addRow("macOS")
            << Places::Table::macOS << QByteArray()
            << QStringList{"Documents", "Downloads", "Desktop", "Movies", "Music", "Pictures", "Library/Developer",
                           "Library/Caches"};
    }
    void rootsFromThePlaces()
    {
        QFETCH(Places::Table, table);
        QFETCH(QByteArray, userDirs);
        QFETCH(QStringList, roots);
        FixtureHome h(table);
        // An empty userDirs writes no file, so the table's defaults apply.
        if (!userDirs.isEmpty())
            h.writeText(".config/user-dirs.dirs", userDirs);
        QStringList relative;
        // Relative paths keep the rows independent of where the fixture home lives.
        for (const QString& root : LargeFileFinderModel::defaultRoots())
            relative << QDir(h.home()).relativeFilePath(root);
        QCOMPARE(relative, roots);
    }

    // A user-dirs file naming the root as the documents folder: the walk of
    // the default folders stays in the home, and a bind mount inside one of
    // them (the system shown again) is not entered.
    void walksNothingOutsideTheHome()
    {
        FixtureHome h(Places::Table::Linux);
        // The settings name / as Documents and /usr as Pictures; as in the places rows, both fall
        // back to folders inside the home.
        h.writeText(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/\"\nXDG_PICTURES_DIR=\"/usr\"\n");
        const QString film = h.writeFile("Videos/film.mkv", 3 * MB);
        const QString point = h.makeDir("Downloads/system");
        // The bind mount needs root and a private mount namespace. When either fails, the walk
        // still runs and its checks still apply, and only after them is the test reported as
        // skipped.
        const bool mounted = MountNamespace::enter() && MountNamespace::bind(QStringLiteral("/usr"), point);
        // Unmounts even when a check below fails and returns early.
        const auto unmount = qScopeGuard([&] {
            if (mounted)
                MountNamespace::unmount(point);
        });
        const Walked w = walk(LargeFileFinderModel::defaultRoots(), 2 * MB);
        QCOMPARE(urls(w.found()), QStringList{film});
        QCOMPARE(w.end().examined, 2); // film.mkv and the mount point, nothing below it
        if (!mounted)
            QSKIP("the walk stayed in the home; the bind mount needs root and a mount namespace of its own");
    }

    // --- the record and its orders ------------------------------------------------

    void kindOfAFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isDirectory");
        QTest::addColumn<QString>("kind");
        QTest::addRow("upper-case video") << "/h/CLIP.MOV" << false << "Video";
        // Only the text after the last dot counts, .gz here.
        QTest::addRow("last extension counts") << "/h/backup.tar.gz" << false << "Archive";
        QTest::addRow("no extension") << "/h/notes" << false << "Other";
        QTest::addRow("folder without a known extension") << "/h/stuff" << true << "Folder";
        // A folder with a known extension takes that kind instead of Folder.
        QTest::addRow("folder with a known extension") << "/h/x.zip" << true << "Archive";
        // A dot in a parent folder's name is not an extension.
        QTest::addRow("dot in a folder name only") << "/h/v1.2/readme" << false << "Other";
        QTest::addRow("disk image") << "/h/Ubuntu.iso" << false << "Disk image";
        QTest::addRow("developer") << "/h/App.ipa" << false << "Developer";
        QTest::addRow("document") << "/h/Talk.KEY" << false << "Document";
        QTest::addRow("design") << "/h/logo.fig" << false << "Design";
        QTest::addRow("audio") << "/h/a.flac" << false << "Audio";
        QTest::addRow("unknown extension") << "/h/a.xyz" << false << "Other";
    }
    void kindOfAFile()
    {
        QFETCH(QString, path);
        QFETCH(bool, isDirectory);
        QFETCH(QString, kind);
        QCOMPARE(LargeFile::kindOf(path, isDirectory), kind);
    }

    void lastOpened_data()
    {
        QTest::addColumn<qint64>("secondsAgo"); // -1: never
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warns");
        QTest::addRow("never") << qint64(-1) << "never" << true;
        QTest::addRow("364 days ago") << qint64(364) * 86400 << "12 months ago" << false;
        QTest::addRow("exactly 365 days ago") << qint64(365) * 86400 << "1 year ago" << false;
        // At 364 days the text is in months and there is no warning. Exactly 365 days reads as a
        // year but still does not warn; one second more does.
        QTest::addRow("a second over 365 days") << qint64(365) * 86400 + 1 << "1 year ago" << true;
        QTest::addRow("366 days ago") << qint64(366) * 86400 << "1 year ago" << true;
        QTest::addRow("3 days ago") << qint64(3) * 86400 << "3 days ago" << false;
    }
    void lastOpened()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        QFETCH(bool, warns);
        // Uses a fixed instant, so the texts do not depend on the clock.
        const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        LargeFile f;
        // A file never opened keeps lastOpened empty.
        if (secondsAgo >= 0)
            f.lastOpened = now.addSecs(-secondsAgo);
        QCOMPARE(f.lastOpenedText(now), text);
        QCOMPARE(f.isLongUnopened(now), warns);
    }

    void sortTexts()
    {
        QCOMPARE(LargeFileSort::text(LargeFileSort::Size), "Size");
        QCOMPARE(LargeFileSort::text(LargeFileSort::Date), "Last opened");
        QCOMPARE(LargeFileSort::text(LargeFileSort::Name), "Name");
        // fromText matches the exact text only; a change of case or a trailing space gives no
        // order.
        QCOMPARE(LargeFileSort::fromText("Last opened"), LargeFileSort::Date);
        QVERIFY(!LargeFileSort::fromText("last opened"));
        QVERIFY(!LargeFileSort::fromText("Size "));
    }

    // The list in the walk's order; Last opened puts never-opened files first
    // and keeps equal dates in size order; Name ignores case and keeps names
    // equal but for case in size order.
    void orders_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("names");
        // The found order is A, never, a, b, c, later. By size that becomes b 60, A 50, then
        // never, a and c at 40 in found order, and later 10 last.
        QTest::addRow("size") << int(LargeFileSort::Size)
                              << QStringList{"b.iso", "A.iso", "never.iso", "a.iso", "c.iso", "later.iso"};
        // never.iso comes first, then the equal old dates in size order, then later.iso, which is
        // a day newer.
        QTest::addRow("last opened") << int(LargeFileSort::Date)
                                     << QStringList{"never.iso", "b.iso", "A.iso", "a.iso", "c.iso", "later.iso"};
        // A.iso and a.iso tie when case is ignored, so A.iso at 50 comes before a.iso at 40.
        QTest::addRow("name") << int(LargeFileSort::Name)
                              << QStringList{"A.iso", "a.iso", "b.iso", "c.iso", "later.iso", "never.iso"};
    }
    void orders()
    {
        QFETCH(int, order);
        QFETCH(QStringList, names);
        const QDateTime old = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
        const auto file = [&](const char* name, qint64 size, std::optional<QDateTime> opened) {
            LargeFile f;
            f.id = LargeFile::nextId();
            f.url = QStringLiteral("/h/") + QLatin1String(name);
            f.size = size;
            f.lastOpened = opened;
            return f;
        };
        LargeFileList list;
        list.merge({file("A.iso", 50, old), file("never.iso", 40, std::nullopt), file("a.iso", 40, old)});
        list.merge({file("b.iso", 60, old), file("c.iso", 40, old), file("later.iso", 10, old.addDays(1))});
        QStringList shown;
        // visible takes an order and an optional kind and returns ids; nullopt shows every kind.
        for (LargeFile::Id id : list.visible(LargeFileSort::Order(order), std::nullopt))
            shown << list.find(id)->name();
        QCOMPARE(shown, names);
    }

    // Removing files keeps the kinds, orders and totals of the files left.
    void listAfterRemovals()
    {
        const auto file = [](const char* name, qint64 size) {
            LargeFile f;
            f.id = LargeFile::nextId();
            f.url = QStringLiteral("/h/") + QLatin1String(name);
            f.size = size;
            return f;
        };
        LargeFileList list;
        const QList<LargeFile> files = {file("a.zip", 50), file("b.mkv", 40), file("c.iso", 30), file("d.mkv", 20),
                                        file("e.pdf", 10)};
        list.merge(files);
        // The kinds come back alphabetically.
        QCOMPARE(list.kinds(4), (QStringList{"Archive", "Disk image", "Document", "Video"}));
        // Removes a.zip and c.iso, so 2 is returned and only Document and Video kinds remain.
        QCOMPARE(list.removeIds({files[0].id, files[2].id}), 2);
        QCOMPARE(list.kindOf(files[1].id), "Video");
        QCOMPARE(list.kindOf(files[4].id), "Document");
        QCOMPARE(list.kinds(4), (QStringList{"Document", "Video"}));
        // Narrowed to Video, size order gives b.mkv at 40 and then d.mkv at 20.
        QCOMPARE(list.visible(LargeFileSort::Size, QStringLiteral("Video")),
                 (std::vector<LargeFile::Id>{files[1].id, files[3].id}));
        QCOMPARE(list.removePaths({"/h/d.mkv"}), 1);
        QCOMPARE(list.visible(LargeFileSort::Name, std::nullopt), (std::vector<LargeFile::Id>{files[1].id, files[4].id}));
        // b.mkv at 40 plus e.pdf at 10 leaves 50 bytes.
        QCOMPARE(list.totalBytes(), 50);
        QVERIFY(!list.find(files[0].id));
    }

    // However the files arrive (all at once, one at a time, in batches whose
    // sizes, dates and names clash with those listed, with files removed
    // between batches), every order, narrowed or not, is what sorting the
    // files left afresh gives.
    void ordersHoweverFilesArrive_data()
    {
        QTest::addColumn<QList<int>>("batches");
        QTest::addColumn<bool>("removeBetween");
        QTest::addRow("one batch") << QList<int>{60} << false;
        QTest::addRow("one file at a time") << QList<int>(60, 1) << false;
        QTest::addRow("batches of clashing keys") << QList<int>{9, 20, 1, 30} << false;
        QTest::addRow("removals between batches") << QList<int>{9, 20, 1, 30} << true;
    }
    void ordersHoweverFilesArrive()
    {
        QFETCH(QList<int>, batches);
        QFETCH(bool, removeBetween);
        LargeFileList list;
        QList<LargeFile> found; // every file listed, in the order found
        int next = 0;
        for (int count : batches) {
            // Makes `count` files numbered from `next`, with keys that clash with those already
            // listed.
            const QList<LargeFile> batch = clashingFiles(next, count);
            next += count;
            list.merge(batch);
            found += batch;
            for (LargeFileSort::Order order : LargeFileSort::all()) {
                // After each batch, every order, both whole and narrowed to Video, must equal
                // freshOrder over the files found so far.
                QCOMPARE(list.visible(order, std::nullopt), freshOrder(found, order));
                QCOMPARE(list.visible(order, QStringLiteral("Video")), freshOrder(found, order, QStringLiteral("Video")));
            }
            if (removeBetween) {
                QSet<LargeFile::Id> gone;
                // Removes every fourth file still listed (indices 0, 4, 8…) from both the list and
                // the expected set.
                for (qsizetype i = 0; i < found.size(); i += 4)
                    gone.insert(found[i].id);
                QCOMPARE(list.removeIds(gone), gone.size());
                found.removeIf([&gone](const LargeFile& f) { return gone.contains(f.id); });
            }
        }
        std::vector<LargeFile::Id> listed;
        for (const LargeFile& f : list.files())
            listed.push_back(f.id);
        // Once every batch is merged, files() must be in size order.
        QCOMPARE(listed, freshOrder(found, LargeFileSort::Size));
        QCOMPARE(list.size(), found.size());
    }
};

MORVANE_TEST_MAIN(LargeFileWalkTest)
#include "tst_largefilewalk.moc"
