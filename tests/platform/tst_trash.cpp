/*
 * Tests the trash layer on a throwaway home set up by FixtureHome: moving items in, putting them
 * back, removing them for good, listing entries, and finding trashes on mounted volumes. Each item
 * lands in files/ with a matching .trashinfo record in info/. The helpers in the anonymous
 * namespace read names, contents and records with raw POSIX calls and the layer's own byte
 * encoding, so names that are not valid UTF-8 survive and the checks do not go through the code
 * under test. Volume checks install a mount table file through setMountTable and reset it with a
 * scope guard. Many tests end by checking that items and records still pair up.
 */
#include "TestMain.h"

#include "FixtureHome.h"

#include "core/ScannerEngine.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/Trash.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Raw names of a folder's entries, as the file system holds them.
QList<QByteArray> rawNames(const QString& dir)
{
    QList<QByteArray> out;
    // The path is turned into file-system bytes with the layer's encoding, so folders with
    // non-UTF-8 names can be opened. A folder that cannot be opened gives an empty list, the same
    // as an empty folder.
    DIR* d = ::opendir(FileFacts::encode(dir).constData());
    if (!d)
        return out;
    while (dirent* e = ::readdir(d)) {
        const QByteArray n(e->d_name);
        if (n != "." && n != "..")
            out << n;
    }
    ::closedir(d);
    // Sorted bytewise so comparisons do not depend on the order readdir returns.
    std::sort(out.begin(), out.end());
    return out;
}

// The names are decoded and keep the bytewise order of the raw names; for plain ASCII names that
// order matches the expected lists the tests write.
QStringList names(const QString& dir)
{
    QStringList out;
    for (const QByteArray& n : rawNames(dir))
        out << FileFacts::decode(n);
    return out;
}

// The file's content, read through the same encoding as the layer's calls.
QByteArray readAll(const QString& path)
{
    // O_CLOEXEC keeps the descriptor out of child processes. A file that cannot be opened and an
    // empty file both give an empty array.
    const int fd = ::open(FileFacts::encode(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray out;
    char buf[4096];
    ssize_t n;
    // Reads until end of file or an error; on an error it keeps what was read so far.
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, n);
    ::close(fd);
    return out;
}

// The Path= value of a .trashinfo record, decoded to raw bytes.
QByteArray recordedPath(const QString& infoFile)
{
    // mid(5) skips the five characters of "Path=". The value is percent-decoded to raw bytes, so
    // it compares with FileFacts::encode of a path. Only the first Path= line counts, and a record
    // with none gives an empty array.
    for (const QByteArray& line : readAll(infoFile).split('\n'))
        if (line.startsWith("Path="))
            return QByteArray::fromPercentEncoding(line.mid(5));
    return {};
}

QString infoOf(const QString& trashed)
{
    // The trash root is the grandparent of an item, so root/files/a.txt gives
    // root/info/a.txt.trashinfo. This holds only for items directly in files/.
    return QFileInfo(QFileInfo(trashed).absolutePath()).absolutePath() + "/info/" + QFileInfo(trashed).fileName()
           + ".trashinfo";
}

// Every item in files/ has its record and every record its item.
bool trashIsConsistent(const FixtureHome& fx)
{
    QStringList items = names(fx.trashFiles());
    QStringList records;
    // chopped drops the 10 characters of ".trashinfo". Every entry in info/ is treated as a
    // record, so any other file there makes the lists differ.
    for (const QString& r : names(fx.trashInfo()))
        records << r.chopped(int(qstrlen(".trashinfo")));
    records.sort();
    items.sort();
    // Both lists are sorted, so only the sets of names are compared.
    return items == records;
}

} // namespace

// Each slot with a _data partner runs once per row that partner adds.
class TrashTest : public QObject {
    Q_OBJECT
private slots:
    void roundTripStartingWithoutDataFolder_data();
    void roundTripStartingWithoutDataFolder();
    void clashingNamesGetNumbers();
    void putBackNeverReplaces();
    void putBackRecreatesMissingFolders();
    void linkIsMovedAsLink();
    void nameThatIsNotUtf8();
    void itemsThatAreNotMoved_data();
    void itemsThatAreNotMoved();
    void longNamesAreShortened_data();
    void longNamesAreShortened();
    void readOnlyFolderMovesAndComesBack();
    void linkedSubfolderIsNeverUsed_data();
    void linkedSubfolderIsNeverUsed();
    void trashFolderMayBeALink();
    void volumeTrashes_data();
    void volumeTrashes();
    void manyVolumesKeepTheirOrder();
    void networkVolumesAreNotSearched_data();
    void networkVolumesAreNotSearched();
    void liesInTrash_data();
    void liesInTrash();
    void orphanedRecordsAreRemoved();
};

// Two ways for the data folder to be absent: XDG_DATA_HOME set but its folder missing, and the
// variable unset with ~/.local gone. In both, the layer must report the fixture's files folder and
// create the trash on the first move.
void TrashTest::roundTripStartingWithoutDataFolder_data()
{
    QTest::addColumn<bool>("dataHomeSet");
    QTest::addRow("XDG_DATA_HOME set, folder missing") << true;
    QTest::addRow("XDG_DATA_HOME unset, ~/.local missing") << false;
}

void TrashTest::roundTripStartingWithoutDataFolder()
{
    QFETCH(bool, dataHomeSet);
    FixtureHome fx;
    // The working folder is moved into an empty temporary folder, so the end of the test can show
    // that nothing was created through a relative path.
    QTemporaryDir cwd(QDir::tempPath() + "/morvane-cwd-XXXXXX");
    const QString savedCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(cwd.path()));
    // Removing ~/.local takes the whole trash away, so before any move entries() and
    // modificationDate() give nullopt rather than empty values.
    QVERIFY(QDir(fx.home() + "/.local").removeRecursively());
    if (!dataHomeSet)
        qunsetenv("XDG_DATA_HOME");
    QCOMPARE(Trash::filesPath(), fx.trashFiles());
    QCOMPARE(Trash::entries(), std::nullopt);
    QCOMPARE(Trash::modificationDate(), std::nullopt);

    const QString file = fx.writeText("Documents/report 1.txt", "hello");
    const QString folder = fx.makeDir("Projects/app");
    fx.writeText("Projects/app/src/main.c", "int main;");
    // A link inside the folder pointing back at Documents shows later that moving and removing do
    // not follow links.
    fx.makeLink("Projects/app/outside", fx.home() + "/Documents");

    // Move both.
    const auto trashedFile = Trash::moveToTrash(file);
    QVERIFY(trashedFile);
    // With no clash the item keeps its name, spaces included.
    QCOMPARE(*trashedFile, fx.trashFiles() + "/report 1.txt");
    const auto trashedFolder = Trash::moveToTrash(folder);
    QVERIFY(trashedFolder);
    QCOMPARE(*trashedFolder, fx.trashFiles() + "/app");
    QVERIFY(!FileFacts::exists(file));
    QVERIFY(!FileFacts::exists(folder));
    QCOMPARE(readAll(*trashedFile), QByteArray("hello"));
    QVERIFY(FileFacts::isLink(*trashedFolder + "/outside"));
    QCOMPARE(names(fx.trashFiles()), QStringList({"app", "report 1.txt"}));
    QVERIFY(trashIsConsistent(fx));
    // value_or guards the size check; there are two entries, one per move.
    QCOMPARE(Trash::entries().value_or(QStringList()).size(), 2);
    QVERIFY(Trash::entries()->contains(*trashedFile));
    QVERIFY(Trash::modificationDate().has_value());

    // The record: original path percent-encoded, deletion date in local time.
    const QByteArray info = readAll(infoOf(*trashedFile));
    // The record starts with the group header and the Path key, and the space in the name is
    // stored as %20.
    QVERIFY2(info.startsWith("[Trash Info]\nPath="), info.constData());
    QVERIFY2(info.contains("Documents/report%201.txt\n"), info.constData());
    // Decoded, the recorded path is the exact bytes of the place the file was moved from.
    QCOMPARE(recordedPath(infoOf(*trashedFile)), FileFacts::encode(file));
    const QRegularExpression date(R"(\nDeletionDate=(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)\n)");
    const auto m = date.match(QString::fromUtf8(info));
    QVERIFY2(m.hasMatch(), info.constData());
    const QDateTime deleted = QDateTime::fromString(m.captured(1), Qt::ISODate);
    // The stamp has no zone and is read as local time. The two-minute window rejects a UTC stamp
    // wherever the local offset is two minutes or more.
    QVERIFY(qAbs(deleted.secsTo(QDateTime::currentDateTime())) < 120);

    // Put one back, remove the other for good.
    QVERIFY(Trash::putBack(*trashedFile, file));
    QCOMPARE(readAll(file), QByteArray("hello"));
    QVERIFY(!FileFacts::exists(*trashedFile));
    // Removing the folder for good deletes the link inside it, not the Documents folder it pointed
    // at.
    QVERIFY(Trash::removeForGood(*trashedFolder));
    QVERIFY(!FileFacts::exists(*trashedFolder));
    QVERIFY(FileFacts::isDir(fx.home() + "/Documents")); // the link inside was not followed

    // And the file once more, removed for good this time.
    const auto again = Trash::moveToTrash(file);
    QVERIFY(again);
    QCOMPARE(*again, fx.trashFiles() + "/report 1.txt");
    QVERIFY(Trash::removeForGood(*again));

    QCOMPARE(names(fx.trashFiles()), QStringList());
    QCOMPARE(names(fx.trashInfo()), QStringList()); // no stray record
    // The trash now exists but is empty, so entries() gives an empty list instead of nullopt.
    QCOMPARE(Trash::entries(), std::optional<QStringList>(QStringList()));
    QCOMPARE(names(cwd.path()), QStringList());     // nothing landed in the working folder
    // Moving app out emptied Projects, and only the file was put back, so Projects stays empty.
    QCOMPARE(names(fx.home() + "/Projects"), QStringList());
    QVERIFY(QDir::setCurrent(savedCwd));
}

void TrashTest::clashingNamesGetNumbers()
{
    FixtureHome fx;
    QStringList trashed;
    // Four names in each of three folders, moved in the order a, b, c: the first of each name
    // keeps it, and the next two get " 2" and " 3".
    for (const QString dir : {"a", "b", "c"}) {
        for (const QString name : {"photo.jpg", "README", ".hidden", "archive.tar.gz"}) {
            const QString p = fx.writeText(dir + "/" + name, dir.toUtf8());
            const auto t = Trash::moveToTrash(p);
            QVERIFY2(t, qPrintable(p));
            trashed << *t;
        }
    }
    // The number goes before the last extension only ("archive.tar 2.gz"). A name with no dot, or
    // only a leading dot, takes the number at the end.
    QCOMPARE(names(fx.trashFiles()),
             QStringList({".hidden", ".hidden 2", ".hidden 3", "README", "README 2", "README 3", "archive.tar 2.gz",
                          "archive.tar 3.gz", "archive.tar.gz", "photo 2.jpg", "photo 3.jpg", "photo.jpg"}));
    QVERIFY(trashIsConsistent(fx));

    // A name held by an item without a record, or by a record without an item, is skipped.
    fx.writeText(".local/share/Trash/files/x.txt", "stray");
    fx.writeText(".local/share/Trash/info/x 2.txt.trashinfo", "[Trash Info]\n");
    const auto t = Trash::moveToTrash(fx.writeText("d/x.txt", "d"));
    QCOMPARE(t, std::optional<QString>(fx.trashFiles() + "/x 3.txt"));
    QCOMPARE(readAll(fx.trashFiles() + "/x.txt"), QByteArray("stray"));

    // Every item goes back where it came from.
    for (const QString& item : trashed) {
        // Each record gives the path to restore. Each file's content was its folder's name, which
        // section(-2, -2) takes back out, e.g. "a" from .../a/photo.jpg.
        const QString original = QString::fromUtf8(recordedPath(infoOf(item)));
        QVERIFY(Trash::putBack(item, original));
        QCOMPARE(readAll(original), original.section('/', -2, -2).toUtf8());
    }
}

void TrashTest::putBackNeverReplaces()
{
    FixtureHome fx;
    const QString file = fx.writeText("Documents/a.txt", "old");
    const auto t = Trash::moveToTrash(file);
    QVERIFY(t);
    fx.writeText("Documents/a.txt", "new");
    // A new file now sits at the destination, so putBack refuses and leaves both contents and the
    // record as they were.
    QVERIFY(!Trash::putBack(*t, file));
    QCOMPARE(readAll(file), QByteArray("new"));
    QCOMPARE(readAll(*t), QByteArray("old"));
    QVERIFY(FileFacts::exists(infoOf(*t))); // still a proper trash item

    // A broken link occupies the place too.
    QVERIFY(QFile::remove(file));
    // A link to nothing still occupies the name, so the check must look at the entry itself rather
    // than follow it.
    fx.makeLink("Documents/a.txt", "/nonexistent/target");
    QVERIFY(!Trash::putBack(*t, file));
    QVERIFY(FileFacts::isLink(file));
    QVERIFY(QFile::remove(file));
    QVERIFY(Trash::putBack(*t, file));
    QCOMPARE(readAll(file), QByteArray("old"));
    // A successful putBack removes the record too.
    QVERIFY(!FileFacts::exists(infoOf(*t)));

    // Nothing to put back.
    QVERIFY(!Trash::putBack(fx.trashFiles() + "/missing", fx.path("Documents/missing")));
    QVERIFY(!FileFacts::exists(fx.path("Documents/missing")));
    QVERIFY(!Trash::putBack(QString(), QString()));
    QVERIFY(!Trash::putBack(*t, QString()));
}

void TrashTest::putBackRecreatesMissingFolders()
{
    FixtureHome fx;
    // The whole chain below deep, including a non-ASCII folder name, is removed after the move, so
    // putBack has to create every folder again.
    const QString file = fx.writeText("deep/é/b/c/item.bin", "x");
    const auto t = Trash::moveToTrash(file);
    QVERIFY(t);
    QVERIFY(QDir(fx.path("deep")).removeRecursively());
    QVERIFY(Trash::putBack(*t, file));
    QCOMPARE(readAll(file), QByteArray("x"));
    QVERIFY(FileFacts::isDir(fx.path("deep/é/b/c")));
    QVERIFY(trashIsConsistent(fx));
    QCOMPARE(names(fx.trashFiles()), QStringList());
}

void TrashTest::linkIsMovedAsLink()
{
    FixtureHome fx;
    fx.writeText("target/keep.txt", "keep");
    const QString link = fx.makeLink("links/to-target", fx.path("target"));

    // Given with a closing "/" the path still names the link, not its target.
    const auto t = Trash::moveToTrash(link + "/");
    QVERIFY(t);
    QVERIFY(FileFacts::isLink(*t));
    QVERIFY(!FileFacts::exists(link));
    QCOMPARE(readAll(fx.path("target/keep.txt")), QByteArray("keep"));
    QVERIFY(Trash::putBack(*t, link));
    QVERIFY(FileFacts::isLink(link));

    const auto again = Trash::moveToTrash(link);
    QVERIFY(again);
    // The same rule holds for removeForGood: the slash does not make it delete through the link,
    // and the record goes with the item.
    QVERIFY(Trash::removeForGood(*again + "/"));
    QVERIFY(!FileFacts::exists(*again));
    QCOMPARE(readAll(fx.path("target/keep.txt")), QByteArray("keep"));
    QCOMPARE(names(fx.trashInfo()), QStringList());

    // A broken link is an item like any other.
    const QString broken = fx.makeLink("links/broken", "/nonexistent");
    const auto b = Trash::moveToTrash(broken);
    QVERIFY(b);
    QVERIFY(FileFacts::isLink(*b));
    QVERIFY(Trash::removeForGood(*b));
    QVERIFY(trashIsConsistent(fx));
}

void TrashTest::nameThatIsNotUtf8()
{
    FixtureHome fx;
    const QByteArray dir = FileFacts::encode(fx.makeDir("Downloads"));
    // A name whose bytes are not valid UTF-8 is made with raw POSIX calls; O_EXCL fails the test
    // if an entry of that name already exists.
    const QByteArray rawName("caf\xe9 \xff\xfe.txt");
    const QByteArray rawPath = dir + "/" + rawName;
    const int fd = ::open(rawPath.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "latin", 5), ssize_t(5));
    ::close(fd);
    // A file whose name is the U+FFFD text the bytes would otherwise turn into.
    fx.writeText(QString::fromUtf8("Downloads/caf\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd.txt"), "other");

    // The name as a listing gives it reaches the same file.
    const QString path = FileFacts::decode(dir) + "/" + FileFacts::decode(rawName);
    QCOMPARE(FileFacts::encode(path), rawPath);
    QVERIFY(FileFacts::exists(path));

    const auto t = Trash::moveToTrash(path);
    QVERIFY(t);
    // Item and record names in the trash keep the raw bytes, and the record's Path decodes to the
    // raw path.
    QCOMPARE(rawNames(fx.trashFiles()), QList<QByteArray>{rawName});
    QCOMPARE(rawNames(fx.trashInfo()), QList<QByteArray>{rawName + ".trashinfo"});
    QCOMPARE(recordedPath(infoOf(*t)), rawPath);
    QVERIFY(Trash::entries()->contains(*t));
    QCOMPARE(readAll(fx.path(QString::fromUtf8("Downloads/caf\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd.txt"))),
             QByteArray("other")); // the look-alike stayed

    // Putting back recreates the raw name, not the look-alike.
    QVERIFY(Trash::putBack(*t, path));
    QVERIFY(rawNames(QString::fromUtf8(dir)).contains(rawName));
    QCOMPARE(rawNames(fx.trashInfo()), QList<QByteArray>());

    const auto again = Trash::moveToTrash(path);
    QVERIFY(again);
    QVERIFY(Trash::removeForGood(*again));
    QCOMPARE(rawNames(fx.trashFiles()), QList<QByteArray>());
    QCOMPARE(rawNames(fx.trashInfo()), QList<QByteArray>());
    // After the second move and removal, only one entry remains in Downloads.
    QCOMPARE(rawNames(QString::fromUtf8(dir)).size(), 1); // only the look-alike is left
}

void TrashTest::itemsThatAreNotMoved_data()
{
    QTest::addColumn<QString>("path"); // "@" stands for the fixture home
    QTest::addRow("empty") << "";
    QTest::addRow("relative") << "Documents/a.txt";
    QTest::addRow("missing") << "@/Documents/missing.txt";
    QTest::addRow("missing folder") << "@/Nowhere/a.txt";
    QTest::addRow("root") << "/";
    QTest::addRow("the trash") << "@/.local/share/Trash";
    QTest::addRow("the trash's files folder") << "@/.local/share/Trash/files";
    QTest::addRow("an item in the trash") << "@/.local/share/Trash/files/in.txt";
    // A ".." part is refused, even though it lexically names Documents/a.txt, which exists.
    QTest::addRow("a parent reference") << "@/Documents/sub/../a.txt";
    // A NUL would cut the path short at the system call, so it must be refused rather than reach
    // Documents/a.txt or Documents/.
    QTest::addRow("NUL inside") << QString("@/Documents/a.txt") + QChar(0) + "x";
    QTest::addRow("NUL after the folder") << QString("@/Documents/") + QChar(0);
    // 5000 characters are far beyond the 255-byte name limit used in longNamesAreShortened.
    QTest::addRow("very long") << "@/Documents/" + QString(5000, 'n');
    // A lone high surrogate has no UTF-8 form.
    QTest::addRow("lone surrogates") << "@/Documents/" + QString(QChar(0xD800));
}

void TrashTest::itemsThatAreNotMoved()
{
    QFETCH(QString, path);
    FixtureHome fx;
    fx.writeText("Documents/a.txt", "a");
    fx.writeText(".local/share/Trash/files/in.txt", "in");
    fx.writeText(".local/share/Trash/info/in.txt.trashinfo", "[Trash Info]\nPath=/x\n");
    // QString::replace changes every "@", and no row has one anywhere but at the start.
    path.replace("@", fx.home());
    // Each refusal must leave the fixture unchanged: the file, the Documents listing, and the
    // planted trash item and record.
    QCOMPARE(Trash::moveToTrash(path), std::nullopt);
    QCOMPARE(readAll(fx.path("Documents/a.txt")), QByteArray("a"));
    QCOMPARE(names(fx.path("Documents")), QStringList{"a.txt"});
    QCOMPARE(names(fx.trashFiles()), QStringList{"in.txt"});
    QCOMPARE(names(fx.trashInfo()), QStringList{"in.txt.trashinfo"});
    // removeForGood must also fail: on each path with "-missing" added, so nothing exists there,
    // and on the empty path as given.
    QVERIFY(!Trash::removeForGood(path.isEmpty() ? path : path + "-missing"));
}

void TrashTest::longNamesAreShortened_data()
{
    QTest::addColumn<QStringList>("given"); // moved in this order, each from its own folder
    QTest::addColumn<QStringList>("trashed");
    // 242 'a' plus ".txt" is 246 bytes. A trashed name is cut to at most 245 bytes, so the record
    // name with its 10-byte ".trashinfo" still fits in 255: here 241 'a' plus ".txt".
    const QString a246 = QString(242, 'a');
    QTest::addRow("246 bytes with an extension") << QStringList{a246 + ".txt"} << QStringList{QString(241, 'a') + ".txt"};
    // Without an extension the end is cut: 250 bytes become 245.
    QTest::addRow("250 bytes without one") << QStringList{QString(250, 'b')} << QStringList{QString(245, 'b')};
    // Both names cut to the same 245-byte name. The second then needs " 2", which costs two more
    // bytes, so two more letters go: 239 + 2 + 4 = 245.
    QTest::addRow("two names alike in their first 241 bytes")
        << QStringList{QString(241, 'c') + "1.txt", QString(241, 'c') + "2.txt"}
        << QStringList{QString(241, 'c') + ".txt", QString(239, 'c') + " 2.txt"};
    // 125 two-byte letters: the cut never splits one.
    QTest::addRow("not cut inside a letter") << QStringList{QString(125, QChar(0xE9)) + ".txt"}
                                             << QStringList{QString(120, QChar(0xE9)) + ".txt"};
    // For the two-byte letters above, 125×2+4 is 254 bytes and 121 letters would make 246, so 120
    // stay (244 bytes). Here the extension with its dot is 249 bytes, too long to keep whole, so
    // it is cut as well: "x." plus 243 'e' is 245 bytes.
    QTest::addRow("an extension too long to keep") << QStringList{"x." + QString(248, 'e')}
                                                   << QStringList{"x." + QString(243, 'e')};
    // A name well under the limit is kept as is.
    QTest::addRow("a short name stays") << QStringList{"short.txt"} << QStringList{"short.txt"};
}

void TrashTest::longNamesAreShortened()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, trashed);
    FixtureHome fx;
    QStringList originals;
    for (int i = 0; i < given.size(); ++i) {
        // Each name gets its own numbered folder, so equal names do not collide where they start.
        // The content is the name's own bytes, so each put-back can be matched to its row.
        const QString p = fx.writeText(QStringLiteral("Documents/%1/").arg(i) + given.at(i), given.at(i).toUtf8());
        QVERIFY2(FileFacts::exists(p), "the fixture cannot hold the name");
        const auto t = Trash::moveToTrash(p);
        QVERIFY(t);
        QCOMPARE(QFileInfo(*t).fileName(), trashed.at(i));
        // This leaves room for the record's 10-byte ".trashinfo" suffix within the 255-byte name
        // limit.
        QVERIFY(FileFacts::encode(trashed.at(i)).size() + 10 <= 255);
        // The record keeps the full path, not the shortened name.
        QCOMPARE(recordedPath(infoOf(*t)), FileFacts::encode(p)); // the full original path
        QVERIFY(!FileFacts::exists(p));
        originals << p;
    }
    QVERIFY(trashIsConsistent(fx));
    for (int i = 0; i < given.size(); ++i) {
        // Items are put back under their shortened names, each to its full path.
        QVERIFY(Trash::putBack(fx.trashFiles() + "/" + trashed.at(i), originals.at(i)));
        QCOMPARE(readAll(originals.at(i)), given.at(i).toUtf8());
    }
    QCOMPARE(names(fx.trashFiles()), QStringList());
    QCOMPARE(names(fx.trashInfo()), QStringList());
}

// A folder its owner may not write (a module cache of mode 0555) cannot be
// renamed to another parent without that right: it is given it for the move
// and keeps its mode in the Trash and when it comes back.
void TrashTest::readOnlyFolderMovesAndComesBack()
{
    FixtureHome fx;
    fx.writeText("go/pkg/mod/cache/module@v1/go.mod", "module x");
    const QString folder = fx.path("go/pkg/mod/cache/module@v1");
    // Mode 0555 makes the folder readable and listable but not writable by its owner.
    QCOMPARE(::chmod(FileFacts::encode(folder).constData(), 0555), 0);
    // lstat with the 07777 mask gives the permission bits of the entry itself, or -1 if it cannot
    // be read.
    const auto modeOf = [](const QString& p) {
        struct stat st {};
        return ::lstat(FileFacts::encode(p).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };

    const auto t = Trash::moveToTrash(folder);
    QVERIFY(t);
    // The move must not leave the write permission it needed on the folder, either in the trash or
    // after the put-back.
    QCOMPARE(modeOf(*t), 0555);
    QCOMPARE(readAll(*t + "/go.mod"), QByteArray("module x"));
    QVERIFY(Trash::putBack(*t, folder));
    QCOMPARE(modeOf(folder), 0555);
    QCOMPARE(readAll(folder + "/go.mod"), QByteArray("module x"));
    QVERIFY(trashIsConsistent(fx));
    QCOMPARE(names(fx.trashFiles()), QStringList());

    // And removed for good from the Trash.
    const auto again = Trash::moveToTrash(folder);
    QVERIFY(again);
    QVERIFY(Trash::removeForGood(*again));
    QCOMPARE(names(fx.trashFiles()), QStringList());
    QCOMPARE(names(fx.trashInfo()), QStringList());
}

void TrashTest::linkedSubfolderIsNeverUsed_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addRow("files/ a link") << "files";
    QTest::addRow("info/ a link") << "info";
}

// A Trash whose files/ or info/ is a link to another folder is neither moved
// into nor emptied, and the folder it leads to keeps everything.
void TrashTest::linkedSubfolderIsNeverUsed()
{
    QFETCH(QString, sub);
    FixtureHome fx;
    const QString target = fx.makeDir("Documents");
    // Documents holds entries shaped like trash content, including a record with a Path, so any
    // use of the linked folder as a trash would touch them.
    fx.writeText("Documents/report.txt", "mine");
    fx.writeText("Documents/report.txt.trashinfo", "[Trash Info]\nPath=/nowhere\n");
    fx.writeText("Documents/folder/inner.txt", "mine too");
    const QString linkPath = (sub == "files" ? fx.trashFiles() : fx.trashInfo());
    // The real subfolder is deleted and replaced by a link to Documents; mid strips the home and
    // its slash to give the relative path passed to makeLink.
    QVERIFY(FileOps::removeForGood(linkPath));
    fx.makeLink(linkPath.mid(fx.home().size() + 1), target);
    const QStringList before = names(target);

    const QString item = fx.writeText("Library/Caches/a.bin", "a");
    int error = 0;
    QCOMPARE(Trash::moveToTrash(item, &error), std::nullopt);
    QCOMPARE(readAll(item), QByteArray("a"));
    // entries() is nullopt when files/ itself is the link; with info/ linked, this check is
    // skipped.
    if (sub == "files")
        QCOMPARE(Trash::entries(), std::nullopt);
    QVERIFY(!Trash::removeForGood(fx.trashFiles() + "/report.txt"));
    QVERIFY(!Trash::removeForGood(fx.trashFiles() + "/folder"));
    QVERIFY(!Trash::putBack(fx.trashFiles() + "/report.txt", fx.path("Downloads/report.txt")));
    // Emptying through the scanner and the orphan sweep must also leave Documents alone. With
    // info/ linked, report.txt.trashinfo there would otherwise look like an orphaned record.
    ScannerEngine().emptyTrash();
    Trash::removeOrphanedRecords();
    QCOMPARE(names(target), before);
    QCOMPARE(readAll(fx.path("Documents/report.txt")), QByteArray("mine"));
    QCOMPARE(readAll(fx.path("Documents/folder/inner.txt")), QByteArray("mine too"));
}

// The Trash's own folder may be a link (moved to another disk): moving into
// it, listing, putting back and removing for good work through it.
void TrashTest::trashFolderMayBeALink()
{
    FixtureHome fx;
    const QString elsewhere = fx.makeDir("/otherdisk/Trash");
    // The real trash folder is deleted and replaced by a link to a folder outside the home.
    QVERIFY(FileOps::removeForGood(Trash::homeTrashPath()));
    fx.makeLink(".local/share/Trash", elsewhere);

    const QString a = fx.writeText("Library/Caches/a.bin", "a");
    const QString b = fx.writeText("Library/Caches/sub/b.bin", "b");
    const auto ta = Trash::moveToTrash(a);
    // The second move takes the whole sub folder, not the file inside it.
    const auto tb = Trash::moveToTrash(QFileInfo(b).absolutePath());
    QVERIFY(ta && tb);
    // Items land in the folder the link leads to, and they are listed through the link.
    QCOMPARE(names(elsewhere + "/files"), (QStringList{"a.bin", "sub"}));
    QCOMPARE(Trash::entries()->size(), 2);
    QVERIFY(Trash::putBack(*ta, a));
    QCOMPARE(readAll(a), QByteArray("a"));
    QVERIFY(Trash::removeForGood(*tb));
    QCOMPARE(names(elsewhere + "/files"), QStringList());
    QCOMPARE(names(elsewhere + "/info"), QStringList());
}

void TrashTest::volumeTrashes_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("found"); // below the volume's top folder
    const QString uid = QString::number(::getuid());
    // Setup words: "user" makes .Trash-$uid, and "admin" makes a shared .Trash holding $uid. The
    // other words alter those (a link, no sticky bit, a foreign owner), and each of those variants
    // finds nothing.
    QTest::addRow(".Trash-$uid") << "user" << QStringList{".Trash-" + uid};
    QTest::addRow("sticky .Trash with $uid") << "admin" << QStringList{".Trash/" + uid};
    // When both exist, the shared .Trash/$uid comes first.
    QTest::addRow("both") << "admin user" << QStringList{".Trash/" + uid, ".Trash-" + uid};
    QTest::addRow(".Trash without the sticky bit") << "admin not-sticky" << QStringList();
    QTest::addRow(".Trash a link to a sticky folder") << "admin-link" << QStringList();
    QTest::addRow(".Trash/$uid a link") << "admin uid-link" << QStringList();
    QTest::addRow(".Trash-$uid a link") << "user-link" << QStringList();
    QTest::addRow(".Trash-$uid with files/ a link") << "user files-link" << QStringList();
    QTest::addRow(".Trash-$uid of another user") << "user foreign" << QStringList();
    QTest::addRow("no trash") << "" << QStringList();
}

// The trashes of the mounted volumes: each one the trash rules allow, from
// the mount table, after the home trash.
void TrashTest::volumeTrashes()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, found);
    FixtureHome fx;
    // Skipped before anything is made, since chown to another owner needs root.
    if (setup.contains("foreign") && ::geteuid() != 0)
        QSKIP("giving a folder to another user needs root");
    const QString uid = QString::number(::getuid());
    const QString top = fx.makeDir("/media/usb stick");
    const QString elsewhere = fx.makeDir("/elsewhere/sticky");
    ::chmod(FileFacts::encode(elsewhere).constData(), 01777);
    // Builds files/ and info/ below root; makeDir is given the path relative to the fixture root,
    // hence the mid.
    const auto makeTrash = [&](const QString& root) {
        fx.makeDir(root.mid(fx.root().size()) + "/files");
        fx.makeDir(root.mid(fx.root().size()) + "/info");
    };
    const QStringList parts = setup.split(' ', Qt::SkipEmptyParts);
    if (parts.contains("admin")) {
        fx.makeDir("/media/usb stick/.Trash");
        ::chmod(FileFacts::encode(top + "/.Trash").constData(), parts.contains("not-sticky") ? 0777 : 01777);
        if (parts.contains("uid-link"))
            fx.makeLink("/media/usb stick/.Trash/" + uid, elsewhere);
        else
            makeTrash(top + "/.Trash/" + uid);
    }
    if (parts.contains("admin-link")) {
        makeTrash(elsewhere + "/" + uid);
        fx.makeLink("/media/usb stick/.Trash", elsewhere);
    }
    if (parts.contains("user")) {
        makeTrash(top + "/.Trash-" + uid);
        if (parts.contains("files-link")) {
            QVERIFY(FileOps::removeForGood(top + "/.Trash-" + uid + "/files"));
            fx.makeLink("/media/usb stick/.Trash-" + uid + "/files", elsewhere);
        }
        if (parts.contains("foreign"))
            QCOMPARE(::chown(FileFacts::encode(top + "/.Trash-" + uid).constData(), 65534, 65534), 0);
    }
    if (parts.contains("user-link")) {
        makeTrash(elsewhere + "/mine");
        fx.makeLink("/media/usb stick/.Trash-" + uid, elsewhere + "/mine");
    }
    // The top folder's name holds a space, escaped in the table as the kernel does.
    const QString table = fx.writeText("/mountinfo",
                                       "22 1 0:21 / /proc rw - proc proc rw\n"
                                       "40 1 8:1 / " + QFile::encodeName(top).replace(" ", "\\040")
                                           + " rw,relatime shared:1 - ext4 /dev/sdb1 rw\n");
    // The layer reads this file as the mount table; the guard resets it even when the comparison
    // fails.
    Trash::setMountTable(table);
    const auto restore = qScopeGuard([] { Trash::setMountTable({}); });

    // The home trash always leads, followed by the volume trashes in the order they are found.
    QStringList expected{Trash::homeTrashPath()};
    for (const QString& f : found)
        expected << top + "/" + f;
    QCOMPARE(Trash::trashRoots(), expected);
}

// A machine with many mounts (container hosts, snaps): every volume is looked
// at, the trashes come in table order, each volume once; the first and the
// last volume and those where one thread's share of the looks would end or
// begin too.
void TrashTest::manyVolumesKeepTheirOrder()
{
    FixtureHome fx;
    const QString uid = QString::number(::getuid());
    QByteArray table = "22 1 0:21 / /proc rw - proc proc rw\n";
    QStringList expected{Trash::homeTrashPath()};
    // 700 volumes; each one whose index is 5 mod 97 (5, 102, 199 ... 684) or is listed in edges
    // gets a trash.
    constexpr int kVolumes = 700;
    const QList<int> edges{0, 3, 4, 255, 256, 511, 512, kVolumes - 1};
    for (int i = 0; i < kVolumes; ++i) {
        const QString top = fx.makeDir(QStringLiteral("/vol/v%1").arg(i));
        // Each volume is its own mount with a distinct device, 0:(100+i).
        table += QByteArray::number(100 + i) + " 1 0:" + QByteArray::number(100 + i) + " / "
                 + QFile::encodeName(top) + " rw - tmpfs tmpfs rw\n";
        if (i % 97 == 5 || edges.contains(i)) {
            fx.makeDir(QStringLiteral("/vol/v%1/.Trash-%2/files").arg(i).arg(uid));
            fx.makeDir(QStringLiteral("/vol/v%1/.Trash-%2/info").arg(i).arg(uid));
            // Trash volumes appear a second time with a new mount id but the same device and top
            // folder, and expected lists each of them once.
            expected << top + "/.Trash-" + uid;
            // The same volume shown twice counts once.
            table += QByteArray::number(2000 + i) + " 1 0:" + QByteArray::number(100 + i) + " / "
                     + QFile::encodeName(top) + " rw - tmpfs tmpfs rw\n";
        }
    }
    Trash::setMountTable(fx.writeText("/mountinfo", table));
    const auto restore = qScopeGuard([] { Trash::setMountTable({}); });
    QCOMPARE(Trash::trashRoots(), expected);
}

void TrashTest::networkVolumesAreNotSearched_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("searched");
    // Network file systems, and FUSE types that work over the network, are never searched.
    for (const char* type : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "fuse.rclone", "davfs",
                             "fuse.davfs2", "9p", "afs", "ceph", "glusterfs", "fuse.glusterfs", "lustre", "fuse.s3fs",
                             "fuse.gcsfuse"})
        QTest::addRow("%s", type) << QByteArray(type) << false;
    // Local types are searched, including fuseblk and a FUSE type that is not in the network list.
    for (const char* type : {"ext4", "btrfs", "xfs", "vfat", "exfat", "tmpfs", "fuseblk", "fuse.stub"})
        QTest::addRow("%s", type) << QByteArray(type) << true;
}

// A network volume (or a FUSE one over the network) may wait on a server
// that is gone: its trash is never looked for. Local volumes are searched.
void TrashTest::networkVolumesAreNotSearched()
{
    QFETCH(QByteArray, type);
    QFETCH(bool, searched);
    FixtureHome fx;
    const QString uid = QString::number(::getuid());
    const QString top = fx.makeDir("/media/volume");
    fx.makeDir("/media/volume/.Trash-" + uid + "/files");
    fx.makeDir("/media/volume/.Trash-" + uid + "/info");
    // A one-line table holds the type under test and a server-style source.
    Trash::setMountTable(fx.writeText("/mountinfo", "40 1 0:50 / " + QFile::encodeName(top) + " rw - " + type
                                                         + " server:/export rw\n"));
    const auto restore = qScopeGuard([] { Trash::setMountTable({}); });
    QStringList expected{Trash::homeTrashPath()};
    if (searched)
        expected << top + "/.Trash-" + uid;
    QCOMPARE(Trash::trashRoots(), expected);
}

void TrashTest::liesInTrash_data()
{
    // Where the path really lies decides; volumes' trashes (at the top of a
    // mount) are tried in the mount tests.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<bool>("onVolume"); // in the user's trash on a volume
    const QString uid = QString::number(::getuid());
    // Only something below files/ counts; the files folder itself and records in info/ do not.
    QTest::addRow("home trash item") << "@/.local/share/Trash/files/a" << true << false;
    QTest::addRow("deep in home trash") << "@/.local/share/Trash/files/a/b/c" << true << false;
    // Reached through a link, the path still counts, since the real location decides.
    QTest::addRow("home trash item through a link to the trash") << "@/trash-link/files/a" << true << false;
    QTest::addRow("home trash files folder itself") << "@/.local/share/Trash/files" << false << false;
    QTest::addRow("home trash record") << "@/.local/share/Trash/info/a.trashinfo" << false << false;
    // Folders named like volume trashes but not at a mount's top are not trashes.
    QTest::addRow("cache folder named like a volume's trash") << "@/.cache/app/.Trash-" + uid + "/files/a" << false << false;
    QTest::addRow("cache folder named like an admin trash") << "@/.cache/app/.Trash/" + uid + "/files/a" << false << false;
    QTest::addRow("mac-style trash") << "@/.Trash/old.zip" << false << false;
    QTest::addRow("ordinary file") << "@/Documents/Trash/files/a" << false << false;
    // A sibling whose name merely starts with "files" must not match by prefix.
    QTest::addRow("name beside the trash") << "@/.local/share/Trash/filesx/a" << false << false;
    QTest::addRow("empty") << "" << false << false;
}

void TrashTest::liesInTrash()
{
    QFETCH(QString, path);
    QFETCH(bool, inside);
    QFETCH(bool, onVolume);
    FixtureHome fx;
    // The link and the cache folders are created, so those rows name real paths.
    fx.makeLink("trash-link", fx.path(".local/share/Trash"));
    fx.makeDir(".cache/app/.Trash-" + QString::number(::getuid()) + "/files/a");
    fx.makeDir(".cache/app/.Trash/" + QString::number(::getuid()) + "/files/a");
    path.replace("@", fx.home());
    QCOMPARE(Trash::liesInTrash(path), inside);
    QCOMPARE(Trash::liesInVolumeTrash(path), onVolume);
}

void TrashTest::orphanedRecordsAreRemoved()
{
    FixtureHome fx;
    const auto kept = Trash::moveToTrash(fx.writeText("a.txt", "a"));
    QVERIFY(kept);
    // Plants a record with no item, and a file in info/ without the .trashinfo suffix.
    fx.writeText(".local/share/Trash/info/gone.txt.trashinfo", "[Trash Info]\nPath=/gone.txt\n");
    fx.writeText(".local/share/Trash/info/notes.txt", "not a record");
    Trash::removeOrphanedRecords();
    // Only the orphaned record goes; the kept item's record and the non-record file stay.
    QCOMPARE(names(fx.trashInfo()), QStringList({"a.txt.trashinfo", "notes.txt"}));
}

MORVANE_TEST_MAIN(TrashTest)
#include "tst_trash.moc"
