/*
 * Drives ScannerEngine's deleteItem, trashURL and restore against real files in a fixture home and
 * its Trash. Each test checks the outcome fields (fate, reclaimed bytes, trashed path, reason
 * text) and then checks the disk itself through the RemovalTest helpers, which read presence,
 * links, folder listings, contents and Trash records. Rows cover the deletion guard's refusals,
 * links at or on a path, entries already in the Trash, removals stopped midway through FileOps's
 * clear hook, snapshot deletion through a backup tool placed first on PATH, picked files whose
 * facts changed, and per-account rules acted out with ActingUser. Scope guards put back hooks,
 * PATH and folder modes even when a check returns early.
 */
#include "TestMain.h"

#include "ActingUser.h"
#include "FixtureHome.h"
#include "RemovalTestTools.h"

#include "core/RemovalCheck.h"
#include "core/ScannerEngine.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/Texts.h"
#include "platform/Trash.h"

#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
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
        // The file that links point at; it lies outside the home folder, and no removal may touch
        // it.
        QString file;
        QString folder;
        QString folderFile;
    };
    // Builds the targets under the fixture's "/outside" and fills them, so checkOutsideIntact can
    // prove afterwards that no removal followed a link out of the home folder.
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
        // Compares contents rather than presence, so a target that was emptied or rewritten
        // through a link would fail too.
        QCOMPARE(contentOf(o.file), QByteArray("keep me"));
        QCOMPARE(contentOf(o.folderFile), QByteArray("keep me too"));
    }

    // Builds the item of `kind` at `relative`; returns the path the finding carries.
    static QString build(FixtureHome& fx, Kind kind, const QString& relative, const Outside& o)
    {
        // Each case returns the path the finding will carry, which for linkWithSlash differs from
        // the entry on disk.
        switch (kind) {
        case file:
            return fx.writeFile(relative, 3000);
        case missing:
            // Only the path is computed and nothing is written, so deleteItem meets an item that
            // vanished after the scan.
            return fx.path(relative);
        case linkToFile:
            return fx.makeLink(relative, o.file);
        case folderWithLinks: {
            const QString dir = fx.makeDir(relative);
            fx.writeFile(relative + "/own.bin", 500);
            fx.makeLink(relative + "/to-file", o.file);
            fx.makeLink(relative + "/to-folder", o.folder);
            // A link one folder further down checks that clearing a folder goes into its
            // subfolders while removing links as links, not their targets.
            fx.makeLink(relative + "/sub/deeper-link", o.folder);
            return dir;
        }
        case readOnlyFile: {
            // The rows with mode 0444 expect both removal for good and the move to the Trash to
            // succeed.
            const QString p = fx.writeFile(relative, 3000);
            ::chmod(QFile::encodeName(p).constData(), 0444);
            return p;
        }
        case linkWithSlash:
            // The final "/" makes the finding name the link as if it were the folder. The row
            // expects the link alone to go while the outside folder keeps its file.
            return fx.makeLink(relative, o.folder) + "/";
        }
        // Reached only for a value outside the enumerators; an empty path then results.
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
        QTest::addColumn<QString>("reason"); // why it stayed; empty when it went

        // Ends with "/" so that rows can append names directly.
        const QString caches = "Library/Caches/com.example.tool/";
        const QString noSuchFile = QStringLiteral("it is no longer there");
        QTest::addRow("file moved to the Trash") << int(file) << caches + "blob.bin" << true << true << true << "";
        QTest::addRow("file removed for good with useTrash off") << int(file) << caches + "blob.bin" << false << true << false << "";
        // Only where an item really lies makes it a Trash's: folders merely
        // named so (not at the top of a volume) are moved to the Trash as asked.
        const QString uid = QString::number(::getuid());
        QTest::addRow("item under ~/.Trash/, no Trash here, moved to the Trash") << int(file) << ".Trash/old.zip" << true << true << true << "";
        QTest::addRow("cache folder named .Trash-<uid>/files, moved to the Trash")
            << int(file) << caches + ".Trash-" + uid + "/files/x.bin" << true << true << true << "";
        QTest::addRow("cache folder named .Trash/<uid>/files, moved to the Trash")
            << int(file) << caches + ".Trash/" + uid + "/files/x.bin" << true << true << true << "";
        QTest::addRow("folder named .TrashOld is not a Trash") << int(file) << caches + ".TrashOld/x.bin" << true << true << true << "";
        // The guard refuses anything in ~/Documents whatever useTrash says, and the reason is
        // compared word for word.
        QTest::addRow("refused by the guard") << int(file) << "Documents/report.txt" << true << false << false
                                              << "~/Documents holds your own files, not junk.";
        // A file directly in the home folder is refused as too broad, even for removal for good.
        QTest::addRow("refused when too broad") << int(file) << "loose.bin" << false << false << false
                                                << "~/loose.bin is too broad to delete safely.";
        // The reason's prefix follows useTrash ("moved" or "removed"), followed by the same
        // missing-file text; 0 bytes are reclaimed and the fate is kept.
        QTest::addRow("vanished after the scan, to the Trash") << int(missing) << caches + "gone.bin" << true << false << false
                                                               << "Could not be moved: " + noSuchFile;
        QTest::addRow("vanished after the scan, for good") << int(missing) << caches + "gone.bin" << false << false << false
                                                           << "Could not be removed: " + noSuchFile;
        QTest::addRow("link removed as a link") << int(linkToFile) << caches + "link" << false << true << false << "";
        QTest::addRow("link moved to the Trash as a link") << int(linkToFile) << caches + "link" << true << true << true << "";
        QTest::addRow("folder holding links removed without their targets") << int(folderWithLinks) << caches + "dir" << false << true << false << "";
        QTest::addRow("folder holding links moved to the Trash") << int(folderWithLinks) << caches + "dir" << true << true << true << "";
        QTest::addRow("read-only file removed for good") << int(readOnlyFile) << caches + "ro/locked.bin" << false << true << false << "";
        QTest::addRow("read-only file moved to the Trash") << int(readOnlyFile) << caches + "ro/locked.bin" << true << true << true << "";
        QTest::addRow("link to a folder named with a final slash") << int(linkWithSlash) << caches + "linkdir" << false << true << false << "";
    }
    void deleteItem()
    {
        QFETCH(int, kind);
        QFETCH(QString, relative);
        QFETCH(bool, useTrash);
        QFETCH(bool, removed);
        QFETCH(bool, trashed);
        QFETCH(QString, reason);

        FixtureHome fx;
        const Outside outside = makeOutside(fx);
        // A file that an old record lookup would have taken for ~/.Trash/old.zip's record.
        const QString lookAlike = fx.writeText("info/old.zip.trashinfo", "not a record");
        const QString path = build(fx, Kind(kind), relative, outside);
        const QString entry = fx.path(relative);
        // Taken before the removal because the entry is gone afterwards. It is compared with the
        // Trash item to show that a link moved as a link rather than as its target.
        const bool wasLink = isLink(entry);

        ScannerEngine engine;
        // 4242 is the finding's claimed size, not the bytes on disk; on success reclaimed reports
        // this number.
        const auto outcome = engine.deleteItem(JunkItem::make("item", path, 4242), useTrash);

        QCOMPARE(outcome.originalURL, path);
        QCOMPARE(outcome.reclaimed, removed ? qint64(4242) : qint64(0));
        QCOMPARE(outcome.trashedURL.has_value(), trashed);
        QCOMPARE(outcome.reason, reason);
        // Worked through: "link removed as a link" has removed true and trashed false, so
        // deletedForGood is expected; "refused by the guard" has removed false, so kept.
        QCOMPARE(outcome.fate, !removed ? ScannerEngine::Fate::kept
                               : trashed ? ScannerEngine::Fate::movedToTrash
                                         : ScannerEngine::Fate::deletedForGood);
        // For a missing item nothing exists either way, so presence is only checked for the other
        // kinds.
        if (removed)
            QVERIFY(!present(entry));
        else if (kind != missing)
            QVERIFY(present(entry));
        if (trashed) {
            const QString t = *outcome.trashedURL;
            // The Trash item must lie directly in the fixture Trash's files folder.
            QCOMPARE(QFileInfo(t).absolutePath(), fx.trashFiles());
            QVERIFY(present(t));
            QCOMPARE(isLink(t), wasLink);
            // The record must name the entry's own location in the home folder.
            QCOMPARE(recordedPath(t), entry);
        } else {
            QCOMPARE(namesIn(fx.trashFiles()), QStringList());
            QCOMPARE(namesIn(fx.trashInfo()), QStringList());
        }
        checkOutsideIntact(outside);
        // The look-alike record under ~/info must be neither read as a record nor changed.
        QCOMPARE(contentOf(lookAlike), QByteArray("not a record"));
    }

    // An entry of the platform Trash is removed for good with its record,
    // whatever useTrash says, and cannot be restored.
    void deleteItemOfTrashEntry()
    {
        FixtureHome fx;
        // Both items go through the Trash module directly, so each has its own record; the second
        // shows that only the first one's pair is touched.
        const auto first = Trash::moveToTrash(fx.writeFile("Library/Caches/a/one.bin", 100));
        const auto second = Trash::moveToTrash(fx.writeFile("Library/Caches/a/two.bin", 100));
        QVERIFY(first && second);

        ScannerEngine engine;
        // useTrash is true, yet an item already in the Trash is removed for good, its claimed 100
        // bytes reclaimed and no trashed path given.
        const auto outcome = engine.deleteItem(JunkItem::make("one.bin", *first, 100), true);
        QCOMPARE(outcome.reclaimed, qint64(100));
        QVERIFY(!outcome.trashedURL);
        QCOMPARE(namesIn(fx.trashFiles()), QStringList{"two.bin"});
        QCOMPARE(namesIn(fx.trashInfo()), QStringList{"two.bin.trashinfo"});
        // The put-back fails because neither the item nor its record is left.
        QVERIFY(!engine.restore(*first, fx.path("Library/Caches/a/one.bin")));
    }

    // A removal for good that stops midway (a writer added a file to the
    // folder while it was cleared) says what it freed and that the rest
    // stays; the folder keeps what was added, and a Trash item its record.
    void removalStoppedMidwaySaysWhatWent_data()
    {
        QTest::addColumn<bool>("fromTrash");
        QTest::addRow("removed for good") << false;
        QTest::addRow("an item of the Trash") << true;
    }
    void removalStoppedMidwaySaysWhatWent()
    {
        QFETCH(bool, fromTrash);
        FixtureHome fx;
        qint64 before = 0;
        // Sums allocated sizes, not the 100'000 bytes written, because a partial removal reports
        // the bytes actually freed.
        for (const char* name : {"a.bin", "b.bin", "c.bin"})
            before += FileFacts::allocatedSize(fx.writeFile(QStringLiteral("Library/Caches/big/") + name, 100'000));
        QString path = fx.path("Library/Caches/big");
        if (fromTrash)
            path = Trash::moveToTrash(path).value_or(QString());
        bool added = false;
        // Called with the descriptor of the folder being cleared. std::exchange lets only the
        // first call add late.bin, and O_EXCL makes it a new file created in that very folder.
        FileOps::setClearHook([&added](int folder) {
            if (std::exchange(added, true))
                return;
            const int fd = ::openat(folder, "late.bin", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::close(fd);
        });
        // Empties the hook even when a check returns early, so later tests clear folders normally.
        const auto noHook = qScopeGuard([] { FileOps::setClearHook({}); });

        // useTrash follows fromTrash, but both rows remove for good: an item already in the Trash
        // is never moved again, as deleteItemOfTrashEntry shows.
        const auto outcome = ScannerEngine().deleteItem(JunkItem::make("big", path, 300'000), fromTrash);
        QCOMPARE(outcome.fate, ScannerEngine::Fate::partlyRemoved);
        // The freed bytes of the three files, not the finding's 300'000.
        QCOMPARE(outcome.reclaimed, before);
        QCOMPARE(outcome.reason, "Removed in part (" + Texts::byteCount(before) + " freed); the rest stays: "
                                     + "something was added to it meanwhile");
        QVERIFY(!outcome.trashedURL);
        // The folder stays, holding only the file added during the clearing.
        QCOMPARE(namesIn(path), QStringList{"late.bin"});
        if (fromTrash)
            QCOMPARE(namesIn(fx.trashInfo()), QStringList{"big.trashinfo"});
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
        // Shell syntax in the name must reach the tool unchanged, as one argument; the log would
        // show extra lines or a missing argument if a shell had split or run it.
        QTest::addRow("shell text in the date stays one argument")
            << "2024 $(echo x); echo 'y\"" << QByteArray("ok") << true << true;
        // A name that starts like an option is refused before the tool runs, so no log is written.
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
        // The script writes each argument on its own line to the log, then prints the row's
        // output. Removal counts only when that output holds non-blank text, as the empty and
        // blanks-only rows show.
        const QString tool = fx.writeText("/tool/bin/tmutil",
                                          "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                                              + QFile::encodeName(log) + "'\nprintf '%s\\n' '" + output + "'\n");
        ::chmod(QFile::encodeName(tool).constData(), 0755);
        const QByteArray savedPath = qgetenv("PATH");
        // Prepended, so this script is found before any other tool of the same name.
        qputenv("PATH", QFile::encodeName(QFileInfo(tool).absolutePath()) + ":" + savedPath);
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", savedPath); });

        ScannerEngine engine;
        // deleteItem treats this path as a local snapshot and hands its last component to the
        // tool.
        const QString path = "/.MobileBackups/" + date;
        const auto outcome = engine.deleteItem(JunkItem::make(date, path, 7'000'000), true);

        QCOMPARE(outcome.originalURL, path);
        QCOMPARE(outcome.reclaimed, removed ? qint64(7'000'000) : qint64(0));
        QVERIFY(!outcome.trashedURL);
        QCOMPARE(outcome.fate, removed ? ScannerEngine::Fate::deletedForGood : ScannerEngine::Fate::kept);
        QCOMPARE(outcome.reason.isEmpty(), removed);
        QCOMPARE(QFileInfo::exists(log), runs);
        if (runs)
            QCOMPARE(contentOf(log), "deletelocalsnapshots\n" + date.toUtf8() + "\n");
        // A snapshot never goes to the Trash, even with useTrash set.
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
        // The middle field is ignored: the item keeps its on-disk name in the Trash, as the check
        // on namesIn shows.
        const auto result = engine.trashURL({path, "ignored name", 123'456});

        // url and size are echoed from the request whether or not the move happened.
        QCOMPARE(result.url, path);
        QCOMPARE(result.size, qint64(123'456));
        QCOMPARE(result.moved, moved);
        QCOMPARE(result.reason.isEmpty(), moved);
        // A vanished file is absent either way; a refused one stays; a moved one is gone.
        QCOMPARE(present(path), create && !moved);
        const QString name = QFileInfo(path).fileName();
        QCOMPARE(namesIn(fx.trashFiles()), moved ? QStringList{name} : QStringList());
        if (moved)
            QCOMPARE(recordedPath(fx.trashFiles() + "/" + name), path);
    }

    // A link in the middle of a finding's path (a cache folder that is a link
    // to ~/Documents) refuses the removal, the move and the put-back; the
    // folder it leads to keeps every byte.
    void linkOnTheWay_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("removed for good") << "delete";
        QTest::addRow("moved to the Trash") << "trash";
        QTest::addRow("picked file moved to the Trash") << "pick";
        QTest::addRow("put back through the link") << "restore";
    }
    void linkOnTheWay()
    {
        QFETCH(QString, how);
        FixtureHome fx;
        fx.writeText("Documents/I/t.pdf", "precious");
        fx.writeText("Documents/I/deeper/u.txt", "also precious");
        const QStringList before = {contentOf(fx.path("Documents/I/t.pdf")), contentOf(fx.path("Documents/I/deeper/u.txt"))};
        // Library/Caches/x is a link to ~/Documents, so "through" reaches the real PDF only by way
        // of the link.
        fx.makeLink("Library/Caches/x", fx.path("Documents"));
        const QString through = fx.path("Library/Caches/x/I/t.pdf");

        ScannerEngine engine;
        if (how == "delete" || how == "trash") {
            const auto outcome = engine.deleteItem(JunkItem::make("t.pdf", through, 8), how == "trash");
            QCOMPARE(outcome.reclaimed, qint64(0));
            QCOMPARE(outcome.fate, ScannerEngine::Fate::kept);
            QCOMPARE(outcome.reason, how == "trash" ? QStringLiteral("Could not be moved: a folder on its path is a link")
                                                    : QStringLiteral("Could not be removed: a folder on its path is a link"));
        } else if (how == "pick") {
            // The picked folder itself is not a link; the link lies on the way to it, and that is
            // enough to refuse.
            const auto result = engine.trashURL({fx.path("Library/Caches/x/I"), "I", 8});
            QVERIFY(!result.moved);
            QCOMPARE(result.reason, QStringLiteral("Could not be moved: a folder on its path is a link"));
        } else {
            // A different file goes to the Trash, and the test then tries to put it back at the
            // path through the link.
            const auto trashed = Trash::moveToTrash(fx.writeText("Library/Caches/other/t.pdf", "from the Trash"));
            QVERIFY(trashed);
            // Removing the real file frees the place the put-back aims at, so any refusal can only
            // come from the link on the way.
            QVERIFY(FileOps::removeForGood(fx.path("Documents/I/t.pdf")));
            QVERIFY(!engine.restore(*trashed, through));
            QVERIFY(!present(fx.path("Documents/I/t.pdf")));
            QVERIFY(present(*trashed));
            return;
        }
        // The checks below run for the removal, move and pick rows; the put-back row returned
        // above.
        QCOMPARE(contentOf(fx.path("Documents/I/t.pdf")), before.at(0));
        QCOMPARE(contentOf(fx.path("Documents/I/deeper/u.txt")), before.at(1));
        QCOMPARE(namesIn(fx.trashFiles()), QStringList());
    }

    // A picked file with expected facts moves only while it still is the
    // regular file that was found; with a keeper, only while the keeper is
    // too. Otherwise it stays, with the reason.
    void expectedFacts_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("withKeeper");
        QTest::addColumn<QString>("reason"); // empty: moved
        const QString changed = "Changed since it was found.";
        const QString keeper = "The copy to keep has changed or is gone.";
        QTest::addRow("unchanged") << "" << false << "";
        QTest::addRow("unchanged, keeper unchanged") << "" << true << "";
        QTest::addRow("grown") << "append" << false << changed;
        QTest::addRow("same size, newer") << "touch" << false << changed;
        QTest::addRow("replaced by another file") << "replace" << false << changed;
        QTest::addRow("now a link to the same file") << "link" << false << changed;
        QTest::addRow("now a folder") << "folder" << false << changed;
        QTest::addRow("keeper changed") << "keeper append" << true << keeper;
        QTest::addRow("keeper gone") << "keeper remove" << true << keeper;
        QTest::addRow("keeper replaced by a link to the copy") << "keeper link" << true << keeper;
        QTest::addRow("keeper is the file itself") << "keeper same" << true << keeper;
    }
    void expectedFacts()
    {
        QFETCH(QString, change);
        QFETCH(bool, withKeeper);
        QFETCH(QString, reason);
        FixtureHome fx;
        const QString copy = fx.writeText("Downloads/copy.bin", "same bytes");
        const QString kept = fx.writeText("Documents/original.bin", "same bytes");
        // A fixed modification time gives factsOf a known value: modifiedNs is the seconds times
        // 1'000'000'000.
        FixtureHome::setModified(copy, QDateTime::fromSecsSinceEpoch(1'700'000'000));
        const auto facts = ScannerEngine::factsOf(copy);
        const auto keptFacts = ScannerEngine::factsOf(kept);
        QVERIFY(facts && keptFacts);
        QCOMPARE(facts->size, qint64(10));
        QCOMPARE(facts->modifiedNs, qint64(1'700'000'000) * 1'000'000'000);

        // Fields in order: path, name, size, expected facts, optional keeper.
        ScannerEngine::PickedFile picked{copy, "copy.bin", 10, facts, std::nullopt};
        if (withKeeper)
            picked.keeper = ScannerEngine::Keeper{kept, *keptFacts};
        if (change == "append") {
            fx.writeText("Downloads/copy.bin", "same bytes, more");
        } else if (change == "touch") {
            // Same size and content, one second newer: the time alone makes it count as changed.
            FixtureHome::setModified(copy, QDateTime::fromSecsSinceEpoch(1'700'000'001));
        } else if (change == "replace") {
            // Made before the old one goes, so it cannot reuse its inode.
            const QString other = fx.writeText("Downloads/other.bin", "same bytes");
            FixtureHome::setModified(other, QDateTime::fromSecsSinceEpoch(1'700'000'000));
            // The replacement has the same bytes, size and time yet is refused, so the facts hold
            // the file's identity as well, not only its size and time.
            QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(copy).constData()), 0);
        } else if (change == "link") {
            QVERIFY(QFile::rename(copy, fx.path("Downloads/moved.bin")));
            // The path now holds a link to the same bytes; it is no longer the regular file that
            // was found.
            fx.makeLink("Downloads/copy.bin", fx.path("Downloads/moved.bin"));
        } else if (change == "folder") {
            QVERIFY(QFile::remove(copy));
            // The path becomes a folder holding one file.
            fx.writeText("Downloads/copy.bin/inner", "x");
        } else if (change == "keeper append") {
            fx.writeText("Documents/original.bin", "other bytes!");
        } else if (change == "keeper remove") {
            QVERIFY(QFile::remove(kept));
        } else if (change == "keeper link") {
            QVERIFY(QFile::remove(kept));
            fx.makeLink("Documents/original.bin", copy);
        } else if (change == "keeper same") {
            // A keeper that is the picked file itself is refused with the keeper reason.
            picked.keeper = ScannerEngine::Keeper{copy, *facts};
        }

        ScannerEngine engine;
        const auto result = engine.trashURL(picked);
        QCOMPARE(result.moved, reason.isEmpty());
        QCOMPARE(result.reason, reason);
        QCOMPARE(present(copy), !reason.isEmpty());
        QCOMPARE(namesIn(fx.trashFiles()), reason.isEmpty() ? QStringList{"copy.bin"} : QStringList());
        QCOMPARE(namesIn(fx.trashInfo()), reason.isEmpty() ? QStringList{"copy.bin.trashinfo"} : QStringList());
        // The two rows that remove or replace the keeper are left out of this presence check.
        if (change != "keeper remove" && change != "keeper link")
            QVERIFY(present(kept));
    }

    // The scope decides what the guard admits: System Data passes junk.
    void trashURLScope_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("junk");
        QTest::addColumn<QString>("reason");
        QTest::addRow("picked file in Documents") << "Documents/old.iso" << false << "";
        QTest::addRow("junk in Documents refused") << "Documents/old.iso" << true
                                                   << "~/Documents holds your own files, not junk.";
        QTest::addRow("junk cache") << "Library/Caches/tool/blob" << true << "";
    }
    void trashURLScope()
    {
        QFETCH(QString, relative);
        QFETCH(bool, junk);
        QFETCH(QString, reason);
        FixtureHome fx;
        const QString path = fx.writeText(relative, "x");
        ScannerEngine engine;
        // The same file is admitted under the picked scope and refused under the junk scope in
        // ~/Documents, while a cache passes as junk.
        const auto scope = junk ? DeletionGuard::Scope::makeJunk() : DeletionGuard::Scope::makePicked();
        const auto result = engine.trashURL({path, "x", 1}, scope);
        QCOMPARE(result.moved, reason.isEmpty());
        QCOMPARE(result.reason, reason);
        QCOMPARE(present(path), !reason.isEmpty());
    }

    // What the move takes is what this user may take: a picked file only
    // when it is the user's own, in the home folder, in a folder the user
    // may change; junk (System Data) by the system's own rule, which lets
    // the user take another account's entry from a folder of the user's
    // own, but not from a sticky folder. Acted as an ordinary user.
    void trashURLMovesOnlyWhatTheUserMay_data()
    {
        QTest::addColumn<QString>("arrangement");
        QTest::addColumn<bool>("junk");
        QTest::addColumn<QString>("reason"); // empty: moved; "outside": the outside reason
        QTest::addRow("the user's own file") << "own" << false << "";
        QTest::addRow("another account's file") << "other file" << false << RemovalCheck::otherAccountReason();
        QTest::addRow("the user's file in a folder of another account")
            << "other folder" << false << RemovalCheck::otherAccountFolderReason();
        QTest::addRow("junk in a folder of another account")
            << "other folder" << true << RemovalCheck::otherAccountFolderReason();
        QTest::addRow("a file in a read-only folder") << "read-only folder" << false
                                                      << RemovalCheck::readOnlyFolderReason();
        QTest::addRow("another account's junk in a sticky folder") << "sticky" << true
                                                                   << RemovalCheck::otherAccountReason();
        QTest::addRow("another account's junk in the user's folder") << "other file" << true << "";
        QTest::addRow("a picked file outside the home folder") << "outside" << false << "outside";
    }
    void trashURLMovesOnlyWhatTheUserMay()
    {
        QFETCH(QString, arrangement);
        QFETCH(bool, junk);
        QFETCH(QString, reason);
        // Skipped where ActingUser cannot act as another account; the message says root is needed.
        if (!ActingUser::available())
            QSKIP("handing files to another account needs root");
        FixtureHome fx;
        // Holds the acting identity for the rest of the test.
        const ActingUser user;
        // Junk goes under ~/.cache and picked files under ~/Documents; the outside row uses a
        // folder outside the home folder.
        const QString where = arrangement == "outside" ? "/srv/shared" : junk ? ".cache/tool" : "Documents/kept";
        const QString folder = fx.makeDir(where);
        const QString file = fx.writeText(where + "/blob.bin", "x");
        // own() hands a path to the acting user. "other folder" and "sticky" leave the folder with
        // another account, and "other file" and "sticky" leave the file with it.
        if (arrangement != "other folder" && arrangement != "sticky")
            QVERIFY(ActingUser::own(folder));
        if (arrangement != "other file" && arrangement != "sticky")
            QVERIFY(ActingUser::own(file));
        if (arrangement == "read-only folder")
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        if (arrangement == "sticky")
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 01777) == 0);
        // Puts back a writable mode on exit so the fixture can remove the folder.
        const auto restoreMode = qScopeGuard([&] { ::chmod(QFile::encodeName(folder).constData(), 0755); });
        // For the outside row, the expected reason is the guard's own refusal when it has one,
        // otherwise the outside-home reason.
        if (reason == "outside")
            reason = DeletionGuard::refusalReason(file, DeletionGuard::Scope::makePicked(), fx.home())
                         .value_or(RemovalCheck::outsideHomeReason());

        const auto scope = junk ? DeletionGuard::Scope::makeJunk() : DeletionGuard::Scope::makePicked();
        // trashRefusal must predict exactly the reason trashURL then gives.
        QCOMPARE(RemovalCheck::trashRefusal(file, scope, fx.home()).value_or(QString()), reason);
        const auto result = ScannerEngine().trashURL({file, "blob.bin", 1}, scope);
        QCOMPARE(result.moved, reason.isEmpty());
        QCOMPARE(result.reason, reason);
        QCOMPARE(present(file), !reason.isEmpty());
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
        // Goes to the Trash with a record, which restore relies on.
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
            // Neither the vanished Trash item nor anything else reappears at the original place.
            QVERIFY(!present(original));
        }
    }
};

MORVANE_TEST_MAIN(RemovalTest_)
#include "tst_removal.moc"
