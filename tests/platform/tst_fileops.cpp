#include "TestMain.h"

#include "FixtureHome.h"

#include "platform/FileFacts.h"
#include "platform/FileOps.h"

#include <dirent.h>
#include <sys/stat.h>

namespace {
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

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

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
    void removingALinkKeepsItsTarget()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, removed);
        FixtureHome fx;
        fx.writeText("precious/a.txt", "a");
        fx.writeText("precious/sub/b.txt", "b");
        const QString link = fx.makeLink("cache/link", fx.path("precious"));
        QCOMPARE(FileOps::removeForGood(link + suffix), removed);
        QCOMPARE(FileFacts::exists(link), !removed);
        QCOMPARE(readAll(fx.path("precious/a.txt")), QByteArray("a"));
        QCOMPARE(readAll(fx.path("precious/sub/b.txt")), QByteArray("b"));
    }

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
        QVERIFY(FileOps::removeForGood(fx.path("junk")));
        QVERIFY(!FileFacts::exists(fx.path("junk")));
        QCOMPARE(readAll(fx.path("precious/a.txt")), QByteArray("a"));
    }

    void removingNothingIsNoSuccess_data()
    {
        QTest::addColumn<QString>("path"); // "@" stands for the fixture home
        QTest::addRow("empty") << "";
        QTest::addRow("missing") << "@/missing";
        QTest::addRow("below a file") << "@/keep/a.txt/x";
        QTest::addRow("name too long") << "@/keep/" + QString(300, 'n');
        QTest::addRow("NUL after the file") << QString("@/keep/a.txt") + QChar(0);
        QTest::addRow("NUL after the folder") << QString("@/keep/") + QChar(0) + "/x";
        QTest::addRow("not UTF-8 look-alike") << "@/keep/" + QString(QChar(0xDCFF));
    }
    void removingNothingIsNoSuccess()
    {
        QFETCH(QString, path);
        FixtureHome fx;
        fx.writeText("keep/a.txt", "a");
        fx.writeText(QString::fromUtf8("keep/\xef\xbf\xbd"), "lookalike");
        path.replace("@", fx.home());
        QVERIFY(!FileOps::removeForGood(path));
        QCOMPARE(readAll(fx.path("keep/a.txt")), QByteArray("a"));
        QCOMPARE(readAll(fx.path(QString::fromUtf8("keep/\xef\xbf\xbd"))), QByteArray("lookalike"));
    }

    void renameNeverReplaces()
    {
        FixtureHome fx;
        const QString a = fx.writeText("a.txt", "a");
        const QString b = fx.writeText("b.txt", "b");
        QVERIFY(!FileOps::renameNoReplace(a, b));
        QCOMPARE(errno, EEXIST);
        QCOMPARE(readAll(b), QByteArray("b"));
        const QString link = fx.makeLink("broken", fx.path("nothing"));
        QVERIFY(!FileOps::renameNoReplace(a, link));
        QVERIFY(FileFacts::isLink(link));
        QVERIFY(FileOps::renameNoReplace(a, fx.path("c.txt")));
        QCOMPARE(readAll(fx.path("c.txt")), QByteArray("a"));
        QVERIFY(!FileOps::renameNoReplace(a, fx.path("d.txt"))); // a is gone
        QVERIFY(!FileOps::renameNoReplace(QString(), QString()));
    }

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
        QCOMPARE(rawNamesStartingWith(fx.home(), 'n'), QList<QByteArray>{"n\xff"});

        fx.writeText("file", "x");
        QVERIFY(!FileOps::makePath(fx.path("file/sub")));
        QVERIFY(!FileOps::makePath(fx.path("file")));
        fx.writeText("target/x", "x");
        fx.makeLink("via-link", fx.path("target"));
        QVERIFY(!FileOps::makePath(fx.path("via-link"))); // a link is no folder
        QVERIFY(!FileOps::makePath(QString()));
        QVERIFY(!FileOps::makePath(QString("/tmp/x") + QChar(0)));
    }
};

MORVANE_TEST_MAIN(FileOpsTest)
#include "tst_fileops.moc"
