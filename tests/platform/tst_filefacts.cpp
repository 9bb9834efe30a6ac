/*
 * Checks what FileFacts reports about paths on disk: link and folder status, existence, logical
 * and allocated sizes, modification dates and identities. It also covers how paths turn into bytes
 * and back through encode() and decode(), how package names are recognised, and how paths are
 * joined under the system root. Each test builds its entries in a fresh FixtureHome. It then
 * compares the FileFacts answers against bytes written directly with POSIX calls, so names that
 * are not valid UTF-8 can be checked exactly.
 */
#include "TestMain.h"

#include "FixtureHome.h"

#include "platform/FileFacts.h"

#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Every test creates its own FixtureHome, so no test depends on what another left behind.
class FileFactsTest : public QObject {
    Q_OBJECT
private slots:
    // Each suffix is appended to a link that points to a folder. Every row must still describe the
    // link itself, not the folder it leads to.
    void linksAreNeverFollowed_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addRow("as given") << "";
        QTest::addRow("closing slash") << "/";
        QTest::addRow("closing slashes") << "///";
        QTest::addRow("closing /.") << "/.";
        QTest::addRow("closing /./") << "/./";
    }
    // The target folder holds a 1 MiB file, so following the link by mistake would show up in the
    // size, the folder flag and the date.
    void linksAreNeverFollowed()
    {
        QFETCH(QString, suffix);
        FixtureHome fx;
        // The file is 1 << 20 = 1,048,576 bytes.
        fx.writeFile("big/data.bin", 1 << 20);
        const QString link = fx.makeLink("link", fx.path("big"));
        const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
        // The link is given its own date so that the link's timestamp can be told apart from the
        // target's.
        FixtureHome::setModified(link, old);

        // For a suffix such as "/." the stat must still land on the link entry rather than going
        // through it.
        const auto e = FileFacts::stat(link + suffix);
        QVERIFY(e);
        QVERIFY(e->isLink);
        QVERIFY(!e->isDir);
        QVERIFY(FileFacts::isLink(link + suffix));
        QVERIFY(!FileFacts::isDir(link + suffix));
        // Two 4096-byte blocks is far below the 1 MiB behind the link, so only the link's own
        // storage may be counted.
        QVERIFY(FileFacts::allocatedSize(link + suffix) < 4096 * 2);
        // The expected date is the one set on the link, which proves the target's date was not
        // read.
        QCOMPARE(FileFacts::modificationDate(link + suffix), std::optional<QDateTime>(old));

        // The same endings on a real folder still name the folder.
        QVERIFY(FileFacts::isDir(fx.path("big") + suffix));
    }

    // A link whose target is missing still counts as an existing entry: exists() looks at the
    // entry, not at what it points to.
    void brokenLinkExists()
    {
        FixtureHome fx;
        const QString link = fx.makeLink("broken", fx.path("nothing-here"));
        QVERIFY(FileFacts::exists(link));
        QVERIFY(FileFacts::isLink(link));
        QVERIFY(!FileFacts::isDir(link));
    }

    // Compares logical size against allocated size for a plain file, a sparse file and an empty
    // file, and checks date precision and hard-link identity.
    void sizesAndDates()
    {
        FixtureHome fx;
        const QString file = fx.writeFile("a.bin", 100'000);
        // The third argument, as used here, makes a file of 50,000,000 bytes that should take up
        // little real storage.
        const QString sparse = fx.writeFile("sparse.bin", 50'000'000, true);
        const QString empty = fx.writeFile("empty.bin", 0);
        const auto e = FileFacts::stat(file);
        QVERIFY(e);
        QCOMPARE(e->logicalSize, qint64(100'000));
        QVERIFY(e->allocated >= 100'000);
        // Allocated size must be a whole number of 512-byte units, the unit st_blocks is counted
        // in.
        QCOMPARE(e->allocated % 512, qint64(0));
        QCOMPARE(FileFacts::allocatedSize(file), e->allocated);
        QCOMPARE(FileFacts::stat(sparse)->logicalSize, qint64(50'000'000));
        // A 50,000,000-byte sparse file must report under 1,000,000 allocated bytes, which shows
        // that allocation, not length, is measured.
        QVERIFY(FileFacts::allocatedSize(sparse) < 1'000'000);
        // An empty file allocates nothing yet still exists.
        QCOMPARE(FileFacts::allocatedSize(empty), qint64(0));
        QVERIFY(FileFacts::exists(empty));

        // The time carries 123 milliseconds, so the round trip must keep sub-second precision.
        const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9, 123));
        FixtureHome::setModified(file, when);
        QCOMPARE(FileFacts::modificationDate(file), std::optional<QDateTime>(when));

        // Hard links share one identity.
        QCOMPARE(::link(FileFacts::encode(file).constData(), FileFacts::encode(fx.path("b.bin")).constData()), 0);
        // A hard link made with ::link() must give the same id as the original file.
        QCOMPARE(FileFacts::stat(fx.path("b.bin"))->id, e->id);
        // A different file must give a different id.
        QVERIFY(!(FileFacts::stat(empty)->id == e->id));
    }

    // Each row names a path that cannot be read, and every FileFacts query must treat it as
    // absent.
    void unreadableGivesNothing_data()
    {
        QTest::addColumn<QString>("path"); // "@" stands for the fixture home
        QTest::addRow("empty") << "";
        QTest::addRow("missing") << "@/missing";
        QTest::addRow("below a missing folder") << "@/missing/deeper/x";
        QTest::addRow("below a file") << "@/file.txt/x";
        // A 300-character name is longer than the usual 255-byte limit for a single name.
        QTest::addRow("name too long") << "@/" + QString(300, 'n');
        // 600 repeats of "/abcdefgh" make 5,400 characters, longer than the usual 4,096-byte path
        // limit.
        QTest::addRow("path too long") << "@" + QString("/abcdefgh").repeated(600);
        // The embedded NUL must make the path fail, not shorten it to "@/file.txt", which does
        // exist.
        QTest::addRow("NUL cuts nothing short") << QString("@/file.txt") + QChar(0) + "x";
        QTest::addRow("NUL after a folder") << QString("@/") + QChar(0);
        // A high surrogate with nothing after it cannot be encoded as UTF-8, so the path must be
        // refused.
        QTest::addRow("lone surrogate") << "@/" + QString(QChar(0xD83D));
    }
    void unreadableGivesNothing()
    {
        QFETCH(QString, path);
        FixtureHome fx;
        fx.writeText("file.txt", "x");
        path.replace("@", fx.home());
        // All six queries must agree on absence: no stat result, false flags, zero size and no
        // date.
        QCOMPARE(FileFacts::stat(path).has_value(), false);
        QVERIFY(!FileFacts::exists(path));
        QVERIFY(!FileFacts::isLink(path));
        QVERIFY(!FileFacts::isDir(path));
        QCOMPARE(FileFacts::allocatedSize(path), qint64(0));
        QCOMPARE(FileFacts::modificationDate(path), std::nullopt);
    }

    // Relative paths are resolved against the current directory, not against the fixture home or
    // any other base.
    void relativePathsAreTheWorkingFolders()
    {
        FixtureHome fx;
        fx.writeText("rel/x.txt", "abc");
        // The current directory is process-wide, so it is saved here and put back at the end.
        const QString saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(fx.home()));
        QVERIFY(FileFacts::isDir("rel"));
        QCOMPARE(FileFacts::stat("rel/x.txt")->logicalSize, qint64(3));
        QVERIFY(QDir::setCurrent(saved));
    }

    // Creates files whose names are raw bytes and checks that decode() then encode() finds the
    // same bytes again, and so the same file.
    void namesThatAreNotUtf8RoundTrip()
    {
        FixtureHome fx;
        const QByteArray dir = FileFacts::encode(fx.home());
        // The labels describe each byte sequence. Most of these names are not valid UTF-8, and the
        // last is a valid encoding placed next to the invalid ones.
        const QList<QByteArray> rawNames = {"\xff", "caf\xe9", "\xc3", "\xed\xa0\x80 surrogate", "\xc0\xaf overlong",
                                            "\xf4\x90\x80\x80 too high", "ok \xe2\x82\xac", "\xef\xbf\xbd real U+FFFD"};
        for (const QByteArray& name : rawNames) {
            const QByteArray full = dir + "/" + name;
            // The names are created through raw open() with O_EXCL, which bypasses FileFacts and
            // fails if two names land on the same entry.
            const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY2(fd >= 0, name.toHex().constData());
            QCOMPARE(::write(fd, name.constData(), size_t(name.size())), ssize_t(name.size()));
            ::close(fd);
        }
        for (const QByteArray& name : rawNames) {
            // The path is built from the decoded name, as any caller holding a QString would build
            // it.
            const QString path = fx.home() + "/" + FileFacts::decode(name);
            // Encoding must give back exactly the bytes written, never a replacement character.
            QCOMPARE(FileFacts::encode(path), dir + "/" + name);
            const auto e = FileFacts::stat(path);
            QVERIFY2(e, name.toHex().constData());
            // Each file holds its own name, so a matching size shows the decoded path reached that
            // file and not a similar-looking one.
            QCOMPARE(e->logicalSize, qint64(name.size())); // each name reaches its own file
        }
        // Valid names decode as the text they spell.
        QCOMPARE(FileFacts::decode(QByteArray("ok \xe2\x82\xac")), QString::fromUtf8("ok \xe2\x82\xac"));
        // A name that really is U+FFFD decodes to that character, so it stays distinct from the
        // invalid names above.
        QCOMPARE(FileFacts::decode(QByteArray("\xef\xbf\xbd")), QString(QChar(0xFFFD)));
        QCOMPARE(FileFacts::encode(QString::fromUtf8("日本語/🙂")), QByteArray("日本語/🙂"));
    }

    // Any byte string survives decode() then encode(); any text without lone
    // surrogates survives encode() then decode(). The seed is printed.
    void encodingRoundTripsEveryByteString()
    {
        // The fixed seed makes every run use the same 20,000 cases, and a failure reports its case
        // index.
        const quint32 seed = 4242;
        qInfo("encoding round trip: seed %u", seed);
        QRandomGenerator rng(seed);
        for (int i = 0; i < 20'000; ++i) {
            // Lengths run from 1 to 23 bytes.
            QByteArray bytes(int(rng.bounded(1, 24)), Qt::Uninitialized);
            for (char& c : bytes) {
                // Byte values run from 1 to 255, so no NUL appears, since NUL makes encode() give
                // an empty result.
                c = char(rng.bounded(1, 256));
                if (c == '/')
                    c = 'x'; // a trailing "/" is dropped on purpose
            }
            const QString text = FileFacts::decode(bytes);
            // On a mismatch the failing bytes are printed in hex along with the seed and case
            // number, so the case can be replayed.
            if (FileFacts::encode(text) != bytes)
                QFAIL(qPrintable(QString("bytes %1 did not round-trip (seed %2, case %3)")
                                     .arg(QString::fromLatin1(bytes.toHex()))
                                     .arg(seed)
                                     .arg(i)));
        }
        // Text the other way: valid Unicode, including a character outside the basic plane, must
        // survive encode() then decode().
        const QString text = QString::fromUtf8("Ünïcödé ✓ 𝄞 name");
        QCOMPARE(FileFacts::decode(FileFacts::encode(text)), text);
    }

    // Shows which closing pieces encode() strips and which inner pieces it leaves alone.
    void closingSeparatorsAreDropped_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("bytes");
        // The root keeps its single slash rather than becoming empty.
        QTest::addRow("root") << "/" << QByteArray("/");
        QTest::addRow("root with /.") << "/." << QByteArray("/");
        QTest::addRow("double root") << "//" << QByteArray("/");
        QTest::addRow("dot") << "." << QByteArray(".");
        QTest::addRow("dot slash") << "./" << QByteArray(".");
        QTest::addRow("folder slash") << "/a/b/" << QByteArray("/a/b");
        // Every closing "/." is removed, so "/a/b/./." encodes as "/a/b".
        QTest::addRow("folder dot") << "/a/b/./." << QByteArray("/a/b");
        QTest::addRow("dot-ending name kept") << "/a/b." << QByteArray("/a/b.");
        // A closing ".." is kept, since dropping it would name a different folder.
        QTest::addRow("parent kept") << "/a/.." << QByteArray("/a/..");
        QTest::addRow("inner pieces kept") << "/a//./b" << QByteArray("/a//./b");
        // An empty path encodes to an empty byte array.
        QTest::addRow("empty") << "" << QByteArray();
        // A NUL makes the whole encoding empty rather than cut short.
        QTest::addRow("NUL") << QString("/a") + QChar(0) << QByteArray();
    }
    void closingSeparatorsAreDropped()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, bytes);
        QCOMPARE(FileFacts::encode(path), bytes);
    }

    // A name counts as a package only when its last extension is a known one and some name comes
    // before the dot.
    void packageNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("package");
        QTest::addRow("application") << "Tool.app" << true;
        QTest::addRow("photos library") << "Photos Library.photoslibrary" << true;
        QTest::addRow("framework") << "Qt.framework" << true;
        QTest::addRow("plain folder") << "Documents" << false;
        // ".app" alone has no name before the dot, so it is no package.
        QTest::addRow("extension alone") << ".app" << false;
        QTest::addRow("bare word") << "app" << false;
        QTest::addRow("closing dot") << "Tool.app." << false;
        // Only the last extension counts, so "Tool.app.zip" is not a package.
        QTest::addRow("last extension decides") << "Tool.app.zip" << false;
        QTest::addRow("extension plus a letter") << "Tool.apps" << false;
        QTest::addRow("empty") << "" << false;
    }
    void packageNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, package);
        QCOMPARE(FileFacts::isPackageName(name), package);
    }

    // The system root is process-wide state, so it is saved first and restored at the end.
    void systemRootJoins()
    {
        const QString saved = FileFacts::systemRoot();
        FileFacts::setSystemRoot("/");
        QCOMPARE(FileFacts::systemPath("/var/log"), QStringLiteral("/var/log"));
        // A closing slash on the root does not double the separator: "/tmp/fixture/root/" joined
        // with "/var/log" gives "/tmp/fixture/root/var/log".
        FileFacts::setSystemRoot("/tmp/fixture/root/");
        QCOMPARE(FileFacts::systemPath("/var/log"), QStringLiteral("/tmp/fixture/root/var/log"));
        QCOMPARE(FileFacts::systemPath("Library"), QStringLiteral("/tmp/fixture/root/Library"));
        // An empty root falls back to "/".
        FileFacts::setSystemRoot(QString());
        QCOMPARE(FileFacts::systemRoot(), QStringLiteral("/"));
        FileFacts::setSystemRoot(saved);
    }
};

// Runs the tests with the project's own main() entry point.
MORVANE_TEST_MAIN(FileFactsTest)
#include "tst_filefacts.moc"
