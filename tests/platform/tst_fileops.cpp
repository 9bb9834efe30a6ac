/*
 * Checks that FileOps removes, renames and creates paths without following links and without
 * touching anything outside what was named. It also checks Mounts against a fixed mount table. The
 * removal tests build trees in a FixtureHome and then verify that files reached through links are
 * byte-for-byte unchanged. Some tests run once for each way of resolving paths, each under a
 * ResolutionScope. Others lower the descriptor limit or set HOME before calling FileOps.
 */
#include "TestMain.h"

#include "FixtureHome.h"
#include "FileOpsTestTools.h"

#include "core/ScannerEngine.h"
#include "platform/Beneath.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/Mounts.h"
#include "platform/Trash.h"

#include <QCryptographicHash>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Lists directory entries straight from readdir(), so the exact bytes of each name are seen
// without going through decode(). A folder that cannot be opened gives an empty list.
QList<QByteArray> rawNamesStartingWith(const QString& dir, char first)
{
    QList<QByteArray> out;
    if (DIR* d = ::opendir(FileFacts::encode(dir).constData())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] == first)
                out << QByteArray(e->d_name);
        ::closedir(d);
    }
    return out;
}

} // namespace

using namespace FileOpsTools;

// The removal tests delete trees inside the fixture and then read the files that must survive.
class FileOpsTest : public QObject {
    Q_OBJECT
private slots:
    // A link is removed as a link however the path ends, and a closing "."
    // is refused; its target keeps everything (a closing "/" would otherwise
    // name the target's contents).
    void removingALinkKeepsItsTarget_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("removed");
        QTest::addRow("as given") << "" << true;
        QTest::addRow("closing slash") << "/" << true;
        QTest::addRow("closing /. refused") << "/." << false;
    }
    // Every row checks that both files under "precious" still hold their contents, whether or not
    // the link was removed.
    void removingALinkKeepsItsTarget()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, removed);
        FixtureHome fx;
        fx.writeText("precious/a.txt", "a");
        fx.writeText("precious/sub/b.txt", "b");
        const QString link = fx.makeLink("cache/link", fx.path("precious"));
        // The returned value must match the row's expected result, and the link must exist
        // afterwards exactly when it was not removed.
        QCOMPARE(FileOps::removeForGood(link + suffix), removed);
        QCOMPARE(FileFacts::exists(link), !removed);
        QCOMPARE(readAll(fx.path("precious/a.txt")), QByteArray("a"));
        QCOMPARE(readAll(fx.path("precious/sub/b.txt")), QByteArray("b"));
    }

    // The tree holds a link to a folder, a link to a file and a broken link. Removing the tree
    // must unlink all three and leave "precious/a.txt" intact.
    void removingAFolderNeverFollowsLinksInside()
    {
        FixtureHome fx;
        fx.writeText("precious/a.txt", "a");
        fx.writeText("junk/x/y/z.bin", "z");
        fx.makeLink("junk/x/to-precious", fx.path("precious"));
        fx.makeLink("junk/to-file", fx.path("precious/a.txt"));
        fx.makeLink("junk/broken", fx.path("nothing"));
        // A folder without write permission for its owner is made writable first.
        QCOMPARE(::chmod(FileFacts::encode(fx.path("junk/x/y")).constData(), 0500), 0);
        // The folder "y" is mode 0500, so removing its contents needs write permission to be added
        // first.
        QVERIFY(FileOps::removeForGood(fx.path("junk")));
        QVERIFY(!FileFacts::exists(fx.path("junk")));
        QCOMPARE(readAll(fx.path("precious/a.txt")), QByteArray("a"));
    }

    // A link in the middle of a path refuses the removal, however the path is
    // resolved; what the link leads to keeps every byte. The home folder
    // itself may be reached through a link.
    void linkOnTheWayRefuses_data()
    {
        addResolutionColumn();
        QTest::addRow("openat2") << true;
        QTest::addRow("O_NOFOLLOW walk") << false;
    }
    // Runs once with openat2 resolution and once with the O_NOFOLLOW walk, chosen through
    // ResolutionScope.
    void linkOnTheWayRefuses()
    {
        QFETCH(bool, kernel);
        // The scope selects the resolution method for this row.
        const ResolutionScope resolution(kernel);
        FixtureHome fx;
        fx.writeText("Documents/I/t.pdf", "precious");
        fx.writeText("Documents/I/sub/u.txt", "also precious");
        const QByteArray before = treeDigest(fx.path("Documents"));
        fx.makeLink("Library/Caches/x", fx.path("Documents"));
        // "y" points through "x", so paths under "y" cross two links.
        fx.makeLink("Library/Caches/y", fx.path("Library/Caches/x/I")); // a link to a path through a link

        // Each path passes through at least one link before its last piece, including one with a
        // closing slash.
        for (const char* item : {"Library/Caches/x/I/t.pdf", "Library/Caches/x/I", "Library/Caches/x/I/sub/",
                                 "Library/Caches/y/sub/u.txt"}) {
            int error = 0;
            QVERIFY2(!FileOps::removeForGood(fx.path(item), &error), item);
            // Each refusal must report ELOOP through the error output.
            QCOMPARE(error, ELOOP);
        }
        QCOMPARE(treeDigest(fx.path("Documents")), before);

        // The home folder is then reached through a link, which is allowed because the check
        // starts below the home folder.
        const QString linkedHome = fx.makeLink("/home-link", fx.home());
        qputenv("HOME", QFile::encodeName(linkedHome));
        const QString junk = fx.writeText("Library/Caches/z/blob", "junk");
        // Removal through the linked home succeeds, and the digest check afterwards shows
        // "Documents" was still not touched.
        QVERIFY(FileOps::removeForGood(linkedHome + "/Library/Caches/z"));
        QVERIFY(!FileFacts::exists(QFileInfo(junk).absolutePath()));
        QCOMPARE(treeDigest(fx.path("Documents")), before);
    }

    // A tree deeper than the descriptors the process may hold is removed
    // whole: the walk holds a bounded number and opens parents again.
    void deepTreeWithFewDescriptors()
    {
        // Builds 3,000 nested folders, each holding a file "f", by walking down with openat()
        // while keeping only one folder descriptor open at a time.
        FixtureHome fx;
        const QString top = fx.makeDir("Library/Caches/deep");
        int fd = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(fd >= 0);
        constexpr int levels = 3000;
        // Each step makes "d" and "f" in the current folder, then opens "d" and closes its parent.
        for (int i = 0; i < levels; ++i) {
            QCOMPARE(::mkdirat(fd, "d", 0755), 0);
            const int file = ::openat(fd, "f", O_WRONLY | O_CREAT, 0644);
            QVERIFY(file >= 0);
            ::close(file);
            const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            QVERIFY(fd >= 0);
        }
        ::close(fd);

        rlimit saved {};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        rlimit lowered = saved;
        // 256 descriptors is far fewer than the 3,000 levels, so a removal that kept one
        // descriptor per level would run out.
        lowered.rlim_cur = 256;
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
        const bool removed = FileOps::removeForGood(top);
        ::setrlimit(RLIMIT_NOFILE, &saved);
        QVERIFY(removed);
        QVERIFY(!FileFacts::exists(top));
        QVERIFY(FileFacts::isDir(fx.path("Library/Caches")));
    }

    // Whether an entry holds a mount, read from a mount table: by the place
    // a mount point has on the entry's file system, whichever mount shows it.
    void holdsMountInTable_data()
    {
        // Each row gives the mount the folder lives on, the folder path as that mount shows it,
        // and the name of an entry inside the folder.
        QTest::addColumn<quint64>("mountId");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("holds"); // -1: the table cannot tell
        // Mount 3 sits at "/home/u/.cache/x/deep/tmp", below "/home/u/.cache/x", so the entry
        // holds a mount.
        QTest::addRow("a mount deep below") << quint64(1) << QByteArray("/home/u/.cache") << QByteArray("x") << 1;
        QTest::addRow("the entry a mount point") << quint64(1) << QByteArray("/home/u/.cache") << QByteArray("data") << 1;
        // "/home/u/.cache/x/deep" only begins with "de", so it is not below the entry "de".
        QTest::addRow("a name that only begins the same") << quint64(1) << QByteArray("/home/u/.cache/x")
                                                          << QByteArray("de") << 0;
        QTest::addRow("nothing below") << quint64(1) << QByteArray("/home/u") << QByteArray("docs") << 0;
        // "\040" in the table is the escaped space in "share space", so the escaped name must
        // match the plain one.
        QTest::addRow("an escaped space") << quint64(1) << QByteArray("/home/u") << QByteArray("share space") << 1;
        QTest::addRow("below the root folder") << quint64(1) << QByteArray("/") << QByteArray("mnt") << 1;
        // Mount 2 shows "/home/u/data" at "/home/u/.cache/data", so "sub" is "/home/u/data/sub" on
        // that file system. Mount 8 at "/home/u/data/sub/m" is below it.
        QTest::addRow("reached through a bind mount of it") << quint64(2) << QByteArray("/home/u/.cache/data")
                                                            << QByteArray("sub") << 1;
        // "/home/u/data/inner" is shown again through mount 2, and mount 7 sits inside it there,
        // at "/home/u/.cache/data/inner/x".
        QTest::addRow("shown elsewhere with a mount inside") << quint64(1) << QByteArray("/home/u/data")
                                                             << QByteArray("inner") << 1;
        // On mount 4's disk, "stuff" is "/stuff". Mount 9 at "/stuff/m" sits on mount 1's disk, so
        // it does not count.
        QTest::addRow("the same inner path on another disk") << quint64(4) << QByteArray("/mnt/disk")
                                                             << QByteArray("stuff") << 0;
        QTest::addRow("the folder's mount not in the table") << quint64(99) << QByteArray("/home/u")
                                                             << QByteArray("x") << -1;
        // "/home/u" is not under mount 4's mount point "/mnt/disk", so the folder cannot be placed
        // and the answer is unknown.
        QTest::addRow("a folder outside its mount") << quint64(4) << QByteArray("/home/u") << QByteArray("x") << -1;
        // "a-b" only begins with "a", but "a/z" is inside it, so the answer is yes.
        QTest::addRow("a mount beside whose name begins the same, and one inside")
            << quint64(1) << QByteArray("/home/u") << QByteArray("a") << 1;
        // Neither "c-d" nor "c.e/f" is below "c".
        QTest::addRow("only a mount beside whose name begins the same") << quint64(1) << QByteArray("/home/u")
                                                                         << QByteArray("c") << 0;
    }
    void holdsMountInTable()
    {
        QFETCH(quint64, mountId);
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, name);
        QFETCH(int, holds);
        // The lines follow the mountinfo layout: mount id, parent id, device, root within the file
        // system, mount point, then options.
        const QByteArray table = "1 0 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                 "2 1 8:1 /home/u/data /home/u/.cache/data rw - ext4 /dev/sda1 rw\n"
                                 "3 1 0:40 / /home/u/.cache/x/deep/tmp rw - tmpfs tmpfs rw\n"
                                 "4 1 8:2 / /mnt/disk rw - ext4 /dev/sdb1 rw\n"
                                 "5 4 8:2 /stuff /mnt/disk/other rw - ext4 /dev/sdb1 rw\n"
                                 "6 1 8:1 /srv/share /home/u/share\\040space rw - ext4 /dev/sda1 rw\n"
                                 "7 2 0:41 / /home/u/.cache/data/inner/x rw - tmpfs tmpfs rw\n"
                                 "8 1 0:42 / /home/u/data/sub/m rw - tmpfs tmpfs rw\n"
                                 "9 1 0:43 / /stuff/m rw - tmpfs tmpfs rw\n"
                                 "10 1 0:44 / /home/u/a-b rw - tmpfs tmpfs rw\n"
                                 "11 1 0:45 / /home/u/a/z rw - tmpfs tmpfs rw\n"
                                 "12 1 0:46 / /home/u/c-d rw - tmpfs tmpfs rw\n"
                                 "13 1 0:47 / /home/u/c.e/f rw - tmpfs tmpfs rw\n";
        const std::optional<bool> answer = Mounts::holdsMountIn(table, mountId, folder, name);
        // An empty answer is compared as -1, so one int column can cover yes, no and unknown.
        QCOMPARE(answer ? int(*answer) : -1, holds);
    }

    // Every row names something that cannot be removed, and removeForGood must report failure
    // without deleting anything.
    void removingNothingIsNoSuccess_data()
    {
        QTest::addColumn<QString>("path"); // "@" stands for the fixture home
        QTest::addRow("empty") << "";
        QTest::addRow("missing") << "@/missing";
        QTest::addRow("below a file") << "@/keep/a.txt/x";
        QTest::addRow("name too long") << "@/keep/" + QString(300, 'n');
        QTest::addRow("NUL after the file") << QString("@/keep/a.txt") + QChar(0);
        QTest::addRow("NUL after the folder") << QString("@/keep/") + QChar(0) + "/x";
        // A lone surrogate must not be encoded into the replacement character and so reach the
        // look-alike file made below.
        QTest::addRow("not UTF-8 look-alike") << "@/keep/" + QString(QChar(0xDCFF));
    }
    void removingNothingIsNoSuccess()
    {
        QFETCH(QString, path);
        FixtureHome fx;
        fx.writeText("keep/a.txt", "a");
        // This file's name is the valid UTF-8 for U+FFFD, the entry a careless encoding of the
        // lone surrogate would land on.
        fx.writeText(QString::fromUtf8("keep/\xef\xbf\xbd"), "lookalike");
        path.replace("@", fx.home());
        // Failure is expected, and both files must keep their contents.
        QVERIFY(!FileOps::removeForGood(path));
        QCOMPARE(readAll(fx.path("keep/a.txt")), QByteArray("a"));
        QCOMPARE(readAll(fx.path(QString::fromUtf8("keep/\xef\xbf\xbd"))), QByteArray("lookalike"));
    }

    // renameNoReplace must never overwrite an existing entry, not even a broken link.
    void renameNeverReplaces()
    {
        FixtureHome fx;
        const QString a = fx.writeText("a.txt", "a");
        const QString b = fx.writeText("b.txt", "b");
        QVERIFY(!FileOps::renameNoReplace(a, b));
        // Refusal leaves errno set to EEXIST.
        QCOMPARE(errno, EEXIST);
        QCOMPARE(readAll(b), QByteArray("b"));
        const QString link = fx.makeLink("broken", fx.path("nothing"));
        // A broken link still counts as an existing target, and it stays a link.
        QVERIFY(!FileOps::renameNoReplace(a, link));
        QVERIFY(FileFacts::isLink(link));
        QVERIFY(FileOps::renameNoReplace(a, fx.path("c.txt")));
        QCOMPARE(readAll(fx.path("c.txt")), QByteArray("a"));
        // After the successful rename the source is gone, so renaming it again fails.
        QVERIFY(!FileOps::renameNoReplace(a, fx.path("d.txt"))); // a is gone
        QVERIFY(!FileOps::renameNoReplace(QString(), QString()));
    }

    // makePath creates missing folders, accepts folders that already exist, and refuses files,
    // links, empty paths and paths containing NUL.
    void makePath()
    {
        FixtureHome fx;
        QVERIFY(FileOps::makePath(fx.path("a/b/c")));
        QVERIFY(FileFacts::isDir(fx.path("a/b/c")));
        QVERIFY(FileOps::makePath(fx.path("a/b/c/"))); // already there
        QVERIFY(FileOps::makePath("/"));

        // A parent whose name is not UTF-8 is reused, not made again under another name.
        const QString odd = fx.home() + "/" + FileFacts::decode(QByteArray("n\xff"));
        QVERIFY(FileOps::makePath(odd + "/child"));
        QVERIFY(FileFacts::isDir(odd + "/child"));
        // The raw listing shows exactly one entry starting with 'n', so the parent was reached
        // again through its original bytes.
        QCOMPARE(rawNamesStartingWith(fx.home(), 'n'), QList<QByteArray>{"n\xff"});

        fx.writeText("file", "x");
        QVERIFY(!FileOps::makePath(fx.path("file/sub")));
        QVERIFY(!FileOps::makePath(fx.path("file")));
        fx.writeText("target/x", "x");
        fx.makeLink("via-link", fx.path("target"));
        // A link to a folder is not accepted as the folder itself.
        QVERIFY(!FileOps::makePath(fx.path("via-link"))); // a link is no folder
        QVERIFY(!FileOps::makePath(QString()));
        QVERIFY(!FileOps::makePath(QString("/tmp/x") + QChar(0)));
    }
};

// Runs the tests with the project's own main() entry point.
MORVANE_TEST_MAIN(FileOpsTest)
#include "tst_fileops.moc"
