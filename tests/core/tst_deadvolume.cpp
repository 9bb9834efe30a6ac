#include "TestMain.h"

#include "DeadMount.h"
#include "FixtureHome.h"
#include "MountNamespace.h"

#include "core/AllocatedSizeWalk.h"
#include "core/DiskEvents.h"
#include "core/DiskMonitor.h"
#include "core/FolderWalk.h"
#include "core/PermissionsManager.h"
#include "core/ScanCoordinator.h"
#include "core/ScannerEngine.h"
#include "core/ToolActivity.h"
#include "core/TrashMonitor.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/Mounts.h"
#include "platform/Trash.h"
#include "platform/VolumeLooks.h"
#include "tools/duplicates/DuplicateFinderModel.h"
#include "tools/duplicates/DuplicateScanner.h"
#include "tools/largefiles/LargeFileFinderModel.h"
#include "tools/largefiles/LargeFileLocks.h"
#include "tools/largefiles/LargeFileWalk.h"
#include "tools/privacy/PrivacyScanner.h"
#include "tools/storage/DiskCompositionEngine.h"
#include "tools/storage/StoragePaneModel.h"
#include "tools/systemdata/SystemDataEngine.h"

#include <QCoroTask>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QtConcurrent>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <unistd.h>

// A volume that never answers (a FUSE file system whose requests nobody
// reads, as a network share whose server is gone), in a mount namespace of
// the test's own: no walk waits on one mounted below the folders it walks,
// the Trash monitor reads the trashes on a worker while the window's thread
// goes on, a volume that does not answer is left out and looked at again
// only once its look ended, and emptying the Trash ends.
namespace {

const QByteArray kLocal = "fuse.stub";
const QByteArray kNetwork = "fuse.sshfs";

// Runs `work` on a thread of its own and waits for its end (a generous
// bound). A work that still waits then is freed by taking the dead mounts
// away (the looks at them fail) and counts as having waited on them: false.
bool endsBeside(std::initializer_list<DeadMount*> dead, const std::function<void()>& work)
{
    QFuture<void> done = QtConcurrent::run(work);
    const bool ended = QTest::qWaitFor([&] { return done.isFinished(); }, 30'000);
    if (!ended) {
        for (DeadMount* mount : dead)
            mount->release();
        done.waitForFinished();
    }
    return ended;
}
bool endsBeside(DeadMount& dead, const std::function<void()>& work) { return endsBeside({&dead}, work); }

bool settled(const TrashMonitor& monitor)
{
    return QTest::qWaitFor([&] { return !monitor.isReading() && !monitor.isMeasuring(); }, 30'000);
}

QString uid() { return QString::number(::getuid()); }

} // namespace

class DeadVolumeTest : public QObject {
    Q_OBJECT

    enum class Walk {
        folderSize,      // the one walk that measures (smart scan, Storage, System Data, Privacy)
        appCaches,       // the smart scan's caches folder, entry by entry
        systemDataCaches, // System Data's caches folder, entry by entry
        systemDataHidden, // System Data's hidden folders of the home
        privacyCache,    // a browser cache folder, scanned and cleared
        privacyTrail,    // a browser cache folder that is itself the dead mount
        largeFiles,
        duplicates,
    };

    // Runs `walk` with dead mounts made in its folders, on a thread of its
    // own; checks what it found beside them.
    static void run(Walk walk, FixtureHome& fx, DeadMount& folder, DeadMount& file)
    {
        const auto mount = [&](DeadMount& dead, const QString& point) {
            QVERIFY2(dead.mount(point, kLocal), strerror(errno));
        };
        switch (walk) {
        case Walk::folderSize: {
            const QString place = fx.makeDir(".cache/app");
            fx.writeFile(".cache/app/own.bin", 50'000);
            fx.writeFile(".cache/app/sub/deeper/own.bin", 20'000);
            const QString point = fx.makeDir(".cache/app/sub/dead");
            const QString filePoint = fx.writeFile(".cache/app/sub/dead.bin", 0);
            const qint64 own = FolderWalk::measure(place).bytes - FileFacts::allocatedSize(point);
            mount(folder, point);
            mount(file, filePoint);
            qint64 measured = -1;
            QVERIFY(endsBeside({&folder, &file}, [&] { measured = FolderWalk::measure(place).bytes; }));
            QCOMPARE(measured, own);
            return;
        }
        case Walk::appCaches: {
            fx.writeFile(".cache/app/own.bin", 2'000'000);
            mount(folder, fx.makeDir(".cache/dead"));
            mount(file, fx.writeFile(".cache/dead.bin", 0));
            std::optional<CleanCategory> found;
            QVERIFY(endsBeside({&folder, &file}, [&] { found = ScannerEngine().scanAppCaches(); }));
            QVERIFY(found);
            QCOMPARE(found->items.size(), 1);
            QCOMPARE(found->items[0].path, fx.path(".cache/app"));
            return;
        }
        case Walk::systemDataCaches:
        case Walk::systemDataHidden: {
            const bool hidden = walk == Walk::systemDataHidden;
            const QString folderPoint = fx.makeDir(hidden ? ".dead" : ".cache/dead");
            const QString filePoint = fx.writeFile(hidden ? ".dead.bin" : ".cache/dead.bin", 0);
            fx.writeFile(hidden ? ".own/own.bin" : ".cache/own/own.bin", 30'000'000);
            mount(folder, folderPoint);
            mount(file, filePoint);
            QList<SystemDataItem> items;
            QVERIFY(endsBeside({&folder, &file}, [&] {
                SystemDataEngine engine;
                items = hidden ? engine.scanOtherLibrary() : engine.scanAppCaches();
            }));
            QStringList paths;
            for (const SystemDataItem& item : items)
                paths << item.path;
            QCOMPARE(paths, QStringList{fx.path(hidden ? ".own" : ".cache/own")});
            return;
        }
        case Walk::privacyCache: {
            fx.writeFile(".config/chromium/Default/Preferences", 10);
            const QString own = fx.writeFile(".cache/chromium/Default/own.bin", 700);
            const QString kept = fx.writeFile(".cache/chromium/Default/Cache/a.bin", 300);
            mount(folder, fx.makeDir(".cache/chromium/Default/Cache/dead"));
            mount(file, fx.writeFile(".cache/chromium/Default/dead.bin", 0));
            std::optional<PrivacyItem> item;
            QVERIFY(endsBeside({&folder, &file}, [&] { item = PrivacyScanner().scanBrowserCache(); }));
            QVERIFY(item);
            QCOMPARE(item->size, qint64(1000));
            PrivacyCleanResult result;
            QVERIFY(endsBeside({&folder, &file}, [&] { result = PrivacyScanner().clean({*item}); }));
            QCOMPARE(result.freed, qint64(700));
            QVERIFY(!FileFacts::exists(own));
            QVERIFY(FileFacts::exists(kept)); // its folder holds the dead mount: it stays whole
            QCOMPARE(result.notCleared.size(), 1);
            QCOMPARE(result.notCleared[0].reason, QStringLiteral("Could not be removed: part of it lies on another volume"));
            return;
        }
        case Walk::privacyTrail: {
            fx.writeFile(".config/chromium/Default/Preferences", 10);
            mount(folder, fx.makeDir(".cache/chromium/Default"));
            mount(file, fx.writeFile(".config/chromium/Default/Cookies", 0));
            std::optional<PrivacyItem> cache, cookies;
            QVERIFY(endsBeside({&folder, &file}, [&] {
                PrivacyScanner scanner;
                cache = scanner.scanBrowserCache();
                cookies = scanner.scanBrowserCookies();
            }));
            for (const auto& found : {cache, cookies}) {
                QVERIFY(found);
                QVERIFY(found->offersNothing());
                QCOMPARE(found->leftOut, QStringLiteral("Left out: it is where another volume is mounted."));
            }
            return;
        }
        case Walk::largeFiles: {
            const QString own = fx.writeFile("Downloads/own.iso", 70'000);
            mount(folder, fx.makeDir("Downloads/dead"));
            mount(file, fx.writeFile("Downloads/dead.iso", 0));
            LargeFileWalk::Settings settings;
            settings.roots = {fx.path("Downloads")};
            settings.threshold = 50'000;
            QStringList found;
            QVERIFY(endsBeside({&folder, &file}, [&] {
                LargeFileWalk(settings).run({}, [&found](LargeFileWalk::Publication&& p) {
                    for (const LargeFile& f : p.found)
                        found << f.url;
                });
            }));
            QCOMPARE(found, QStringList{own});
            return;
        }
        case Walk::duplicates: {
            const QByteArray content(40'000, 'd');
            const QString a = fx.writeText("Documents/a.bin", content);
            const QString b = fx.writeText("Documents/sub/b.bin", content);
            mount(folder, fx.makeDir("Documents/dead"));
            mount(file, fx.writeFile("Documents/sub/dead.bin", 0));
            QList<DuplicateGroup> groups;
            QVERIFY(endsBeside({&folder, &file}, [&] { groups = DuplicateScanner().findDuplicates({fx.path("Documents")}, 1, {}); }));
            QCOMPARE(groups.size(), 1);
            QStringList copies;
            for (const DuplicateFile& f : groups[0].files)
                copies << f.url;
            copies.sort();
            QCOMPARE(copies, (QStringList{a, b}));
            return;
        }
        }
    }

    enum class Tool { largeFiles, duplicates, storage };

    // A tool's pane over services of its own, with the real engine: a run to
    // its end, what it left out, what it says of that, what it found.
    struct ToolRig {
        FixtureHome& fx;
        ToolActivity activity{nullptr};
        ScanCoordinator coordinator{fx.defaults()};
        PermissionsManager permissions{nullptr};
        DiskEvents events;
        DiskMonitor monitor{nullptr};
        std::unique_ptr<QObject> pane;
        std::function<bool()> runToEnd; // false when the run did not end
        std::function<QStringList()> leftOut;
        std::function<QString()> says;
        std::function<QStringList()> found;

        ToolRig(FixtureHome& home, Tool tool) : fx(home)
        {
            const QString music = fx.path("Music");
            switch (tool) {
            case Tool::largeFiles: {
                fx.writeFile("Videos/film.mkv", 110'000'000, true);
                auto* m = new LargeFileFinderModel({activity, coordinator, permissions, events});
                pane.reset(m);
                m->setRoots([this, music] { return QStringList{music, fx.path("Videos")}; });
                runToEnd = [m] {
                    QSignalSpy finished(m, &LargeFileFinderModel::scanFinished);
                    m->startScan();
                    return finished.wait(30'000);
                };
                leftOut = [m] { return m->leftOut(); };
                says = [m] { return m->subtitle(); };
                found = [m] {
                    QStringList names;
                    for (const LargeFile& f : m->files())
                        names << f.name();
                    return names;
                };
                return;
            }
            case Tool::duplicates: {
                const QByteArray content(40'000, 'd');
                fx.writeText("Documents/a.bin", content);
                fx.writeText("Documents/sub/b.bin", content);
                auto* m = new DuplicateFinderModel({activity, coordinator, permissions, events, {}, {}});
                pane.reset(m);
                m->setMinSizeMB(0);
                runToEnd = [m, music] {
                    QSignalSpy finished(m, &DuplicateFinderModel::scanFinished);
                    if (m->scanDirs().contains(music))
                        m->startScan();
                    else
                        m->addFolders({music}); // the first folder added scans
                    return finished.wait(30'000);
                };
                leftOut = [m] { return m->leftOut(); };
                says = [m] { return m->headerSubtitle(); };
                found = [m] {
                    QStringList copies;
                    for (const DuplicateGroup& g : m->groups())
                        for (const DuplicateFile& f : g.files)
                            copies << QFileInfo(f.url).fileName();
                    copies.sort();
                    return copies;
                };
                return;
            }
            case Tool::storage: {
                fx.writeFile("Documents/report.pdf", 3'000'000);
                auto* m = new StoragePaneModel(StoragePaneModel::Services{
                    activity, coordinator, permissions, monitor, [] { return std::make_shared<DiskCompositionEngine>(); }});
                pane.reset(m);
                runToEnd = [m] {
                    QSignalSpy returned(m, &StoragePaneModel::workerReturned);
                    m->startMeasuring();
                    return returned.wait(60'000) && !m->isMeasuring();
                };
                leftOut = [m] { return m->composition() ? m->composition()->leftOut : QStringList{"none"}; };
                says = [m] { return m->leftOutNote(); };
                found = [m] {
                    QStringList ids;
                    for (const DiskComposition::Bucket& b : m->composition()->buckets)
                        if (b.id != DiskComposition::systemId())
                            ids << b.id;
                    return ids;
                };
                return;
            }
            }
        }
    };

private slots:
    void initTestCase()
    {
        // Before any thread starts: the threads started later share the namespace.
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
    }

    // Every walk passes over a folder and a file where a volume that never
    // answers is mounted, without a look at them: it ends, and finds what
    // lies beside them.
    void noWalkWaitsOnADeadMount_data()
    {
        QTest::addColumn<int>("walk");
        QTest::addRow("a folder's size (smart scan, Storage, System Data, Privacy)") << int(Walk::folderSize);
        QTest::addRow("smart scan: App Caches, entry by entry") << int(Walk::appCaches);
        QTest::addRow("System Data: the caches folder, entry by entry") << int(Walk::systemDataCaches);
        QTest::addRow("System Data: the home's hidden folders") << int(Walk::systemDataHidden);
        QTest::addRow("Privacy: a cache folder scanned and cleared") << int(Walk::privacyCache);
        QTest::addRow("Privacy: trails that are dead mounts themselves") << int(Walk::privacyTrail);
        QTest::addRow("Large Files") << int(Walk::largeFiles);
        QTest::addRow("Duplicates") << int(Walk::duplicates);
    }
    void noWalkWaitsOnADeadMount()
    {
        QFETCH(int, walk);
        FixtureHome fx(Places::Table::Linux);
        DeadMount folder, file;
        run(Walk(walk), fx, folder, file);
    }

    // A tool's own folder is a volume that never answers: the tool ends with
    // what its other folders hold and names the one it left out; later runs
    // leave it out without a look while that look hangs, so no thread piles
    // up; once it answers it is walked again.
    void aToolsOwnFolderThatDoesNotAnswer_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QStringList>("found");
        QTest::addRow("Large Files: a root") << int(Tool::largeFiles) << QStringList{"film.mkv"};
        QTest::addRow("Duplicates: a folder") << int(Tool::duplicates) << QStringList{"a.bin", "b.bin"};
        QTest::addRow("Storage: a place") << int(Tool::storage) << QStringList{"documents"};
    }
    void aToolsOwnFolderThatDoesNotAnswer()
    {
        QFETCH(int, tool);
        QFETCH(QStringList, found);
        FixtureHome fx(Places::Table::Linux);
        const QString music = fx.makeDir("Music");
        ToolRig rig(fx, Tool(tool));
        DeadMount dead; // released before the pane goes, so that no worker is left waiting on it
        QVERIFY2(dead.mount(music, kNetwork), strerror(errno));
        const int hangingBefore = VolumeLooks::hanging();
        for (int run = 0; run < 3; ++run) {
            QVERIFY2(rig.runToEnd(), qPrintable(QStringLiteral("run %1 did not end").arg(run)));
            QCOMPARE(rig.leftOut(), QStringList{music});
            QVERIFY2(rig.says().contains(QStringLiteral("~/Music did not answer and was left out")), qPrintable(rig.says()));
            QCOMPARE(rig.found(), found);
            QCOMPARE(VolumeLooks::hanging(), hangingBefore + 1);
        }
        dead.release();
        QTRY_COMPARE(VolumeLooks::hanging(), hangingBefore);
        QVERIFY(rig.runToEnd());
        QCOMPARE(rig.leftOut(), QStringList());
        QVERIFY(!rig.says().contains(QStringLiteral("did not answer")));
    }

    // A volume mounted on a file or a folder of a walk while the walk runs,
    // after it read the mount table (what a user mounting a share meets):
    // the walk asks nothing of it, ends, and finds what lies beside it.
    void aMountAppearingDuringAWalk_data()
    {
        QTest::addColumn<QString>("walk");
        QTest::addRow("Large Files") << "largeFiles";
        QTest::addRow("Duplicates: collecting") << "collect";
        QTest::addRow("Duplicates: hashing") << "hash";
        QTest::addRow("a folder's size (Storage and the other tools)") << "folderSize";
    }
    void aMountAppearingDuringAWalk()
    {
        QFETCH(QString, walk);
        FixtureHome fx(Places::Table::Linux);
        DeadMount onFile, onFolder;
        const QByteArray content(60'000, 'r');
        // Folders enough that the listing threads share them out.
        for (int i = 0; i < 40; ++i)
            fx.writeFile(QStringLiteral("Documents/f%1/small.txt").arg(i, 2, 10, QLatin1Char('0')), 10);
        const QString kept = fx.writeText("Documents/race/kept.bin", content);
        const QString other = fx.writeText("Documents/other.bin", content);
        const QString file = fx.writeText("Documents/race/mounted.bin", content);
        const QString folder = fx.makeDir("Documents/race/sub");
        const QString inside = fx.writeText("Documents/race/sub/inside.bin", content);
        std::atomic_bool mounted{false};
        std::atomic_int mountErrors{0};
        // Both mounts are made when the walk is about to open `race` (or,
        // hashing, the file itself), long after it read the mount table.
        const auto mountNow = [&](bool withFolder) {
            if (mounted.exchange(true))
                return;
            if (!onFile.mount(file, kLocal) || (withFolder && !onFolder.mount(folder, kLocal)))
                ++mountErrors;
        };
        QStringList found;
        qint64 measured = -1;
        bool ended = false;
        if (walk == "largeFiles") {
            LargeFileWalk::setOpenHook([&](const char* name) {
                if (qstrcmp(name, "race") == 0)
                    mountNow(true);
                return false;
            });
            const auto unhook = qScopeGuard([] { LargeFileWalk::setOpenHook({}); });
            LargeFileWalk::Settings settings;
            settings.roots = {fx.path("Documents")};
            settings.threshold = 50'000;
            ended = endsBeside({&onFile, &onFolder}, [&] {
                LargeFileWalk(settings).run({}, [&found](LargeFileWalk::Publication&& p) {
                    for (const LargeFile& f : p.found)
                        found << f.url;
                });
            });
        } else if (walk == "collect" || walk == "hash") {
            DuplicateStages::Settings settings = DuplicateScanner::defaultSettings();
            const bool hashing = walk == "hash";
            settings.openHook = [&, hashing](const QString& path) {
                if (hashing ? path == file : path.endsWith(QLatin1String("/race")))
                    mountNow(!hashing);
                return false;
            };
            ended = endsBeside({&onFile, &onFolder}, [&] {
                for (const DuplicateGroup& g : DuplicateScanner(settings).findDuplicates({fx.path("Documents")}, 1000, {}))
                    for (const DuplicateFile& f : g.files)
                        found << f.url;
            });
        } else {
            const qint64 beside = FolderWalk::measure(fx.path("Documents")).bytes - FileFacts::allocatedSize(file)
                - FileFacts::allocatedSize(folder) - FolderWalk::measure(folder).bytes;
            AllocatedSizeWalk::setOpenHook([&](const char* name) {
                if (qstrcmp(name, "race") == 0)
                    mountNow(true);
                return false;
            });
            const auto unhook = qScopeGuard([] { AllocatedSizeWalk::setOpenHook({}); });
            ended = endsBeside({&onFile, &onFolder}, [&] { measured = FolderWalk::measure(fx.path("Documents")).bytes; });
            QVERIFY(ended);
            QVERIFY(mounted);
            QCOMPARE(mountErrors.load(), 0);
            // The volumes' entries, and what lay below them, count nothing.
            QCOMPARE(measured, beside);
            return;
        }
        QVERIFY(ended);
        QVERIFY(mounted);
        QCOMPARE(mountErrors.load(), 0);
        found.sort();
        QStringList expected{kept, other};
        if (walk == "hash")
            expected << inside; // its folder is no mount here
        expected.sort();
        QCOMPARE(found, expected);
    }

    // A volume under the home that stops answering once the walk met its
    // files (a share whose server went away): Large Files judges what the
    // move would refuse on the walk's worker, a volume at a time under the
    // bound, so the walk still ends; the home's own file is offered, the
    // share's is locked as on a volume that does not answer, and no second
    // look piles up on it while the first one hangs.
    void largeFilesLocksTheFilesOfAVolumeThatStoppedAnswering()
    {
        FixtureHome fx(Places::Table::Linux);
        const QString own = fx.writeFile("Videos/film.mkv", 1000);
        const QString share = fx.makeDir("Music");
        DeadMount dead; // released before the pane goes, so that no worker is left waiting on it
        QVERIFY2(dead.mount(share, kNetwork), strerror(errno));
        // The share's device, read from what the system holds (no request to it).
        struct stat onShare {};
        bool mountPoint = false;
        {
            const int homeFd = ::open(FileFacts::encode(fx.home()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            QVERIFY(homeFd >= 0);
            const bool read = Mounts::statAt(homeFd, "Music", onShare, &mountPoint);
            ::close(homeFd);
            QVERIFY(read && mountPoint);
        }
        const auto ownFacts = FileFacts::stat(own);
        QVERIFY(ownFacts);
        QVERIFY(ownFacts->id.device != onShare.st_dev);
        const auto record = [](const QString& path, FileFacts::FileId identity) {
            LargeFile file;
            file.id = LargeFile::nextId();
            file.url = path;
            file.size = 200'000'000;
            file.identity = identity;
            return file;
        };
        // What the walk met before the share went away.
        const LargeFile mine = record(own, ownFacts->id);
        const LargeFile theirs = record(share + "/song.flac", {onShare.st_dev, 42});

        ToolActivity activity{nullptr};
        ScanCoordinator coordinator{fx.defaults()};
        PermissionsManager permissions{nullptr};
        DiskEvents events;
        auto model = std::make_unique<LargeFileFinderModel>(
            LargeFileFinderModel::Services{activity, coordinator, permissions, events});
        model->setWalkRunner([mine, theirs](const LargeFileWalk::Settings&, const CancelToken&,
                                            const LargeFileWalk::Sink& sink) {
            LargeFileWalk::Publication p;
            p.found = {mine, theirs};
            p.isEnd = true;
            sink(std::move(p));
        });
        const int hangingBefore = VolumeLooks::hanging();
        for (int run = 0; run < 2; ++run) {
            QSignalSpy finished(model.get(), &LargeFileFinderModel::scanFinished);
            model->startScan();
            QVERIFY2(finished.wait(30'000), qPrintable(QStringLiteral("run %1 did not end").arg(run)));
            const std::vector<LargeFile> files = model->files();
            QCOMPARE(files.size(), size_t(2));
            const LargeFile::Id shareId = files[0].url == theirs.url ? files[0].id : files[1].id;
            const LargeFile::Id ownId = files[0].url == own ? files[0].id : files[1].id;
            QVERIFY(!model->isLocked(ownId));
            QVERIFY(model->isLocked(shareId));
            QCOMPARE(model->reason(shareId), LargeFileLocks::silentVolumeReason());
            QCOMPARE(model->removableCount(), 1);
            QCOMPARE(coordinator.total("largeFiles")->items, 1);
            QCOMPARE(VolumeLooks::hanging(), hangingBefore + 1);
        }
        dead.release();
        QTRY_COMPARE(VolumeLooks::hanging(), hangingBefore);
        model.reset();
    }

    // The Trash monitor reads on a worker: the window's thread answers while
    // the look at a volume that does not answer runs; that volume is left
    // out (the home Trash is counted) and said to be; later readings do not
    // look at it again while its look still hangs, and once it ended they do.
    void monitorAnswersWhileAVolumeDoesNot()
    {
        FixtureHome fx(Places::Table::Linux);
        fx.writeFile(".local/share/Trash/files/a.bin", 4000);
        DeadMount dead;
        QVERIFY2(dead.mount(fx.makeDir("/media/backup"), kLocal), strerror(errno));
        // One inside a trashed folder too: measuring the Trash passes over it.
        const qint64 own = FileFacts::allocatedSize(fx.writeFile(".local/share/Trash/files/b/own.bin", 8000));
        DeadMount inside;
        QVERIFY2(inside.mount(fx.makeDir(".local/share/Trash/files/b/mnt"), kLocal), strerror(errno));

        TrashMonitor monitor(nullptr);
        QVERIFY(monitor.isReading());
        bool answered = false;
        bool stillReading = false;
        QTimer::singleShot(0, this, [&] {
            answered = true;
            stillReading = monitor.isReading();
        });
        QTRY_VERIFY(answered);
        QVERIFY(stillReading); // the window's thread went on while the volume did not answer
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 2);
        QCOMPARE(monitor.bytes(), FileFacts::allocatedSize(fx.path(".local/share/Trash/files/a.bin")) + own);
        // Both are volumes of their own: neither answers.
        QCOMPARE(monitor.silentVolumes(), 2);
        QCOMPARE(VolumeLooks::hanging(), 2);

        for (int i = 0; i < 3; ++i) {
            monitor.refresh(true);
            QVERIFY(settled(monitor));
        }
        QCOMPARE(VolumeLooks::hanging(), 2); // no second look piled up on either
        QCOMPARE(monitor.silentVolumes(), 2);

        dead.release(); // they answer at last (with an error), and go
        inside.release();
        QTRY_COMPARE(VolumeLooks::hanging(), 0);
        monitor.refresh(true);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.silentVolumes(), 0);
        QCOMPARE(monitor.itemCount(), 2);
    }

    // A network volume is never searched for a trash: not even its bound is
    // waited for, and it is not said to be silent.
    void networkVolumesAreNotSearched()
    {
        FixtureHome fx(Places::Table::Linux);
        DeadMount dead;
        QVERIFY2(dead.mount(fx.makeDir("/media/share"), kNetwork), strerror(errno));
        Trash::Roots found;
        QVERIFY(endsBeside(dead, [&] { found = Trash::findRoots(); }));
        QCOMPARE(found.roots, QStringList{Trash::homeTrashPath()});
        QCOMPARE(found.silentVolumes, 0);
        QCOMPARE(VolumeLooks::hanging(), 0);
    }

    // Emptying the Trash ends beside a volume that does not answer, and
    // empties what the others hold.
    void emptyingEnds_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addRow("a local volume that does not answer") << kLocal;
        QTest::addRow("a network volume that does not answer") << kNetwork;
    }
    void emptyingEnds()
    {
        QFETCH(QByteArray, type);
        FixtureHome fx(Places::Table::Linux);
        QVERIFY(Trash::moveToTrash(fx.writeFile("Documents/a.bin", 4000)));
        QVERIFY(Trash::moveToTrash(fx.writeFile("Documents/b.bin", 4000)));
        DeadMount dead;
        QVERIFY2(dead.mount(fx.makeDir("/media/backup"), type), strerror(errno));
        // A trashed folder with one inside stays whole, unseen.
        const QString kept = fx.makeDir(".local/share/Trash/files/kept");
        DeadMount inside;
        QVERIFY2(inside.mount(fx.makeDir(".local/share/Trash/files/kept/mnt"), kLocal), strerror(errno));
        qint64 freed = 0;
        QVERIFY(endsBeside({&dead, &inside}, [&] { freed = ScannerEngine().emptyTrash(); }));
        QVERIFY(freed >= 8000);
        QCOMPARE(Trash::entries(), std::optional<QStringList>(QStringList{kept}));
        inside.release();
        QVERIFY(FileOps::removeForGood(kept));

        // And through the monitor, as the Trash row empties.
        QVERIFY(Trash::moveToTrash(fx.writeFile("Documents/c.bin", 4000)));
        TrashMonitor monitor(nullptr);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 1);
        monitor.startEmptying();
        QVERIFY(monitor.isEmptying());
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.isEmptying(), 30'000);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 0);
        dead.release();
        QTRY_COMPARE(VolumeLooks::hanging(), 0);
    }

    // ~/.cache on a tmpfs of its own, with the trash a move from it made
    // there: the monitor counts it beside the home Trash, and emptying
    // removes both.
    void cacheVolumeTrashIsCountedAndEmptied()
    {
        FixtureHome fx(Places::Table::Linux);
        const QString cache = fx.makeDir(".cache");
        QVERIFY2(MountNamespace::mountTmpfs(cache), strerror(errno));
        const auto unmount = qScopeGuard([&] { MountNamespace::unmount(cache); });
        const auto moved = Trash::moveToTrash(fx.writeFile(".cache/app/old.bin", 6000));
        QVERIFY(moved);
        QCOMPARE(*moved, cache + "/.Trash-" + uid() + "/files/old.bin");
        QVERIFY(Trash::moveToTrash(fx.writeFile("Documents/a.bin", 4000)));

        TrashMonitor monitor(nullptr);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 2);
        QCOMPARE(monitor.silentVolumes(), 0);
        monitor.startEmptying();
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.isEmptying(), 30'000);
        QVERIFY(settled(monitor));
        QCOMPARE(monitor.itemCount(), 0);
        QVERIFY(!FileFacts::exists(*moved));
        QCOMPARE(QDir(cache + "/.Trash-" + uid() + "/info").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

MORVANE_TEST_MAIN(DeadVolumeTest)
#include "tst_deadvolume.moc"
