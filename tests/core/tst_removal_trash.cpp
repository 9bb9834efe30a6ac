#include "TestMain.h"

#include "FixtureHome.h"
#include "RemovalTestTools.h"

#include "core/ScannerEngine.h"
#include "platform/FileOps.h"
#include "platform/Trash.h"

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
