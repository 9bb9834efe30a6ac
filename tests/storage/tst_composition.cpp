/*
 * Exercises the disk composition engine against a fixture home and checks DiskComposition's
 * folding and share-base helpers. Each engine test builds a FixtureHome for one places table,
 * writes files and links, and fixes the volume figures through setVolume. It then runs measure and
 * compares bucket sizes with du's totals over the same folders. cleanup resets the volume reader
 * and the walk's open hook after every test function, so a fake volume or hook from one test never
 * reaches the next. The folded and shareBase tests build DiskComposition values by hand and run no
 * engine.
 */
#include "TestMain.h"

#include "FixtureHome.h"
#include "MountNamespace.h"

#include "core/AllocatedSizeWalk.h"
#include "platform/FileFacts.h"
#include "platform/Volume.h"
#include "tools/storage/DiskComposition.h"
#include "tools/storage/DiskCompositionEngine.h"
#include "ui/components/Palette.h"

#include <QProcess>
#include <QScopeGuard>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

using Bucket = DiskComposition::Bucket;
using Table = Places::Table;

namespace {

// Decimal gigabyte, so 500 * GB is 500,000,000,000 bytes.
constexpr qint64 GB = 1'000'000'000;

// One progress report: the step's label and the fraction of the run done when it was reported.
struct Step {
    QString label;
    double fraction;
};

struct Run {
    DiskComposition composition;
    QList<Step> steps;
};

// Runs a fresh engine once. The callback first records each step in order, then hands the label to
// onStep, so a test can cancel from inside a step.
Run measure(const CancelToken& cancel = {}, std::function<void(const QString&)> onStep = {})
{
    Run run;
    DiskCompositionEngine engine;
    run.composition = engine.measure(cancel, [&](const QString& label, double fraction) {
        run.steps.append({label, fraction});
        if (onStep)
            onStep(label);
    });
    return run;
}

// Returns a copy of the first bucket with this id, or nullopt. Tests use it to check a bucket's
// absence and, dereferenced, its fields.
std::optional<Bucket> bucket(const DiskComposition& c, const QString& id)
{
    for (const Bucket& b : c.buckets) {
        if (b.id == id)
            return b;
    }
    return std::nullopt;
}

// Adds every bucket except the system one, which comes from the volume figures rather than the
// walk, so this is what the walk itself counted.
qint64 measuredSum(const DiskComposition& c)
{
    qint64 sum = 0;
    for (const Bucket& b : c.buckets) {
        if (b.id != DiskComposition::systemId())
            sum += b.bytes;
    }
    return sum;
}

// The peer's answer: du's total over the paths (each byte once, staying on
// each path's file system), less the paths' own entries, which a measurement
// leaves out.
qint64 duBelow(const QStringList& paths)
{
    QStringList existing;
    qint64 own = 0;
    for (const QString& p : paths) {
        // Only existing directories go to du; a missing place adds nothing.
        if (FileFacts::isDir(p)) {
            existing.append(p);
            own += FileFacts::allocatedSize(p);
        }
    }
    // With no directory at all the answer is 0 and du is not run.
    if (existing.isEmpty())
        return 0;
    QProcess du;
    // -s gives one line per path, -B1 counts in bytes, -x stays on each path's file system, and -c
    // adds a grand total as the last line; du counts a hard-linked file once over all paths.
    du.start(QStringLiteral("du"), QStringList{"-s", "-B1", "-x", "-c"} + existing);
    // A timeout after 60 s returns -1, which no bucket size can equal.
    if (!du.waitForFinished(60000))
        return -1;
    const QList<QByteArray> lines = du.readAllStandardOutput().trimmed().split('\n');
    // The last line reads "<bytes>\ttotal", so the first tab field is the total. For example, a
    // total of 1,310,720 less two own entries of 4,096 each gives 1,302,528.
    return lines.last().split('\t').first().toLongLong() - own;
}

void setVolume(qint64 total, std::optional<qint64> available)
{
    // Available may be nullopt to stand for an unreadable figure; the last two fields stay empty.
    Volume::setReader([total, available] { return Volume::Info{total, available, {}, {}}; });
}

// Joins the target ids with commas, so the whole order is compared in one string.
QString targetLabels(const QList<DiskCompositionEngine::Target>& targets)
{
    QStringList ids;
    for (const auto& t : targets)
        ids.append(t.id);
    return ids.join(',');
}

} // namespace

// The disk composition engine over a fixture home, on both places tables.
class CompositionTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        Volume::setReader({});
        AllocatedSizeWalk::setOpenHook({});
    }

    void targetsOfEachTable_data()
    {
        QTest::addColumn<Table>("table");
        QTest::addColumn<QString>("ids");
        // The order of these ids is the order in which the targets are measured; the Linux table
        // differs only in having no icloud.
        QTest::addRow("macOS") << Table::macOS
                               << "applications,documents,desktop,downloads,photos,music,movies,developer,icloud,"
                                  "mail,containers,appSupport,caches";
        QTest::addRow("Linux: no iCloud") << Table::Linux
                                          << "applications,documents,desktop,downloads,photos,music,movies,"
                                             "developer,mail,containers,appSupport,caches";
    }
    void targetsOfEachTable()
    {
        QFETCH(Table, table);
        QFETCH(QString, ids);
        // The targets are read while the fixture for this table is in place.
        FixtureHome fx(table);
        QCOMPARE(targetLabels(DiskCompositionEngine::targets()), ids);
    }

    // The macOS table: a missing Movies folder still reports its step; an
    // empty Desktop, a Music folder that is a link, give no bucket; hidden
    // entries and package contents count.
    void macOSTableSteps()
    {
        FixtureHome fx(Table::macOS);
        // A path starting with "/" is written under the fixture's root rather than under its home,
        // and fx.path resolves it the same way below.
        fx.writeFile("/Applications/Tool.app/Contents/MacOS/tool", 300000);
        fx.writeFile("Documents/report.pdf", 200000);
        fx.makeDir("Desktop");
        fx.writeFile("Downloads/.hidden/secret.bin", 100000);
        fx.writeFile("Pictures/Library.photoslibrary/originals/a.jpg", 150000);
        fx.writeFile("elsewhere/song.mp3", 400000);
        fx.makeLink("Music", fx.path("elsewhere"));
        // 1000 GB total with 500 GB available gives 500 GB used.
        setVolume(1000 * GB, 500 * GB);

        const Run run = measure();
        const DiskComposition& c = run.composition;
        QStringList ids;
        for (const Bucket& b : c.buckets)
            ids.append(b.id);
        // Desktop (empty), Music (a link) and Movies (missing) give no bucket, and system comes
        // last.
        QCOMPARE(ids.join(','), QStringLiteral("applications,documents,downloads,photos,system"));
        QCOMPARE(bucket(c, "applications")->bytes, duBelow({fx.path("/Applications")}));
        QCOMPARE(bucket(c, "downloads")->bytes, duBelow({fx.path("Downloads")}));
        QCOMPARE(bucket(c, "photos")->bytes, duBelow({fx.path("Pictures")}));
        QCOMPARE(bucket(c, "photos")->label, QStringLiteral("Photos"));
        QCOMPARE(bucket(c, "photos")->path, fx.path("Pictures"));
        QCOMPARE(bucket(c, "documents")->color, Palette::chart2());

        // Thirteen targets, then "The rest of the disk" and "Done": 15 steps.
        QCOMPARE(run.steps.size(), 15);
        // Target i is reported at i/14; the rest of the disk takes the fourteenth share, so Done
        // lands on 1.0.
        for (int i = 0; i < 13; ++i)
            QCOMPARE(run.steps[i].fraction, i / 14.0);
        // Index 6 is Movies, reported although the folder does not exist.
        QCOMPARE(run.steps[6].label, QStringLiteral("Movies"));
        QCOMPARE(run.steps[13].label, QStringLiteral("The rest of the disk"));
        QCOMPARE(run.steps[13].fraction, 13 / 14.0);
        QCOMPARE(run.steps[14].label, QStringLiteral("Done"));
        QCOMPARE(run.steps[14].fraction, 1.0);

        const Bucket system = *bucket(c, "system");
        QCOMPARE(system.label, QStringLiteral("macOS and everything else"));
        // The system bucket is used space less everything measured.
        QCOMPARE(system.bytes, 500 * GB - measuredSum(c));
        QVERIFY(system.path.isEmpty());
        QCOMPARE(c.usedBytes, 500 * GB);
        QCOMPARE(c.freeBytes, 500 * GB);
        QVERIFY(c.measuredAt.isValid());
    }

    // The rest of the used space: what the folders leave of it, or nothing.
    void systemBucket_data()
    {
        QTest::addColumn<qint64>("usedAboveMeasured"); // used bytes = measured + this
        QTest::addColumn<bool>("availableKnown");
        QTest::addColumn<qint64>("system"); // -1: none
        // Used is measured plus 200 GB, so 200 GB is left for the system bucket.
        QTest::addRow("500 GB used, 300 GB measured") << 200 * GB << true << 200 * GB;
        // At zero or below zero leftover there is no system bucket.
        QTest::addRow("folders fill the used space") << qint64(0) << true << qint64(-1);
        QTest::addRow("folders above the used space") << qint64(-4096) << true << qint64(-1);
        // With available unknown, the whole total counts as used: measured + 200 GB + 100 GB free,
        // less measured, gives 300 GB.
        QTest::addRow("available unknown: all used") << 200 * GB << false << 200 * GB + 100 * GB;
    }
    void systemBucket()
    {
        QFETCH(qint64, usedAboveMeasured);
        QFETCH(bool, availableKnown);
        QFETCH(qint64, system);
        FixtureHome fx(Table::Linux);
        fx.writeFile("Documents/a", 500000);
        fx.writeFile("Videos/b", 800000);
        // This first run, with a zero volume, only learns what the folders measure.
        setVolume(0, 0);
        const qint64 measured = measuredSum(measure().composition);
        // The total is above the two files' 1,300,000 bytes because the directories themselves
        // count too.
        QVERIFY(measured > 1300000);
        const qint64 used = measured + usedAboveMeasured;
        const qint64 free = 100 * GB;
        setVolume(used + free, availableKnown ? std::optional<qint64>(free) : std::nullopt);
        const DiskComposition c = measure().composition;
        const std::optional<Bucket> rest = bucket(c, "system");
        QCOMPARE(rest ? rest->bytes : -1, system);
        if (rest) {
            QCOMPARE(rest->label, QStringLiteral("System and everything else"));
            QCOMPARE(rest->color, DiskComposition::systemColor());
            QCOMPARE(c.buckets.last().id, QStringLiteral("system"));
        }
        // Free bytes are 0 when the volume does not report what is available.
        QCOMPARE(c.freeBytes, availableKnown ? free : 0);
    }

    // Every byte once: a hard-linked file over two targets, a user folder
    // inside another one, a place inside another target's place (Evolution's
    // mail in the data folder, Flatpak's copy of Thunderbird in ~/.var/app),
    // and the Trash in none. The total is du's over the places.
    void everyByteOnce()
    {
        FixtureHome fx(Table::Linux);
        // Pictures moves inside Documents, Videos points at home itself and Music at the root; the
        // last two give no bucket, as checked below.
        fx.writeText(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Documents/Pictures\"\n"
                                               "XDG_VIDEOS_DIR=\"$HOME/\"\n"
                                               "XDG_MUSIC_DIR=\"/\"\n");
        const QString shared = fx.writeFile("Documents/shared.iso", 900000);
        fx.makeDir("Downloads");
        // A second name for shared.iso inside Downloads; Documents is measured first and keeps the
        // bytes.
        QVERIFY(::link(FileFacts::encode(shared).constData(),
                       FileFacts::encode(fx.path("Downloads/shared-link.iso")).constData())
                == 0);
        fx.writeFile("Downloads/own.bin", 100000);
        fx.writeFile("Documents/Pictures/holiday.jpg", 300000);
        fx.writeFile(".local/share/evolution/mail/inbox", 250000);
        fx.writeFile(".local/share/app/state.db", 50000);
        fx.writeFile(".var/app/org.mozilla.Thunderbird/.thunderbird/profile/mail", 120000);
        fx.writeFile(".var/app/org.other.App/data", 70000);
        fx.writeFile(".local/share/Trash/files/old.bin", 2000000);
        fx.writeFile(".cache/thumbs/x.png", 30000);
        setVolume(0, 0);

        const DiskComposition c = measure().composition;
        QVERIFY(!bucket(c, "movies"));
        QVERIFY(!bucket(c, "music"));
        QCOMPARE(bucket(c, "photos")->bytes, duBelow({fx.path("Documents/Pictures")}));
        // Documents counts its own tree less the Pictures contents and the Pictures directory
        // entry, which belong to photos.
        QCOMPARE(bucket(c, "documents")->bytes,
                 duBelow({fx.path("Documents")}) - duBelow({fx.path("Documents/Pictures")})
                     - FileFacts::allocatedSize(fx.path("Documents/Pictures")));
        // The link's second name counts nothing.
        QCOMPARE(bucket(c, "downloads")->bytes, FileFacts::allocatedSize(fx.path("Downloads/own.bin")));
        // The mail bucket lists both mail places, the Flatpak Thunderbird one first, while its
        // single path is the Evolution folder.
        QCOMPARE(bucket(c, "mail")->paths,
                 QStringList({fx.path(".var/app/org.mozilla.Thunderbird/.thunderbird"),
                              fx.path(".local/share/evolution/mail")}));
        QCOMPARE(bucket(c, "mail")->path, fx.path(".local/share/evolution/mail"));

        QStringList places;
        for (const auto& t : DiskCompositionEngine::targets())
            places += t.paths;
        const QString trash = fx.path(".local/share/Trash");
        // du over every target place counts each byte once; the Trash contents and its entry are
        // then removed, since no target counts them.
        const qint64 want = duBelow(places) - duBelow({trash}) - FileFacts::allocatedSize(trash);
        QCOMPARE(measuredSum(c), want);
    }

    // A bind mount in the caches folder (a system folder shown again there,
    // same device) counts nothing in Caches: the walk stops at its mount.
    void bindMountInTheCachesCountsNothing()
    {
        // Skips unless the process can enter a mount namespace of its own.
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
        FixtureHome fx(Table::Linux);
        fx.writeFile("/usr/lib/big.so", 3'000'000);
        const QString own = fx.writeFile(".cache/thumbs/x.png", 30000);
        const QString point = fx.makeDir(".cache/bm");
        // Shows the fixture's /usr again at .cache/bm on the same device.
        QVERIFY2(MountNamespace::bind(fx.path("/usr"), point), strerror(errno));
        // The guard unmounts when the test returns, including an early return from a failed
        // QCOMPARE.
        const auto unmount = qScopeGuard([&] { MountNamespace::unmount(point); });
        setVolume(0, 0);

        const DiskComposition c = measure().composition;
        // Caches holds only the thumbnail and its directory; neither bm nor big.so beneath it
        // counts.
        QCOMPARE(bucket(c, "caches")->bytes,
                 FileFacts::allocatedSize(own) + FileFacts::allocatedSize(fx.path(".cache/thumbs")));
    }

    // Bad input: an unreadable folder, a FIFO, a name that is not UTF-8, a
    // target that is a link; fewer bytes, no error.
    void badInputCountsLess()
    {
        FixtureHome fx(Table::Linux);
        fx.writeFile("Documents/ok.bin", 100000);
        fx.writeFile("Documents/locked/inside.bin", 700000);
        // A FIFO in Documents, which the walk must count without reading from it.
        QVERIFY(::mkfifo(FileFacts::encode(fx.path("Documents/pipe")).constData(), 0600) == 0);
        // A folder name made from bytes that are not valid UTF-8.
        fx.writeFile("Documents/" + FileFacts::decode(QByteArray("caf\xe9")) + "/x.bin", 40000);
        fx.writeFile("outside/big.bin", 500000);
        // Desktop is a link out of the home, and the check below expects no desktop bucket for it.
        fx.makeLink("Desktop", fx.path("outside"));
        // The hook returns true for "locked". The expectation keeps locked's own entry but drops
        // all of its contents, so the walk treats that directory as one it could not open.
        AllocatedSizeWalk::setOpenHook([](const char* name) { return qstrcmp(name, "locked") == 0; });
        setVolume(0, 0);

        const DiskComposition c = measure().composition;
        const QString locked = fx.path("Documents/locked");
        QCOMPARE(bucket(c, "documents")->bytes,
                 duBelow({fx.path("Documents")}) - duBelow({locked}));
        QVERIFY(!bucket(c, "desktop"));
    }

    // Stop during the third target: the first two stay, the third only with
    // what it had counted, then the closing steps.
    void cancelInTheThirdTarget()
    {
        FixtureHome fx(Table::macOS);
        fx.writeFile("/Applications/A.app/bin", 100000);
        fx.writeFile("Documents/d", 100000);
        fx.writeFile("Desktop/e", 100000);
        fx.writeFile("Downloads/f", 100000);
        // 400 GB available of 1000 GB leaves 600 GB used.
        setVolume(1000 * GB, 400 * GB);
        const CancelToken cancel;
        const Run run = measure(cancel, [&](const QString& label) {
            // Cancels when the Desktop step is reported, so Desktop counts nothing and gets no
            // bucket.
            if (label == QLatin1String("Desktop"))
                cancel.cancel();
        });
        QStringList ids;
        for (const Bucket& b : run.composition.buckets)
            ids.append(b.id);
        QCOMPARE(ids.join(','), QStringLiteral("applications,documents,system"));
        QStringList labels;
        for (const Step& s : run.steps)
            labels.append(s.label);
        // Downloads is skipped without a step, but both closing steps still come.
        QCOMPARE(labels.join(','), QStringLiteral("Applications,Documents,Desktop,The rest of the disk,Done"));
        // The system bucket is still worked out from the volume after a cancel.
        QCOMPARE(bucket(run.composition, "system")->bytes, 600 * GB - measuredSum(run.composition));
    }

    void folded_data()
    {
        QTest::addColumn<qint64>("used");
        QTest::addColumn<QList<qint64>>("sizes");    // buckets b0, b1, ... in order
        QTest::addColumn<QStringList>("expected");  // "id=bytes" in drawing order
        // With used at 100 GB and a share of 0.015, the threshold is 1.5 GB.
        const qint64 big = 2 * GB;
        QTest::addRow("three tiny ones fold at the end")
            << 100 * GB << QList<qint64>{1, big, 2, 3 * GB, 3}
            << QStringList{"b3=3000000000", "b1=2000000000", "smaller=6"};
        QTest::addRow("all above the threshold: no fold") << 100 * GB << QList<qint64>{big, 3 * GB}
                                                          << QStringList{"b1=3000000000", "b0=2000000000"};
        // 1,500,000,000 equals the threshold and stays; the one byte less folds, even when it is
        // alone.
        QTest::addRow("the threshold itself stays") << 100 * GB << QList<qint64>{1'500'000'000, 1'499'999'999}
                                                    << QStringList{"b0=1500000000", "smaller=1499999999"};
        QTest::addRow("equal sizes keep their order") << 100 * GB << QList<qint64>{big, big, big}
                                                      << QStringList{"b0=2000000000", "b1=2000000000",
                                                                     "b2=2000000000"};
        // Used 0 is treated as 1, so the threshold is 0.015 bytes and every positive bucket stays.
        QTest::addRow("used 0 counts as 1") << qint64(0) << QList<qint64>{5, 1}
                                            << QStringList{"b0=5", "b1=1"};
        // Zero and negative sizes are dropped before folding.
        QTest::addRow("empty buckets dropped") << 100 * GB << QList<qint64>{0, -4, big}
                                               << QStringList{"b2=2000000000"};
        QTest::addRow("nothing") << 100 * GB << QList<qint64>{} << QStringList{};
    }
    void folded()
    {
        QFETCH(qint64, used);
        QFETCH(QList<qint64>, sizes);
        QFETCH(QStringList, expected);
        DiskComposition c;
        c.usedBytes = used;
        for (int i = 0; i < sizes.size(); ++i)
            c.buckets.append({QStringLiteral("b%1").arg(i), "B", sizes[i], Qt::red, {}, {}});
        QStringList got;
        for (const Bucket& b : c.folded(0.015))
            got.append(b.id + '=' + QString::number(b.bytes));
        QCOMPARE(got, expected);
        // A second call checks the label and colour of the folded bucket whenever one comes last.
        const QList<Bucket> f = c.folded(0.015);
        if (!f.isEmpty() && f.last().id == DiskComposition::smallerId()) {
            QCOMPARE(f.last().label, QStringLiteral("Smaller folders"));
            QCOMPARE(f.last().color, DiskComposition::smallerColor());
        }
    }

    void shareBase_data()
    {
        QTest::addColumn<qint64>("used");
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<qint64>("base");
        QTest::addRow("the used bytes") << 500 * GB << QList<qint64>{300 * GB, 200 * GB} << 500 * GB;
        QTest::addRow("unreadable volume") << qint64(0) << QList<qint64>{5 * GB} << 5 * GB;
        // The folders' 12 GB exceed the 10 GB used, and the larger sum becomes the base.
        QTest::addRow("folders above the used bytes") << 10 * GB << QList<qint64>{8 * GB, 4 * GB} << 12 * GB;
        // With nothing used or measured, the base is 1, never 0.
        QTest::addRow("nothing at all") << qint64(0) << QList<qint64>{} << qint64(1);
        // max plus 10 would overflow, and the expected base stops at qint64's maximum.
        QTest::addRow("near the 64-bit limit") << qint64(1)
                                               << QList<qint64>{std::numeric_limits<qint64>::max(), 10}
                                               << std::numeric_limits<qint64>::max();
    }
    void shareBase()
    {
        QFETCH(qint64, used);
        QFETCH(QList<qint64>, sizes);
        QFETCH(qint64, base);
        QList<Bucket> buckets;
        for (qint64 s : sizes)
            buckets.append({"x", "X", s, Qt::red, {}, {}});
        QCOMPARE(DiskComposition::shareBase(used, buckets), base);
    }
};

MORVANE_TEST_MAIN(CompositionTest)
#include "tst_composition.moc"
