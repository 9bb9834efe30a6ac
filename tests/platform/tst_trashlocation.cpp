#include "TestMain.h"

#include "FixtureHome.h"
#include "MountNamespace.h"

#include "platform/FileFacts.h"
#include "platform/TrashLocation.h"

#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Where a path stands to the trashes, judged on a real volume (a tmpfs in
// the test's own mount namespace): trashes lie at the top of a volume or are
// the home trash, wherever a path leads; a folder merely named like one is
// none.
class TrashLocationTest : public QObject {
    Q_OBJECT

    // The fixture of every row: a volume at <root>/vol with trashes of this
    // user, of another, an administrator's .Trash, and look-alikes below its
    // top; a link to its trash and a bind mount of one of its folders.
    struct Volume {
        explicit Volume(FixtureHome& fx) : fx(fx), top(fx.makeDir("/vol")), bound(fx.makeDir("/bound")) {}
        ~Volume()
        {
            MountNamespace::unmount(bound);
            MountNamespace::unmount(top);
        }
        bool make()
        {
            if (!MountNamespace::mountTmpfs(top))
                return false;
            const QString uid = QString::number(::getuid());
            const QString other = QString::number(::getuid() + 1);
            for (const QString& folder : {".Trash-" + uid + "/files/a/b", ".Trash-" + uid + "/info",
                                          ".Trash-" + other + "/files/a", ".Trash/" + uid + "/files/a",
                                          ".Trash/" + other + "/files/a", "sub/.Trash-" + uid + "/files/a",
                                          ".Trash-" + uid + "x/files/a", "shown/.Trash-" + uid + "/files/a"})
                QDir().mkpath(top + '/' + folder);
            ::chmod(QFile::encodeName(top + "/.Trash").constData(), 01777);
            fx.makeLink("trash-link", top + "/.Trash-" + uid);
            return MountNamespace::bind(top + "/shown", bound);
        }
        FixtureHome& fx;
        const QString top;
        const QString bound;
    };

private slots:
    void standing_data()
    {
        QTest::addColumn<QString>("path"); // "@" the fixture's root, "~" its home, "U" this user's id, "O" another's
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QByteArray>("inFiles");
        using S = TrashLocation::Standing;
        QTest::addRow("a volume's trash of this user") << "@/vol/.Trash-U" << int(S::trash) << true << QByteArray();
        QTest::addRow("an item in it") << "@/vol/.Trash-U/files/a" << int(S::inside) << true << QByteArray("a");
        QTest::addRow("deep in it") << "@/vol/.Trash-U/files/a/b" << int(S::inside) << true << QByteArray("a/b");
        QTest::addRow("gone from it") << "@/vol/.Trash-U/files/gone" << int(S::inside) << true << QByteArray("gone");
        QTest::addRow("its records") << "@/vol/.Trash-U/info" << int(S::inside) << true << QByteArray();
        QTest::addRow("another user's trash") << "@/vol/.Trash-O/files/a" << int(S::inside) << false << QByteArray();
        QTest::addRow("an administrator's .Trash") << "@/vol/.Trash" << int(S::trash) << false << QByteArray();
        QTest::addRow("this user's trash in it") << "@/vol/.Trash/U/files/a" << int(S::inside) << true << QByteArray("a");
        QTest::addRow("another user's trash in it") << "@/vol/.Trash/O/files/a" << int(S::inside) << false << QByteArray();
        QTest::addRow("through a link to the trash") << "~/trash-link/files/a" << int(S::inside) << true << QByteArray("a");
        QTest::addRow("at the top of a bind mount") << "@/bound/.Trash-U/files/a" << int(S::inside) << true << QByteArray("a");
        QTest::addRow("named so below the top") << "@/vol/sub/.Trash-U/files/a" << int(S::outside) << false << QByteArray();
        QTest::addRow("a name that only begins so") << "@/vol/.Trash-Ux/files/a" << int(S::outside) << false << QByteArray();
        QTest::addRow("the top itself") << "@/vol" << int(S::outside) << false << QByteArray();
        QTest::addRow("the home trash") << "~/.local/share/Trash" << int(S::trash) << true << QByteArray();
        QTest::addRow("in the home trash") << "~/.local/share/Trash/files/x" << int(S::inside) << true << QByteArray("x");
        QTest::addRow("a folder named like it") << "~/.cache/app/Trash/files/x" << int(S::outside) << false << QByteArray();
        QTest::addRow("a folder beside it whose name begins like it")
            << "~/.local/share/Trash-old/files/x" << int(S::outside) << false << QByteArray();
        QTest::addRow("that folder itself") << "~/.local/share/Trash-old" << int(S::outside) << false << QByteArray();
    }
    void standing()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(bool, own);
        QFETCH(QByteArray, inFiles);
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
        FixtureHome fx(Places::Table::Linux);
        Volume volume(fx);
        QVERIFY2(volume.make(), strerror(errno));
        path.replace("U", QString::number(::getuid())).replace("O", QString::number(::getuid() + 1));
        path.replace("@", fx.root()).replace("~", fx.home());
        fx.makeDir(".local/share/Trash-old/files/x");

        const TrashLocation::Standing s = TrashLocation::of(path);
        QCOMPARE(int(s.kind), kind);
        QCOMPARE(s.own, own);
        QCOMPARE(s.inFiles, inFiles);
        QCOMPARE(TrashLocation::liesInOwnTrash(path), own && !inFiles.isEmpty());
    }

    // A trash at the top of a volume is this user's own only as the Trash
    // makes it: $top/.Trash-$uid a folder of this user, $top/.Trash/$uid
    // below a .Trash with the sticky bit. Another's, or one below a .Trash
    // anyone may rename in, is a trash all the same, never an own one.
    void notOwn_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("path"); // below the volume's top; "U" this user's id
        QTest::addRow("a .Trash-<uid> folder owned by another user") << "chown" << ".Trash-U/files/a";
        QTest::addRow("a .Trash without its sticky bit") << "unstick" << ".Trash/U/files/a";
    }
    void notOwn()
    {
        QFETCH(QString, change);
        QFETCH(QString, path);
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
        FixtureHome fx(Places::Table::Linux);
        Volume volume(fx);
        QVERIFY2(volume.make(), strerror(errno));
        path = volume.top + '/' + path.replace("U", QString::number(::getuid()));
        QVERIFY(TrashLocation::liesInOwnTrash(path)); // before the change

        const QString uid = QString::number(::getuid());
        if (change == "chown")
            QCOMPARE(::chown(QFile::encodeName(volume.top + "/.Trash-" + uid).constData(), ::getuid() + 1, ::getgid()), 0);
        else
            QCOMPARE(::chmod(QFile::encodeName(volume.top + "/.Trash").constData(), 0777), 0);
        const TrashLocation::Standing s = TrashLocation::of(path);
        QCOMPARE(int(s.kind), int(TrashLocation::Standing::inside));
        QVERIFY(!s.own);
        QCOMPARE(s.inFiles, QByteArray());
        QVERIFY(!TrashLocation::liesInOwnTrash(path));
        QVERIFY(TrashLocation::isTrashOrInOne(path));
    }

    // A walk leaves out the trashes at the top of the volume it walks and the
    // home trash, by what they are; a folder below the top named like one is
    // walked.
    void walksLeaveTrashesOut()
    {
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
        FixtureHome fx(Places::Table::Linux);
        Volume volume(fx);
        QVERIFY2(volume.make(), strerror(errno));
        const QString uid = QString::number(::getuid());
        const auto idOf = [](const QString& path) { return FileFacts::stat(path)->id; };

        const QList<FileFacts::FileId> met = TrashLocation::metBelow(volume.top);
        for (const QString& name : {".Trash-" + uid, ".Trash-" + QString::number(::getuid() + 1), QString(".Trash")})
            QVERIFY2(met.contains(idOf(volume.top + '/' + name)), qPrintable(name));
        QVERIFY(met.contains(idOf(fx.path(".local/share/Trash"))));
        QVERIFY(!met.contains(idOf(volume.top + "/.Trash-" + uid + "x")));
        QCOMPARE(TrashLocation::metBelow(volume.top + "/sub"), QList<FileFacts::FileId>{idOf(fx.path(".local/share/Trash"))});

        const TrashLocation::WalkFilter filter;
        const auto leavesOut = [&filter](const QString& folder, const char* name) {
            const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const bool out = filter.leavesOut(fd, name);
            ::close(fd);
            return out;
        };
        QVERIFY(leavesOut(volume.top, qPrintable(".Trash-" + uid)));
        QVERIFY(leavesOut(volume.top, ".Trash"));
        QVERIFY(!leavesOut(volume.top, qPrintable(".Trash-" + uid + "x")));
        QVERIFY(!leavesOut(volume.top + "/sub", qPrintable(".Trash-" + uid)));
        QVERIFY(leavesOut(fx.path(".local/share"), "Trash"));
        fx.makeDir("Documents/Trash");
        QVERIFY(!leavesOut(fx.path("Documents"), "Trash"));
    }
};

MORVANE_TEST_MAIN(TrashLocationTest)
#include "tst_trashlocation.moc"
