#include "TestMain.h"

#include "FixtureHome.h"
#include "RemovalTestTools.h"

#include "core/ScannerEngine.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/Texts.h"
#include "platform/Trash.h"

#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace RemovalTest;

// What removal needs of the Trash layer beyond its basics: clashing names,
// records only for real Trash entries, a trash folder that disappears between
// moves, and the orphan sweep. (Another file system's trash: core/mountedvolumes.)
class RemovalTrashTest : public QObject {
    Q_OBJECT

private slots:
    // Items of one name get numbered names; each record names its own origin,
    // and each comes back to its own place. An item without a record that
    // holds a name is left alone.
    void clashingNames()
    {
        FixtureHome fx;
        fx.writeText(".local/share/Trash/files/cache.db", "stray");
        const QStringList origins = {
            fx.writeText("Library/Caches/one/cache.db", "1"), fx.writeText("Library/Caches/two/cache.db", "2"),
            fx.writeText("Library/Caches/one/data", "3"),     fx.writeText("Library/Caches/two/data", "4"),
            fx.writeText("Library/Caches/one/.config", "5"),  fx.writeText("Library/Caches/two/.config", "6"),
        };
        QStringList trashed;
        for (const QString& o : origins) {
            const auto t = Trash::moveToTrash(o);
            QVERIFY2(t, qPrintable(o));
            trashed << QFileInfo(*t).fileName();
            QCOMPARE(recordedPath(*t), o);
        }
        QCOMPARE(trashed, (QStringList{"cache 2.db", "cache 3.db", "data", "data 2", ".config", ".config 2"}));
        QCOMPARE(contentOf(fx.trashFiles() + "/cache.db"), QByteArray("stray"));

        ScannerEngine engine;
        for (int i = 0; i < origins.size(); ++i)
            QVERIFY(engine.restore(fx.trashFiles() + "/" + trashed.at(i), origins.at(i)));
        for (int i = 0; i < origins.size(); ++i)
            QCOMPARE(contentOf(origins.at(i)), QByteArray::number(i + 1));
        QCOMPARE(namesIn(fx.trashFiles()), QStringList{"cache.db"});
        QCOMPARE(namesIn(fx.trashInfo()), QStringList());
    }

    // Only a direct entry of a trash's files folder has a record; removing or
    // putting back anything else leaves files that merely look like records.
    void recordsOnlyForTrashEntries()
    {
        FixtureHome fx;
        const QString folder = fx.writeFile("Library/Caches/x/folder/inner.bin", 10);
        const auto t = Trash::moveToTrash(QFileInfo(folder).absolutePath());
        QVERIFY(t);
        QVERIFY(Trash::removeForGood(*t + "/inner.bin"));
        QVERIFY(present(recordPath(*t))); // the folder's record stays with the folder

        const QString lookAlike = fx.writeText("Library/Caches/files/a.bin", "a");
        const QString record = fx.writeText("Library/Caches/info/a.bin.trashinfo", "mine");
        QVERIFY(Trash::removeForGood(lookAlike));
        QCOMPARE(contentOf(record), QByteArray("mine"));

        const QString other = fx.writeText("Library/Caches/files/b.bin", "b");
        const QString otherRecord = fx.writeText("Library/Caches/info/b.bin.trashinfo", "mine too");
        QVERIFY(Trash::putBack(other, fx.path("Library/Caches/b.bin")));
        QCOMPARE(contentOf(otherRecord), QByteArray("mine too"));
    }

    // The trash folder removed between two moves (or made anew elsewhere) is
    // made again; nothing stays cached past it.
    void trashFolderGoneBetweenMoves()
    {
        FixtureHome fx;
        QVERIFY(Trash::moveToTrash(fx.writeFile("Library/Caches/a.bin", 10)));
        QVERIFY(FileOps::removeForGood(Trash::homeTrashPath()));
        const auto second = Trash::moveToTrash(fx.writeFile("Library/Caches/b.bin", 10));
        QVERIFY(second);
        QCOMPARE(*second, fx.trashFiles() + "/b.bin");
        QCOMPARE(recordedPath(*second), fx.path("Library/Caches/b.bin"));
        QVERIFY(FileOps::removeForGood(fx.trashInfo()));
        QVERIFY(Trash::moveToTrash(fx.writeFile("Library/Caches/c.bin", 10)));
        QCOMPARE(namesIn(fx.trashInfo()), QStringList{"c.bin.trashinfo"});
        QVERIFY(FileOps::removeForGood(fx.trashFiles()));
        QVERIFY(Trash::moveToTrash(fx.writeFile("Library/Caches/d.bin", 10)));
        QCOMPARE(namesIn(fx.trashFiles()), QStringList{"d.bin"});
        QCOMPARE(namesIn(fx.trashInfo()), (QStringList{"c.bin.trashinfo", "d.bin.trashinfo"}));
    }

    // The sweep removes records without an item and keeps the others, also
    // when a name is not valid UTF-8.
    void orphanSweep()
    {
        FixtureHome fx;
        const QByteArray files = QFile::encodeName(fx.trashFiles());
        const QByteArray info = QFile::encodeName(fx.trashInfo());
        const auto touch = [](const QByteArray& path) {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0600);
            if (fd >= 0)
                ::close(fd);
        };
        // The fixture's own clean-up cannot name these: unlink them here.
        const auto cleanup = qScopeGuard([&] {
            for (const QByteArray& p : {files + "/odd-\xff-name", info + "/odd-\xff-name.trashinfo",
                                        info + "/orphan-\xfe.trashinfo"})
                ::unlink(p.constData());
        });
        touch(files + "/odd-\xff-name");
        touch(info + "/odd-\xff-name.trashinfo");
        touch(files + "/.kept");
        touch(info + "/.kept.trashinfo");
        touch(info + "/orphan-\xfe.trashinfo");
        touch(info + "/.orphan.trashinfo");
        touch(info + "/not-a-record.txt");

        Trash::removeOrphanedRecords();

        const auto exists = [](const QByteArray& p) {
            struct stat st {};
            return ::lstat(p.constData(), &st) == 0;
        };
        QVERIFY(exists(info + "/odd-\xff-name.trashinfo"));
        QVERIFY(exists(info + "/.kept.trashinfo"));
        QVERIFY(exists(info + "/not-a-record.txt"));
        QVERIFY(!exists(info + "/orphan-\xfe.trashinfo"));
        QVERIFY(!exists(info + "/.orphan.trashinfo"));
    }

    // A removal for good of a trashed folder that stops midway (a writer
    // adds a file to it while it is cleared) frees what went below it, its
    // subfolders with it, and nothing for a file whose other hard link
    // outside keeps its blocks; the folder stays with what was added and its
    // record.
    void removalStoppedMidwayCountsWhatWent()
    {
        FixtureHome fx;
        const QString a = fx.writeFile("Library/Caches/big/a.bin", 30'000);
        const QString b = fx.writeFile("Library/Caches/big/sub/deeper/b.bin", 20'000);
        const QString linked = fx.writeFile("Library/Caches/big/sub/linked.bin", 40'000);
        const QString outside = fx.path("Documents/kept.bin");
        QDir().mkpath(fx.path("Documents"));
        QCOMPARE(::link(QFile::encodeName(linked).constData(), QFile::encodeName(outside).constData()), 0);
        const qint64 went = FileFacts::allocatedSize(a) + FileFacts::allocatedSize(b)
                            + FileFacts::allocatedSize(fx.path("Library/Caches/big/sub"))
                            + FileFacts::allocatedSize(fx.path("Library/Caches/big/sub/deeper"));
        const auto trashed = Trash::moveToTrash(fx.path("Library/Caches/big"));
        QVERIFY(trashed);
        struct stat top {};
        QCOMPARE(::stat(QFile::encodeName(*trashed).constData(), &top), 0);
        // The writer adds to the trashed folder itself, whichever folder is cleared first.
        FileOps::setClearHook([&top](int folder) {
            struct stat st {};
            if (::fstat(folder, &st) != 0 || st.st_ino != top.st_ino || st.st_dev != top.st_dev)
                return;
            const int fd = ::openat(folder, "late.bin", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::close(fd);
        });
        const auto noHook = qScopeGuard([] { FileOps::setClearHook({}); });

        int error = 0;
        qint64 removed = -1;
        QVERIFY(!Trash::removeForGood(*trashed, &error, &removed));
        QCOMPARE(error, ENOTEMPTY);
        QCOMPARE(removed, went);
        QCOMPARE(namesIn(*trashed), QStringList{"late.bin"});
        QVERIFY(present(recordPath(*trashed)));
        QCOMPARE(contentOf(outside).size(), 40'000);

        // Through the engine, as an emptying removes it (the writer adds
        // again): freed what went, the rest named.
        fx.writeFile(".local/share/Trash/files/big/again/c.bin", 10'000);
        const qint64 wentAgain =
            FileFacts::allocatedSize(*trashed + "/again/c.bin") + FileFacts::allocatedSize(*trashed + "/again");
        QVERIFY(QFile::remove(*trashed + "/late.bin"));
        const auto outcome = ScannerEngine().deleteItem(JunkItem::make("big", *trashed, 100'000), false);
        QCOMPARE(outcome.fate, ScannerEngine::Fate::partlyRemoved);
        QCOMPARE(outcome.reclaimed, wentAgain);
        QCOMPARE(outcome.reason, "Removed in part (" + Texts::byteCount(wentAgain) + " freed); the rest stays: "
                                     "something was added to it meanwhile");
    }

    // Why a removal or a move did not happen, in words, for each reason the
    // removal layer and the system give.
    void refusalReasons_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("why");
        QTest::addRow("a link on the way") << ELOOP << "a folder on its path is a link";
        QTest::addRow("a mount in it") << EXDEV << "part of it lies on another volume";
        QTest::addRow("read-only volume") << EROFS << "its volume is read-only";
        QTest::addRow("a trash's own folder") << Trash::isTrashError << "it is a Trash folder";
        QTest::addRow("in a trash already") << Trash::inTrashError << "it lies in a Trash already";
        QTest::addRow("no trash on its volume") << Trash::noTrashError << "its volume has no Trash it can go to";
        QTest::addRow("a bind mount")
            << Trash::mountedAgainError << "it lies where a folder of its disk is mounted again, out of the Trash's reach";
        QTest::addRow("no permission") << EACCES << "you may not change the folder it lies in";
        QTest::addRow("not permitted") << EPERM << "you may not change the folder it lies in";
        QTest::addRow("in use") << EBUSY << "it is in use";
        QTest::addRow("a running program") << ETXTBSY << "it is in use";
        QTest::addRow("added to meanwhile") << ENOTEMPTY << "something was added to it meanwhile";
        QTest::addRow("gone") << ENOENT << "it is no longer there";
        QTest::addRow("full volume") << ENOSPC << "its volume is full";
        QTest::addRow("over quota") << EDQUOT << "its volume is full";
        QTest::addRow("name too long") << ENAMETOOLONG << "its name is too long";
        QTest::addRow("disk error") << EIO << "the disk reported an error";
        QTest::addRow("a share gone") << ENOTCONN << "its volume does not answer";
        QTest::addRow("a share that timed out") << ETIMEDOUT << "its volume does not answer";
        QTest::addRow("any other: the system's words as a clause") << EMLINK << "too many links";
    }
    void refusalReasons()
    {
        QFETCH(int, error);
        QFETCH(QString, why);
        QCOMPARE(ScannerEngine::notRemovedReason(error), "Could not be removed: " + why);
        QCOMPARE(ScannerEngine::notMovedReason(error), "Could not be moved: " + why);
        QCOMPARE(ScannerEngine::partlyRemovedReason(33'000, error), "Removed in part (33 KB freed); the rest stays: " + why);
    }

    // A final "/" never leads the removal through a link to a folder.
    void removeForGoodThroughFinalSlash()
    {
        FixtureHome fx;
        const QString inner = fx.writeText("/outside/folder/inner.txt", "keep");
        const QString link = fx.makeLink("Library/Caches/link", fx.path("/outside/folder"));
        QVERIFY(FileOps::removeForGood(link + "/"));
        QVERIFY(!present(link));
        QCOMPARE(contentOf(inner), QByteArray("keep"));
        QVERIFY(!FileOps::removeForGood(fx.path("/outside/folder/.")));
        QVERIFY(!FileOps::removeForGood(fx.path("/outside/folder/sub/..")));
        QCOMPARE(contentOf(inner), QByteArray("keep"));
    }
};

MORVANE_TEST_MAIN(RemovalTrashTest)
#include "tst_removal_trash.moc"
