#include "TestMain.h"

#include "FixtureHome.h"
#include "MountNamespace.h"
#include "RemovalTestTools.h"

#include "core/AppStateNotes.h"
#include "core/DeletionGuard.h"
#include "core/ScannerEngine.h"
#include "core/SmartScanEngine.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/Trash.h"
#include "tools/duplicates/DuplicateScanner.h"
#include "tools/largefiles/LargeFileWalk.h"
#include "tools/privacy/BrowserProfiles.h"
#include "tools/privacy/PrivacyScanner.h"
#include "tools/systemdata/SystemDataEngine.h"
#include "tools/uninstaller/UninstallerEngine.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

// Another volume inside the home folder, the way a second disk, a container
// tool or a sync client puts one there: a small tmpfs whose folders and files
// bind mounts show in the home. Every tool's removal path meets it once; none
// takes it, and nothing on it changes.
namespace {

using Uninstaller = UninstallerEngine;

const QString kAcross = QStringLiteral("part of it lies on another volume");

// The small tmpfs at <root>/volume, with a few files, and the bind mounts
// that show parts of it in the home; all unmounted when it goes.
class OtherVolume {
public:
    explicit OtherVolume(const FixtureHome& fx) : m_fx(fx), m_top(fx.makeDir("/volume")) {}
    ~OtherVolume()
    {
        for (auto it = m_points.crbegin(); it != m_points.crend(); ++it)
            MountNamespace::unmount(*it);
    }
    OtherVolume(const OtherVolume&) = delete;
    OtherVolume& operator=(const OtherVolume&) = delete;

    // Mounts the tmpfs and writes its files; false (errno set) when it cannot.
    bool make()
    {
        if (!MountNamespace::mountTmpfs(m_top))
            return false;
        m_points << m_top;
        for (const auto& [name, bytes] : {std::pair{"cache/a.bin", 20'000}, {"cache/sub/b.bin", 30'000},
                                         {"data/c.bin", 40'000}, {"data/deep/d.bin", 5'000},
                                         {"data/Cookies", 8'000}}) {
            write(name, QByteArray(bytes, 'v'));
        }
        write("single.iso", content());
        return true;
    }

    // The content of the volume's single.iso (a home copy may hold it too).
    static QByteArray content()
    {
        QByteArray bytes(64 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char('a' + (i * 7) % 23);
        return bytes;
    }

    // Shows the volume's `what` at `relative` in the home (made as a folder or
    // an empty file, as `what` is); returns that path, empty on failure.
    QString show(const QString& what, const QString& relative)
    {
        const QString source = m_top + u'/' + what;
        const QString point = FileFacts::isDir(source) ? m_fx.makeDir(relative) : m_fx.writeFile(relative, 0);
        if (!MountNamespace::bind(source, point))
            return {};
        m_points << point;
        return point;
    }

    // The SHA-256 of every file on the volume, by path.
    QMap<QString, QByteArray> checksums() const
    {
        QMap<QString, QByteArray> sums;
        QDirIterator it(m_top, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                sums.insert(path, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
        }
        return sums;
    }

private:
    void write(const QString& relative, const QByteArray& bytes)
    {
        const QString path = m_top + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    const FixtureHome& m_fx;
    const QString m_top;
    QStringList m_points; // in mounting order
};

// An AppImage of `bytes` at `relative`: an ELF header with the AppImage mark.
QString makeAppImage(const FixtureHome& fx, const QString& relative, qint64 bytes)
{
    QByteArray head("\x7f" "ELF\x02\x01\x01\x00" "AI\x02", 11);
    head += QByteArray(int(bytes - head.size()), 'x');
    return fx.writeText(relative, head);
}

Uninstaller::AppInfo listedApp(const QString& id)
{
    Uninstaller engine;
    for (const auto& app : engine.installedApps()) {
        if (app.bundleID == id)
            return app;
    }
    return {};
}

QStringList urls(const QList<Uninstaller::ResidualFile>& leftovers)
{
    QStringList out;
    for (const auto& leftover : leftovers)
        out << leftover.url;
    return out;
}

DeletionGuard::Scope residuals() { return DeletionGuard::Scope::makeResiduals({QStringLiteral("quillmark")}); }

ScannerEngine::PickedFile picked(const QString& path)
{
    return {path, QFileInfo(path).fileName(), 1000, ScannerEngine::factsOf(path), std::nullopt};
}

// Puts an entry in the home Trash as a move there would have: its record
// names `original`.
QString trashed(const FixtureHome& fx, const QString& name, const QString& original)
{
    fx.writeText(".local/share/Trash/info/" + name + ".trashinfo",
                 "[Trash Info]\nPath=" + FileFacts::encode(original).toPercentEncoding("/")
                     + "\nDeletionDate=2024-01-01T10:00:00\n");
    return fx.path(".local/share/Trash/files/" + name);
}

} // namespace

class MountedVolumesTest : public QObject {
    Q_OBJECT

    enum class Path {
        privacyMountPoint,    // a browser cache folder that is a mount point
        privacyMountInside,   // a browser cache folder with a mount deep inside
        privacyMountedCache,  // ~/.cache on the volume: its trails are like any other
        privacyNetworkMounted, // a Chromium profile's Network folder on the volume
        privacyEntrySwapped,  // an entry of a cache folder swapped for a mount point while it is cleared
        privacyFolderSwapped, // the cache folder itself swapped for one
        uninstallerFolder,    // an app's leftover folder with a mount inside
        uninstallerFile,      // an app's leftover that is a single file mounted there
        largeFiles,           // a single file mounted in Downloads
        duplicates,           // the same, with a copy of its content in the home
        emptyTrash,           // a trashed folder with a mount inside
        putBack,              // the same, put back
        smartScanMountInside, // a cache folder with a mount inside
    };

    // Clears `item` (listed before the mount was made), which clears nothing
    // of it; the reason it is left.
    static QString clearsNothing(const PrivacyItem& item)
    {
        const PrivacyCleanResult result = PrivacyScanner().clean({item});
        [&] {
            QCOMPARE(result.freed, qint64(0));
            QVERIFY(result.cleared.isEmpty());
            QCOMPARE(result.notCleared.size(), 1);
        }();
        return result.notCleared.value(0).reason;
    }

    // Runs `path` against the volume: checks what the tool lists and leaves
    // in place, and answers the reason its removal gave.
    static void run(Path path, FixtureHome& fx, OtherVolume& volume, QString& reason)
    {
        switch (path) {
        case Path::privacyMountPoint: {
            fx.writeText(".mozilla/firefox/p.default/prefs.js", "user_pref(\"a\", 1);\n");
            const QString cache = volume.show("cache", ".cache/mozilla/firefox/p.default");
            QVERIFY(!cache.isEmpty());
            // The other disk's bytes are not counted; the row says why.
            const auto found = PrivacyScanner().scanBrowserCache();
            QVERIFY(found);
            QVERIFY(found->offersNothing());
            QCOMPARE(found->size, qint64(0));
            QCOMPARE(found->leftOut, QStringLiteral("Left out: it is where another volume is mounted."));
            // Cleared as listed before the mount was made.
            PrivacyItem item;
            item.category = PrivacyCategory::browserCache;
            item.trails = BrowserProfiles::cacheTrails();
            QCOMPARE(item.trails.size(), 1);
            QCOMPARE(item.trails[0].path, cache);
            reason = clearsNothing(item);
            return;
        }
        case Path::privacyMountInside: {
            fx.writeText(".mozilla/firefox/p.default/prefs.js", "user_pref(\"a\", 1);\n");
            const QString own = fx.writeFile(".cache/mozilla/firefox/p.default/own.bin", 1000);
            const QString kept = fx.writeFile(".cache/mozilla/firefox/p.default/cache2/x.bin", 700);
            QVERIFY(!volume.show("data", ".cache/mozilla/firefox/p.default/cache2/deep/mnt").isEmpty());
            const auto item = PrivacyScanner().scanBrowserCache();
            QVERIFY(item);
            QCOMPARE(item->size, qint64(1700)); // what lies on the home's own disk
            const PrivacyCleanResult result = PrivacyScanner().clean({*item});
            QCOMPARE(result.freed, qint64(1000));
            QVERIFY(!FileFacts::exists(own));
            QVERIFY(FileFacts::exists(kept)); // the entry holding the mount stays whole
            QCOMPARE(result.notCleared.size(), 1);
            reason = result.notCleared[0].reason;
            return;
        }
        case Path::privacyMountedCache: {
            // The whole ~/.cache on the volume, as a tmpfs or a second disk
            // mounted there: the profile's cache in it is counted and cleared,
            // and nothing else of the volume changes.
            fx.writeText(".mozilla/firefox/p.default/prefs.js", "user_pref(\"a\", 1);\n");
            QVERIFY(!volume.show("cache", ".cache").isEmpty());
            const QString entry = fx.writeFile(".cache/mozilla/firefox/p.default/cache2/entries/x.bin", 700);
            fx.writeFile(".cache/mozilla/firefox/p.default/startupCache/y.bin", 300);
            const auto item = PrivacyScanner().scanBrowserCache();
            QVERIFY(item);
            QCOMPARE(item->size, qint64(1000));
            QVERIFY(item->leftOut.isEmpty());
            const PrivacyCleanResult result = PrivacyScanner().clean({*item});
            QCOMPARE(result.cleared, QList<QUuid>{item->id});
            QCOMPARE(result.freed, qint64(1000));
            QVERIFY(!FileFacts::exists(entry));
            QCOMPARE(QDir(fx.path(".cache/mozilla/firefox/p.default")).entryList(QDir::AllEntries | QDir::Hidden
                                                                                 | QDir::NoDotAndDotDot),
                     QStringList());
            QVERIFY(FileFacts::isDir(fx.path(".cache/mozilla/firefox/p.default"))); // the folder stays
            return;
        }
        case Path::privacyNetworkMounted: {
            // The Network folder of a Chromium profile on the volume, with the
            // profile's Cookies in it: left, the row saying why.
            fx.writeFile(".config/chromium/Default/Preferences", 10);
            const QString network = volume.show("data", ".config/chromium/Default/Network");
            QVERIFY(!network.isEmpty());
            const auto found = PrivacyScanner().scanBrowserCookies();
            QVERIFY(found);
            QVERIFY(found->offersNothing());
            QCOMPARE(found->leftOut, QStringLiteral("Left out: it lies on another volume than its browser profile."));
            // Cleared as listed before the mount was made.
            PrivacyItem item;
            item.category = PrivacyCategory::browserCookies;
            for (const PrivacyTrail& trail : BrowserProfiles::cookieTrails()) {
                if (trail.path == network + "/Cookies")
                    item.trails << trail;
            }
            QCOMPARE(item.trails.size(), 1);
            reason = clearsNothing(item);
            return;
        }
        case Path::privacyEntrySwapped:
        case Path::privacyFolderSwapped: {
            // Between the listing of a cache folder and the removal of its
            // entries, an entry (or the folder itself) is swapped for a mount
            // point of the volume holding the same names: only the entries
            // listed, in the folder opened, go.
            fx.writeText(".mozilla/firefox/p.default/prefs.js", "user_pref(\"a\", 1);\n");
            const QString cache = fx.path(".cache/mozilla/firefox/p.default");
            const QString own = fx.writeFile(".cache/mozilla/firefox/p.default/a.bin", 100);
            fx.writeFile(".cache/mozilla/firefox/p.default/sub/b.bin", 200);
            const auto item = PrivacyScanner().scanBrowserCache();
            QVERIFY(item);
            QCOMPARE(item->size, qint64(300));
            const bool whole = path == Path::privacyFolderSwapped;
            const QString aside = fx.path(".cache/mozilla/firefox/p.aside");
            QString shown;
            PrivacyScanner::setFolderListedHook([&](const QString& folder) {
                const QString swapped = whole ? folder : folder + "/sub";
                if (FileOps::renameNoReplace(swapped, aside) && QDir().mkdir(swapped))
                    shown = volume.show("cache", swapped.mid(fx.home().size() + 1));
            });
            const auto noHook = qScopeGuard([] { PrivacyScanner::setFolderListedHook({}); });
            const PrivacyCleanResult result = PrivacyScanner().clean({*item});
            QCOMPARE(shown, whole ? cache : cache + "/sub");
            if (whole) {
                // The folder opened was cleared where it went; what its path names now stays.
                QCOMPARE(result.cleared, QList<QUuid>{item->id});
                QCOMPARE(QDir(aside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
                QCOMPARE(result.freed, qint64(300));
                return;
            }
            QVERIFY(result.cleared.isEmpty());
            QCOMPARE(result.notCleared.size(), 1);
            QVERIFY(!FileFacts::exists(own));
            QVERIFY(FileFacts::exists(aside + "/b.bin")); // moved out of the trail, not by the clear
            QCOMPARE(result.freed, qint64(100));
            reason = result.notCleared[0].reason;
            return;
        }
        case Path::uninstallerFolder: {
            const QString app = makeAppImage(fx, "Applications/Quillmark-1.0.AppImage", 300);
            const QString settings = fx.writeFile(".config/quillmark/settings", 20);
            const Uninstaller::AppInfo info = listedApp("Quillmark");
            Uninstaller engine;
            const auto leftovers = engine.findResiduals(info);
            QCOMPARE(urls(leftovers), QStringList{fx.path(".config/quillmark")});
            // Mounted after the review (one holding a mount is not offered).
            QVERIFY(!volume.show("data", ".config/quillmark/mnt").isEmpty());
            QVERIFY(engine.findResiduals(info).isEmpty());
            const auto result = engine.uninstall(info, leftovers);
            QVERIFY(result.appRemoved);
            QVERIFY(!FileFacts::exists(app));
            QCOMPARE(result.leftoversMoved, 0);
            QCOMPARE(result.leftoversLeft, 1);
            QVERIFY(FileFacts::exists(settings));
            reason = ScannerEngine().trashURL(picked(fx.path(".config/quillmark")), residuals()).reason;
            return;
        }
        case Path::uninstallerFile: {
            makeAppImage(fx, "Applications/Quillmark-1.0.AppImage", 300);
            const QString own = fx.writeFile(".local/share/quillmark.conf", 40);
            const QString mounted = volume.show("single.iso", ".config/quillmark.conf");
            QVERIFY(!mounted.isEmpty());
            const auto leftovers = Uninstaller().findResiduals(listedApp("Quillmark"));
            QCOMPARE(urls(leftovers), QStringList{own}); // never the mounted file
            reason = ScannerEngine().trashURL(picked(mounted), residuals()).reason;
            return;
        }
        case Path::largeFiles: {
            const QString own = fx.writeFile("Downloads/own.iso", 70'000);
            const QString mounted = volume.show("single.iso", "Downloads/single.iso");
            QVERIFY(!mounted.isEmpty());
            LargeFileWalk::Settings settings;
            settings.roots = {fx.path("Downloads")};
            settings.threshold = 50'000;
            QStringList found;
            LargeFileWalk(settings).run({}, [&found](LargeFileWalk::Publication&& p) {
                for (const LargeFile& file : p.found)
                    found << file.url;
            });
            QCOMPARE(found, QStringList{own});
            const auto results = ScannerEngine().trashFileResults({picked(mounted)}, {});
            QCOMPARE(results.size(), 1);
            QVERIFY(!results[0].moved);
            QCOMPARE(QDir(fx.path("Downloads")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     (QStringList{"own.iso", "single.iso"})); // no trash of the volume's made there
            reason = results[0].reason;
            return;
        }
        case Path::duplicates: {
            const QString copy = fx.writeText("Documents/copy.iso", OtherVolume::content());
            const QString mounted = volume.show("single.iso", "Downloads/single.iso");
            QVERIFY(!mounted.isEmpty());
            const auto groups = DuplicateScanner().findDuplicates({fx.path("Documents"), fx.path("Downloads")}, 1, {});
            QVERIFY(groups.isEmpty()); // the mounted copy is no copy of the home's
            // Kept as it was listed before the mount was made: the home's own
            // copy does not go while the one kept lies on the other volume.
            ScannerEngine::PickedFile home = picked(copy);
            home.keeper = ScannerEngine::Keeper{mounted, *ScannerEngine::factsOf(mounted)};
            ScannerEngine::PickedFile other = picked(mounted);
            other.keeper = ScannerEngine::Keeper{copy, *ScannerEngine::factsOf(copy)};
            const auto results = ScannerEngine().trashFileResults({home, other}, {});
            QCOMPARE(results.size(), 2);
            for (const auto& result : results) {
                QVERIFY(!result.moved);
                if (result.url == copy)
                    QCOMPARE(result.reason, QStringLiteral("The copy to keep has changed or is gone."));
                else
                    reason = result.reason;
            }
            QCOMPARE(FileFacts::stat(copy)->logicalSize, qint64(OtherVolume::content().size()));
            return;
        }
        case Path::emptyTrash: {
            const QString folder = trashed(fx, "old", fx.path("old"));
            const QString own = fx.writeFile(".local/share/Trash/files/old/own.bin", 100);
            QVERIFY(!volume.show("data", ".local/share/Trash/files/old/deep/mnt").isEmpty());
            const QString other = trashed(fx, "other.bin", fx.path("other.bin"));
            fx.writeFile(".local/share/Trash/files/other.bin", 3000);
            const qint64 otherSize = ScannerEngine::allocatedSize(other);
            QCOMPARE(ScannerEngine().emptyTrash(), otherSize);
            QVERIFY(!FileFacts::exists(other));
            QVERIFY(FileFacts::exists(own));
            QVERIFY(FileFacts::exists(fx.path(".local/share/Trash/info/old.trashinfo")));
            reason = ScannerEngine().deleteItem(JunkItem::make("old", folder, 100), true).reason;
            return;
        }
        case Path::putBack: {
            const QString original = fx.path("restored/back");
            const QString folder = trashed(fx, "back", original);
            fx.writeFile(".local/share/Trash/files/back/own.bin", 100);
            QVERIFY(!volume.show("data", ".local/share/Trash/files/back/mnt").isEmpty());
            QVERIFY(!ScannerEngine().restore(folder, original));
            int error = 0;
            QVERIFY(!Trash::putBack(folder, original, &error));
            QCOMPARE(error, EXDEV);
            QVERIFY(!FileFacts::exists(fx.path("restored"))); // its former place is not made again
            QVERIFY(FileFacts::exists(fx.path(".local/share/Trash/info/back.trashinfo")));
            QVERIFY(makeScannerEngine()->holdsMount(folder));
            reason = AppStateNotes::couldNotPutBack(AppState::PutBackProblem::onAnotherVolume);
            return;
        }
        case Path::smartScanMountInside: {
            // Not offered (no removal takes it whole) and never ticked by
            // default, while the cache folder beside it is; System Data
            // shows it, never offers it.
            const QString own = fx.path(".cache/org.example.tool");
            fx.writeFile(".cache/org.example.tool/data.bin", 2'000'000);
            const QString held = fx.path(".cache/org.example.held");
            fx.writeFile(".cache/org.example.held/own.bin", 2'000'000);
            QVERIFY(!volume.show("data", ".cache/org.example.held/mnt").isEmpty());
            QStringList offered;
            for (const CleanCategory& category : ScannerEngine().scanAll(CancelToken(), {}, {})) {
                for (const JunkItem& item : category.items)
                    offered << item.path;
            }
            QVERIFY2(offered.contains(own), qPrintable(offered.join(' ')));
            QVERIFY(!offered.contains(held));
            QList<SystemDataItem> shown(2);
            shown[0].path = own;
            shown[1].path = held;
            SystemDataEngine::labelByGuard(shown);
            QVERIFY(shown[0].isRemovable());
            QVERIFY(!shown[1].isRemovable());
            reason = ScannerEngine().deleteItem(JunkItem::make("org.example.held", held, 4000), true).reason;
            return;
        }
        }
    }

private slots:
    // One row per tool's removal path: the tool neither lists the other
    // volume's files nor removes them; its removal refuses with the reason,
    // and every file on the volume keeps its content.
    void noRemovalReachesAcross_data()
    {
        QTest::addColumn<int>("path");
        QTest::addColumn<QString>("reason");
        const QString removed = QStringLiteral("Could not be removed: ") + kAcross;
        const QString moved = QStringLiteral("Could not be moved: ") + kAcross;
        QTest::addRow("Privacy: a cache folder that is a mount point") << int(Path::privacyMountPoint) << removed;
        QTest::addRow("Privacy: a cache folder with a mount inside") << int(Path::privacyMountInside) << removed;
        QTest::addRow("Privacy: the cache folder of the home on the volume") << int(Path::privacyMountedCache)
                                                                             << QString();
        QTest::addRow("Privacy: a profile's Network folder on the volume") << int(Path::privacyNetworkMounted)
                                                                           << removed;
        QTest::addRow("Privacy: a cache folder's entry swapped for a mount point while cleared")
            << int(Path::privacyEntrySwapped) << removed;
        QTest::addRow("Privacy: a cache folder swapped for a mount point while cleared")
            << int(Path::privacyFolderSwapped) << QString();
        QTest::addRow("Uninstaller: a leftover folder with a mount inside") << int(Path::uninstallerFolder) << moved;
        QTest::addRow("Uninstaller: a leftover file mounted there") << int(Path::uninstallerFile) << moved;
        QTest::addRow("Large Files: a file mounted in Downloads") << int(Path::largeFiles) << moved;
        QTest::addRow("Duplicates: a mounted file with a home copy") << int(Path::duplicates) << moved;
        QTest::addRow("Empty Trash: a mount in the Trash") << int(Path::emptyTrash) << removed;
        QTest::addRow("Smart Scan: a cache folder with a mount inside") << int(Path::smartScanMountInside) << moved;
        QTest::addRow("Put Back: a mount in the Trash") << int(Path::putBack)
                                                        << QStringLiteral("Could not be put back: ") + kAcross + '.';
    }
    void noRemovalReachesAcross()
    {
        QFETCH(int, path);
        QFETCH(QString, reason);
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
        FixtureHome fx(Places::Table::Linux);
        OtherVolume volume(fx);
        // Mounts can be made here: a fixture that cannot be is a failure.
        QVERIFY2(volume.make(), strerror(errno));
        const QMap<QString, QByteArray> before = volume.checksums();
        QCOMPARE(before.size(), 6);

        QString given;
        run(Path(path), fx, volume, given);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(given, reason);
        QCOMPARE(volume.checksums(), before);
    }

    // A move the Trash cannot make says why, in words of what is there: a
    // volume without a Trash this user can use, a read-only one, a folder of
    // the home's own disk mounted again in the home (a bind mount), read-only
    // or not. The item stays, and no record is left.
    void moveOutOfTheTrashsReachSaysWhy_data()
    {
        QTest::addColumn<QString>("arrangement");
        QTest::addColumn<QString>("reason");
        QTest::addRow("a volume without a Trash it can have") << "no trash" << "its volume has no Trash it can go to";
        QTest::addRow("a read-only volume") << "read-only" << "its volume is read-only";
        QTest::addRow("a bind mount of the home's disk")
            << "bind" << "it lies where a folder of its disk is mounted again, out of the Trash's reach";
        QTest::addRow("a read-only bind mount") << "read-only bind" << "its volume is read-only";
    }
    void moveOutOfTheTrashsReachSaysWhy()
    {
        QFETCH(QString, arrangement);
        QFETCH(QString, reason);
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
        FixtureHome fx(Places::Table::Linux);
        const QString point = fx.makeDir(".cache/place");
        const bool bind = arrangement.endsWith("bind");
        const QString source = fx.makeDir("/data");
        QVERIFY2(bind ? MountNamespace::bind(source, point) : MountNamespace::mountTmpfs(point), strerror(errno));
        const auto unmount = qScopeGuard([&] { MountNamespace::unmount(point); });
        const QString item = fx.writeFile(".cache/place/x.bin", 5000);
        if (arrangement == "no trash") // something else holds the name of its trash
            fx.writeFile(".cache/place/.Trash-" + QString::number(::getuid()), 10);
        if (arrangement.startsWith("read-only"))
            QVERIFY2(::mount(nullptr, QFile::encodeName(point).constData(), nullptr,
                             MS_REMOUNT | MS_RDONLY | (bind ? MS_BIND : 0), nullptr) == 0,
                     strerror(errno));

        const auto outcome = ScannerEngine().deleteItem(JunkItem::make("x.bin", item, 5000), true);
        QCOMPARE(outcome.reason, "Could not be moved: " + reason);
        QCOMPARE(outcome.reclaimed, qint64(0));
        const auto picked = ScannerEngine().trashURL({item, "x.bin", 5000}, DeletionGuard::Scope::makeJunk());
        QCOMPARE(picked.reason, "Could not be moved: " + reason);
        QVERIFY(FileFacts::exists(item));
        QCOMPARE(QDir(fx.trashInfo()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // An item on another volume goes to that volume's own trash (no copy),
    // its record holds the path relative to the volume's top folder, and it
    // comes back from there.
    void otherVolumeRoundTrip()
    {
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
        FixtureHome fx(Places::Table::Linux);
        OtherVolume volume(fx);
        QVERIFY2(volume.make(), strerror(errno));
        const QString top = fx.path("/volume");
        const auto write = [](const QString& path) {
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(path.toUtf8()) > 0;
        };
        const QString first = top + "/a/report.txt";
        const QString second = top + "/b/report.txt";
        QVERIFY(write(first) && write(second));

        const auto t1 = Trash::moveToTrash(first);
        const auto t2 = Trash::moveToTrash(second);
        QVERIFY(t1 && t2);
        const QString files = top + "/.Trash-" + QString::number(::getuid()) + "/files";
        QCOMPARE(*t1, files + "/report.txt");
        QCOMPARE(*t2, files + "/report 2.txt");
        QCOMPARE(FileFacts::stat(*t1)->id.device, FileFacts::stat(top)->id.device);
        // Relative to the top folder, also for the second item of that volume.
        QCOMPARE(RemovalTest::recordedPath(*t1), QStringLiteral("a/report.txt"));
        QCOMPARE(RemovalTest::recordedPath(*t2), QStringLiteral("b/report.txt"));
        QCOMPARE(RemovalTest::namesIn(fx.trashFiles()), QStringList());

        QVERIFY(ScannerEngine().restore(*t1, first));
        QCOMPARE(RemovalTest::contentOf(first), first.toUtf8());
        QVERIFY(!RemovalTest::present(RemovalTest::recordPath(*t1)));
        QVERIFY(Trash::removeForGood(*t2));
        QVERIFY(!RemovalTest::present(*t2));
        QVERIFY(!RemovalTest::present(RemovalTest::recordPath(*t2)));
    }
};

MORVANE_TEST_MAIN(MountedVolumesTest)
#include "tst_mountedvolumes.moc"
