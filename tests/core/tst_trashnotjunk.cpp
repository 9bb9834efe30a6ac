#include "TestMain.h"

#include "FakeTools.h"
#include "FixtureHome.h"
#include "MountNamespace.h"

#include "core/ScannerEngine.h"
#include "platform/FileFacts.h"
#include "platform/Trash.h"
#include "tools/duplicates/DuplicateScanner.h"
#include "tools/largefiles/LargeFileWalk.h"
#include "tools/privacy/PrivacyScanner.h"
#include "tools/systemdata/SystemDataEngine.h"

#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <unistd.h>

// A Trash is never junk: what the user threw away is offered by the Trash's
// own rows only, never by a cache, log, System Data, Large Files, Duplicates
// or Privacy row, wherever the tools meet it.
namespace {

enum class Tool { smartScan, systemData, largeFiles, duplicates, privacy };

// A content several files share, so that Duplicates groups them.
QByteArray copyContent() { return QByteArray(300'000, 'd'); }

// The paths each tool offers after a scan of the fixture home, the Trash's
// own category aside, `folders` being the folders the file tools walk.
QStringList offered(Tool tool, const QStringList& folders)
{
    QStringList out;
    switch (tool) {
    case Tool::smartScan: {
        FakeTools tools; // no system program runs
        for (const CleanCategory& category : ScannerEngine().scanAll(CancelToken(), {}, {})) {
            for (const JunkItem& item : category.items) {
                if (category.type != CategoryType::trashBin)
                    out << item.path;
            }
        }
        break;
    }
    case Tool::systemData:
        for (const SystemDataItem& item : SystemDataEngine().analyze({}, {}))
            out << item.path;
        break;
    case Tool::largeFiles: {
        LargeFileWalk::Settings settings;
        settings.roots = folders;
        settings.threshold = 1'000'000;
        LargeFileWalk(settings).run({}, [&out](LargeFileWalk::Publication&& p) {
            for (const LargeFile& file : p.found)
                out << file.url;
        });
        break;
    }
    case Tool::duplicates:
        for (const DuplicateGroup& group : DuplicateScanner().findDuplicates(folders, 1, {})) {
            for (const DuplicateFile& file : group.files)
                out << file.url;
        }
        break;
    case Tool::privacy:
        for (const PrivacyItem& item : PrivacyScanner().scanAll({})) {
            for (const PrivacyTrail& trail : item.trails)
                out << trail.path;
        }
        break;
    }
    return out;
}

// The offered paths that are `trash` or lie in it.
QStringList within(const QStringList& paths, const QString& trash)
{
    QStringList out;
    for (const QString& path : paths) {
        if (path == trash || path.startsWith(trash + '/'))
            out << path;
    }
    return out;
}

void addToolRows(const QStringList& expected)
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("stillFound"); // a path the tool finds beside the trash ("~" for the home)
    const char* const names[] = {"Smart Scan", "System Data", "Large Files", "Duplicates", "Privacy"};
    for (int t = 0; t < 5; ++t) {
        if (!expected.value(t).isNull())
            QTest::addRow("%s", names[t]) << t << expected.value(t);
    }
}

} // namespace

class TrashNotJunkTest : public QObject {
    Q_OBJECT
private slots:
    // ~/.cache on a file system of its own (a tmpfs, as many users mount
    // it): what the user moves to the Trash from there goes to that
    // volume's ~/.cache/.Trash-<uid>, which no tool then offers.
    void volumeTrashInTheCacheFolder_data()
    {
        addToolRows({"~/.cache/app", "~/.cache/app", "~/.cache/app/big.bin", "~/.cache/app/a.bin",
                     "~/.cache/mozilla/firefox/p.default"});
    }
    void volumeTrashInTheCacheFolder()
    {
        QFETCH(int, tool);
        QFETCH(QString, stillFound);
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
        FixtureHome fx(Places::Table::Linux);
        const QString cache = fx.makeDir(".cache");
        if (!MountNamespace::mountTmpfs(cache))
            QSKIP(qPrintable(QStringLiteral("a tmpfs cannot be mounted here: ") + QString::fromLocal8Bit(strerror(errno))));
        const auto unmount = qScopeGuard([&] { MountNamespace::unmount(cache); });

        // Beside the trash: a cache the tools find, with two copies of a file.
        fx.writeFile(".cache/app/big.bin", 6'000'000);
        fx.writeText(".cache/app/a.bin", copyContent());
        fx.writeText(".cache/app/b.bin", copyContent());
        fx.writeText(".mozilla/firefox/p.default/prefs.js", "user_pref(\"a\", 1);\n");
        fx.writeFile(".cache/mozilla/firefox/p.default/cache2/x.bin", 700);
        // Thrown away: a large cache with another copy and a large file.
        fx.writeFile(".cache/old/huge.bin", 6'000'000);
        fx.writeText(".cache/old/c.bin", copyContent());
        fx.writeFile(".cache/old/mozilla/firefox/p.default/cache2/y.bin", 700);
        const auto moved = Trash::moveToTrash(fx.path(".cache/old"));
        const QString trash = fx.path(".cache/.Trash-" + QString::number(::getuid()));
        QCOMPARE(moved.value_or(QString()), trash + "/files/old");

        const QStringList found = offered(Tool(tool), {cache});
        QCOMPARE(within(found, trash), QStringList());
        QVERIFY2(found.contains(stillFound.replace("~", fx.home())), qPrintable(found.join('\n')));
    }

    // The home trash met below a folder a tool walks (the data folder kept
    // among the documents, a folder added to Duplicates that holds it) is
    // left out, though its name is no hidden one.
    void homeTrashBelowAWalkedFolder_data()
    {
        addToolRows({{}, {}, "~/Documents/own.bin", "~/Documents/a.bin", {}});
    }
    void homeTrashBelowAWalkedFolder()
    {
        QFETCH(int, tool);
        QFETCH(QString, stillFound);
        FixtureHome fx(Places::Table::Linux);
        qputenv("XDG_DATA_HOME", FileFacts::encode(fx.path("Documents/data")));
        fx.writeFile("Documents/own.bin", 2'000'000);
        fx.writeText("Documents/a.bin", copyContent());
        fx.writeText("Documents/b.bin", copyContent());
        fx.writeText("Documents/old/c.bin", copyContent());
        fx.writeFile("Documents/old/huge.bin", 2'000'000);
        const auto moved = Trash::moveToTrash(fx.path("Documents/old"));
        const QString trash = fx.path("Documents/data/Trash");
        QCOMPARE(moved.value_or(QString()), trash + "/files/old");

        const QStringList found = offered(Tool(tool), {fx.path("Documents")});
        QCOMPARE(within(found, trash), QStringList());
        QVERIFY2(found.contains(stillFound.replace("~", fx.home())), qPrintable(found.join('\n')));
    }

    // A cache folder named inside the Trash (XDG_CACHE_HOME left pointing at
    // a folder the user threw away): nothing in it is offered, and Privacy's
    // row says why its trail was left out.
    void cacheFolderInTheTrash_data() { addToolRows({QString(""), {}, {}, {}, QString("")}); }
    void cacheFolderInTheTrash()
    {
        QFETCH(int, tool);
        FixtureHome fx(Places::Table::Linux);
        const QString trash = fx.path(".local/share/Trash");
        fx.writeFile(".local/share/Trash/files/cache/app/big.bin", 2'000'000);
        fx.writeText(".mozilla/firefox/p.default/prefs.js", "user_pref(\"a\", 1);\n");
        fx.writeFile(".local/share/Trash/files/cache/mozilla/firefox/p.default/cache2/x.bin", 700);
        qputenv("XDG_CACHE_HOME", FileFacts::encode(trash + "/files/cache"));

        QCOMPARE(within(offered(Tool(tool), {}), trash), QStringList());
        if (Tool(tool) == Tool::privacy) {
            const std::optional<PrivacyItem> cache = PrivacyScanner().scanBrowserCache();
            QVERIFY(cache);
            QCOMPARE(cache->leftOut, QStringLiteral("Left out: it lies in a Trash."));
        }
    }

    // A volume's trash met by a removal (a cache row naming it, a finding
    // that lies in it): its own folders are never taken, what lies in its
    // files folder goes for good, also on a volume mounted outside /tmp
    // (which the guard admits only for lying in this user's trash there).
    void removalsInAVolumeTrash_data()
    {
        QTest::addColumn<bool>("outsideTmp"); // the volume is mounted at /mnt, else in the fixture below /tmp
        QTest::addColumn<QString>("relative"); // below the volume's top; "U" this user's id
        QTest::addColumn<QString>("reason");   // why it stays; empty: it goes for good
        QTest::addRow("the trash's own folder") << false << ".Trash-U" << "Could not be removed: it is a Trash folder";
        QTest::addRow("its files folder") << false << ".Trash-U/files" << "Could not be removed: it lies in a Trash already";
        QTest::addRow("its info folder") << false << ".Trash-U/info" << "Could not be removed: it lies in a Trash already";
        QTest::addRow("an item in it") << false << ".Trash-U/files/old.bin" << "";
        QTest::addRow("an item in it, the volume outside /tmp") << true << ".Trash-U/files/old.bin" << "";
        QTest::addRow("its record, the volume outside /tmp")
            << true << ".Trash-U/info/old.bin.trashinfo" << "/mnt/.Trash-U/info/old.bin.trashinfo is outside the locations Morvane cleans.";
    }
    void removalsInAVolumeTrash()
    {
        QFETCH(bool, outsideTmp);
        QFETCH(QString, relative);
        QFETCH(QString, reason);
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
        FixtureHome fx(Places::Table::Linux);
        // /mnt shown anew in this namespace only: the machine's stays as it is.
        const QString top = outsideTmp ? QStringLiteral("/mnt") : fx.makeDir("/vol");
        QVERIFY2(MountNamespace::mountTmpfs(top), strerror(errno));
        const auto unmount = qScopeGuard([&] { MountNamespace::unmount(top); });
        const QString uid = QString::number(::getuid());
        QDir().mkpath(top + "/data");
        QFile file(top + "/data/old.bin");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(20'000, 'o'));
        file.close();
        QCOMPARE(Trash::moveToTrash(top + "/data/old.bin").value_or(QString()), top + "/.Trash-" + uid + "/files/old.bin");
        reason.replace("U", uid);

        const QString path = top + '/' + relative.replace("U", uid);
        const ScannerEngine::DeletionOutcome outcome =
            ScannerEngine().deleteItem(JunkItem::make(QFileInfo(path).fileName(), path, 20'000), true);
        QCOMPARE(outcome.reason, reason);
        QCOMPARE(outcome.fate, reason.isEmpty() ? ScannerEngine::Fate::deletedForGood : ScannerEngine::Fate::kept);
        QCOMPARE(FileFacts::exists(path), !reason.isEmpty());
        QVERIFY(!outcome.trashedURL);
        if (reason.isEmpty()) // with its record
            QVERIFY(!FileFacts::exists(top + "/.Trash-" + uid + "/info/old.bin.trashinfo"));
        else
            QVERIFY(FileFacts::exists(top + "/.Trash-" + uid + "/files/old.bin"));
    }
};

MORVANE_TEST_MAIN(TrashNotJunkTest)
#include "tst_trashnotjunk.moc"
