#include "TestMain.h"

#include "FixtureHome.h"
#include "RemovalTestTools.h"

#include "core/ScannerEngine.h"
#include "platform/FileOps.h"
#include "platform/Trash.h"

#include <sys/stat.h>

using namespace RemovalTest;

// One removal at a time: deleteItem, trashURL and restore on real files in a
// fixture home and its Trash.
class RemovalTest_ : public QObject {
    Q_OBJECT

    enum Kind {
        file,             // a plain file of 3000 bytes
        missing,          // nothing there (vanished after the scan)
        linkToFile,       // a link to a file outside the home folder
        folderWithLinks,  // a folder holding links to a file and a folder outside
        readOnlyFile,     // mode 0444
        linkWithSlash,    // a link to a folder outside, named with a final "/"
    };

    // What lies outside the home folder that links may point at.
    struct Outside {
        QString file;
        QString folder;
        QString folderFile;
    };
    static Outside makeOutside(FixtureHome& fx)
    {
        Outside o;
        o.file = fx.writeText("/outside/target.txt", "keep me");
        o.folder = fx.makeDir("/outside/folder");
        o.folderFile = fx.writeText("/outside/folder/inner.txt", "keep me too");
        return o;
    }
    static void checkOutsideIntact(const Outside& o)
    {
        QCOMPARE(contentOf(o.file), QByteArray("keep me"));
        QCOMPARE(contentOf(o.folderFile), QByteArray("keep me too"));
    }

    // Builds the item of `kind` at `relative`; returns the path the finding carries.
    static QString build(FixtureHome& fx, Kind kind, const QString& relative, const Outside& o)
    {
        switch (kind) {
        case file:
            return fx.writeFile(relative, 3000);
        case missing:
            return fx.path(relative);
        case linkToFile:
            return fx.makeLink(relative, o.file);
        case folderWithLinks: {
            const QString dir = fx.makeDir(relative);
            fx.writeFile(relative + "/own.bin", 500);
            fx.makeLink(relative + "/to-file", o.file);
            fx.makeLink(relative + "/to-folder", o.folder);
            fx.makeLink(relative + "/sub/deeper-link", o.folder);
            return dir;
        }
        case readOnlyFile: {
            const QString p = fx.writeFile(relative, 3000);
            ::chmod(QFile::encodeName(p).constData(), 0444);
            return p;
        }
        case linkWithSlash:
            return fx.makeLink(relative, o.folder) + "/";
        }
        return {};
    }

private slots:
    void deleteItem_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("useTrash");
        QTest::addColumn<bool>("removed");   // reclaimed the full size, nothing left at the path
        QTest::addColumn<bool>("trashed");   // a trashedURL in the Trash's files folder

        const QString caches = "Library/Caches/com.example.tool/";
        QTest::addRow("file moved to the Trash") << int(file) << caches + "blob.bin" << true << true << true;
        QTest::addRow("file removed for good with useTrash off") << int(file) << caches + "blob.bin" << false << true << false;
        QTest::addRow("item under ~/.Trash/ removed for good with useTrash on") << int(file) << ".Trash/old.zip" << true << true << false;
        QTest::addRow("folder named .TrashOld is not a Trash") << int(file) << caches + ".TrashOld/x.bin" << true << true << true;
        QTest::addRow("refused by the guard") << int(file) << "Documents/report.txt" << true << false << false;
        QTest::addRow("refused when too broad") << int(file) << "loose.bin" << false << false << false;
        QTest::addRow("vanished after the scan, to the Trash") << int(missing) << caches + "gone.bin" << true << false << false;
        QTest::addRow("vanished after the scan, for good") << int(missing) << caches + "gone.bin" << false << false << false;
        QTest::addRow("link removed as a link") << int(linkToFile) << caches + "link" << false << true << false;
        QTest::addRow("link moved to the Trash as a link") << int(linkToFile) << caches + "link" << true << true << true;
        QTest::addRow("folder holding links removed without their targets") << int(folderWithLinks) << caches + "dir" << false << true << false;
        QTest::addRow("folder holding links moved to the Trash") << int(folderWithLinks) << caches + "dir" << true << true << true;
        QTest::addRow("read-only file removed for good") << int(readOnlyFile) << caches + "ro/locked.bin" << false << true << false;
        QTest::addRow("read-only file moved to the Trash") << int(readOnlyFile) << caches + "ro/locked.bin" << true << true << true;
        QTest::addRow("link to a folder named with a final slash") << int(linkWithSlash) << caches + "linkdir" << false << true << false;
    }
    void deleteItem()
    {
        QFETCH(int, kind);
        QFETCH(QString, relative);
        QFETCH(bool, useTrash);
        QFETCH(bool, removed);
        QFETCH(bool, trashed);

        FixtureHome fx;
        const Outside outside = makeOutside(fx);
        // A file that an old record lookup would have taken for ~/.Trash/old.zip's record.
        const QString lookAlike = fx.writeText("info/old.zip.trashinfo", "not a record");
        const QString path = build(fx, Kind(kind), relative, outside);
        const QString entry = fx.path(relative);
        const bool wasLink = isLink(entry);

        ScannerEngine engine;
        const auto outcome = engine.deleteItem(JunkItem::make("item", path, 4242), useTrash);

        QCOMPARE(outcome.originalURL, path);
        QCOMPARE(outcome.reclaimed, removed ? qint64(4242) : qint64(0));
        QCOMPARE(outcome.trashedURL.has_value(), trashed);
        if (removed)
            QVERIFY(!present(entry));
        else if (kind != missing)
            QVERIFY(present(entry));
        if (trashed) {
            const QString t = *outcome.trashedURL;
            QCOMPARE(QFileInfo(t).absolutePath(), fx.trashFiles());
            QVERIFY(present(t));
            QCOMPARE(isLink(t), wasLink);
            QCOMPARE(recordedPath(t), entry);
        } else {
            QCOMPARE(namesIn(fx.trashFiles()), QStringList());
            QCOMPARE(namesIn(fx.trashInfo()), QStringList());
        }
        checkOutsideIntact(outside);
        QCOMPARE(contentOf(lookAlike), QByteArray("not a record"));
    }

    // An entry of the platform Trash is removed for good with its record,
    // whatever useTrash says, and cannot be restored.
    void deleteItemOfTrashEntry()
    {
        FixtureHome fx;
        const auto first = Trash::moveToTrash(fx.writeFile("Library/Caches/a/one.bin", 100));
        const auto second = Trash::moveToTrash(fx.writeFile("Library/Caches/a/two.bin", 100));
        QVERIFY(first && second);

        ScannerEngine engine;
        const auto outcome = engine.deleteItem(JunkItem::make("one.bin", *first, 100), true);
        QCOMPARE(outcome.reclaimed, qint64(100));
        QVERIFY(!outcome.trashedURL);
        QCOMPARE(namesIn(fx.trashFiles()), QStringList{"two.bin"});
        QCOMPARE(namesIn(fx.trashInfo()), QStringList{"two.bin.trashinfo"});
        QVERIFY(!engine.restore(*first, fx.path("Library/Caches/a/one.bin")));
    }

    void snapshot_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<bool>("removed");

        QTest::addRow("tool prints a line") << "2024-05-01-101500" << QByteArray("Deleted local snapshot") << true << true;
        QTest::addRow("tool prints nothing") << "2024-05-01-101500" << QByteArray() << true << false;
        QTest::addRow("tool prints blanks only") << "2024-05-01-101500" << QByteArray("  ") << true << false;
        QTest::addRow("shell text in the date stays one argument")
            << "2024 $(echo x); echo 'y\"" << QByteArray("ok") << true << true;
        QTest::addRow("date taken for an option is refused") << "--help" << QByteArray("usage") << false << false;
    }
    void snapshot()
    {
        QFETCH(QString, date);
        QFETCH(QByteArray, output);
        QFETCH(bool, runs);
        QFETCH(bool, removed);

        FixtureHome fx(Places::Table::macOS); // local snapshots are a macOS place
        // A stand-in backup tool on PATH that logs its arguments, one a line.
        const QString log = fx.path("/tool/args.log");
        const QString tool = fx.writeText("/tool/bin/tmutil",
                                          "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                                              + QFile::encodeName(log) + "'\nprintf '%s\\n' '" + output + "'\n");
        ::chmod(QFile::encodeName(tool).constData(), 0755);
        const QByteArray savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(QFileInfo(tool).absolutePath()) + ":" + savedPath);
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", savedPath); });

        ScannerEngine engine;
        const QString path = "/.MobileBackups/" + date;
        const auto outcome = engine.deleteItem(JunkItem::make(date, path, 7'000'000), true);

        QCOMPARE(outcome.originalURL, path);
        QCOMPARE(outcome.reclaimed, removed ? qint64(7'000'000) : qint64(0));
        QVERIFY(!outcome.trashedURL);
        QCOMPARE(QFileInfo::exists(log), runs);
        if (runs)
            QCOMPARE(contentOf(log), "deletelocalsnapshots\n" + date.toUtf8() + "\n");
        QCOMPARE(namesIn(fx.trashFiles()), QStringList());
    }

    void trashURL_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("moved");

        QTest::addRow("picked file") << "Movies/clip.mov" << true << true;
        QTest::addRow("picked folder") << "Downloads/old-project" << true << true;
        QTest::addRow("file directly in the home folder refused") << "clip.mov" << true << false;
        QTest::addRow("vanished file") << "Movies/gone.mov" << false << false;
    }
    void trashURL()
    {
        QFETCH(QString, relative);
        QFETCH(bool, create);
        QFETCH(bool, moved);

        FixtureHome fx;
        const QString path = fx.path(relative);
        if (create)
            fx.writeFile(relative.endsWith("project") ? relative + "/main.c" : relative, 2000);

        ScannerEngine engine;
        const auto result = engine.trashURL({path, "ignored name", 123'456});

        QCOMPARE(result.url, path);
        QCOMPARE(result.size, qint64(123'456));
        QCOMPARE(result.moved, moved);
        QCOMPARE(present(path), create && !moved);
        const QString name = QFileInfo(path).fileName();
        QCOMPARE(namesIn(fx.trashFiles()), moved ? QStringList{name} : QStringList());
        if (moved)
            QCOMPARE(recordedPath(fx.trashFiles() + "/" + name), path);
    }

    void restore_data()
    {
        QTest::addColumn<QString>("afterwards");
        QTest::addColumn<bool>("back");

        QTest::addRow("round trip") << "" << true;
        QTest::addRow("former folder chain deleted, recreated") << "delete folder" << true;
        QTest::addRow("occupied place refused, both kept") << "occupy" << false;
        QTest::addRow("item that left the Trash") << "take out" << false;
    }
    void restore()
    {
        QFETCH(QString, afterwards);
        QFETCH(bool, back);

        FixtureHome fx;
        const QString original = fx.writeText("Library/Caches/tool/sub/state.db", "original");
        ScannerEngine engine;
        const auto outcome = engine.deleteItem(JunkItem::make("state.db", original, 8), true);
        QVERIFY(outcome.trashedURL);
        const QString trashed = *outcome.trashedURL;

        if (afterwards == "delete folder")
            QVERIFY(FileOps::removeForGood(fx.path("Library/Caches/tool")));
        else if (afterwards == "occupy")
            fx.writeText("Library/Caches/tool/sub/state.db", "newer");
        else if (afterwards == "take out")
            QVERIFY(FileOps::removeForGood(trashed));

        QCOMPARE(engine.restore(trashed, original), back);
        if (back) {
            QCOMPARE(contentOf(original), QByteArray("original"));
            QCOMPARE(namesIn(fx.trashFiles()), QStringList());
            QCOMPARE(namesIn(fx.trashInfo()), QStringList()); // the record went with it
        } else if (afterwards == "occupy") {
            QCOMPARE(contentOf(original), QByteArray("newer"));
            QCOMPARE(contentOf(trashed), QByteArray("original"));
            QCOMPARE(recordedPath(trashed), original);
        } else {
            QVERIFY(!present(original));
        }
    }
};

MORVANE_TEST_MAIN(RemovalTest_)
#include "tst_removal.moc"
