#include "TestMain.h"

#include "FixtureHome.h"
#include "MountNamespace.h"

#include "core/ScannerEngine.h"
#include "platform/Beneath.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"

#include <QCryptographicHash>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Names and contents of everything below `dir`, hashed: equal before and after
// means nothing there changed.
QByteArray treeDigest(const QString& dir)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    for (const QString& p : paths) {
        hash.addData(p.toUtf8());
        hash.addData(readAll(p));
    }
    return hash.result();
}

// Runs each row with the kernel's resolution and with the O_NOFOLLOW walk.
void addResolutionColumn()
{
    QTest::addColumn<bool>("kernel");
}

class ResolutionScope {
public:
    explicit ResolutionScope(bool kernel) : m_saved(Beneath::kernelResolution()) { Beneath::setKernelResolution(kernel); }
    ~ResolutionScope() { Beneath::setKernelResolution(m_saved); }

private:
    bool m_saved;
};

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

    // A link in the middle of a path refuses the removal, however the path is
    // resolved; what the link leads to keeps every byte. The home folder
    // itself may be reached through a link.
    void linkOnTheWayRefuses_data()
    {
        addResolutionColumn();
        QTest::addRow("openat2") << true;
        QTest::addRow("O_NOFOLLOW walk") << false;
    }
    void linkOnTheWayRefuses()
    {
        QFETCH(bool, kernel);
        const ResolutionScope resolution(kernel);
        FixtureHome fx;
        fx.writeText("Documents/I/t.pdf", "precious");
        fx.writeText("Documents/I/sub/u.txt", "also precious");
        const QByteArray before = treeDigest(fx.path("Documents"));
        fx.makeLink("Library/Caches/x", fx.path("Documents"));
        fx.makeLink("Library/Caches/y", fx.path("Library/Caches/x/I")); // a link to a path through a link

        for (const char* item : {"Library/Caches/x/I/t.pdf", "Library/Caches/x/I", "Library/Caches/x/I/sub/",
                                 "Library/Caches/y/sub/u.txt"}) {
            int error = 0;
            QVERIFY2(!FileOps::removeForGood(fx.path(item), &error), item);
            QCOMPARE(error, ELOOP);
        }
        QCOMPARE(treeDigest(fx.path("Documents")), before);

        const QString linkedHome = fx.makeLink("/home-link", fx.home());
        qputenv("HOME", QFile::encodeName(linkedHome));
        const QString junk = fx.writeText("Library/Caches/z/blob", "junk");
        QVERIFY(FileOps::removeForGood(linkedHome + "/Library/Caches/z"));
        QVERIFY(!FileFacts::exists(QFileInfo(junk).absolutePath()));
        QCOMPARE(treeDigest(fx.path("Documents")), before);
    }

    // A tree deeper than the descriptors the process may hold is removed
    // whole: the walk holds a bounded number and opens parents again.
    void deepTreeWithFewDescriptors()
    {
        FixtureHome fx;
        const QString top = fx.makeDir("Library/Caches/deep");
        int fd = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(fd >= 0);
        constexpr int levels = 3000;
        for (int i = 0; i < levels; ++i) {
            QCOMPARE(::mkdirat(fd, "d", 0755), 0);
            const int file = ::openat(fd, "f", O_WRONLY | O_CREAT, 0644);
            QVERIFY(file >= 0);
            ::close(file);
            const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            QVERIFY(fd >= 0);
        }
        ::close(fd);

        rlimit saved {};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        rlimit lowered = saved;
        lowered.rlim_cur = 256;
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
        const bool removed = FileOps::removeForGood(top);
        ::setrlimit(RLIMIT_NOFILE, &saved);
        QVERIFY(removed);
        QVERIFY(!FileFacts::exists(top));
        QVERIFY(FileFacts::isDir(fx.path("Library/Caches")));
    }

    // Another mount below a removed folder (a bind mount of the same file
    // system, or a folder of another file system) is neither entered nor
    // removed; the removal fails and frees nothing. So is a removed folder
    // that is a mount point itself.
    void otherMountIsNeverEntered_data()
    {
        QTest::addColumn<bool>("otherFileSystem");
        QTest::addColumn<bool>("itemIsMountPoint");
        addResolutionColumn();
        QTest::addRow("bind mount below, same file system") << false << false << true;
        QTest::addRow("bind mount below, O_NOFOLLOW walk") << false << false << false;
        QTest::addRow("folder of /dev/shm below") << true << false << true;
        QTest::addRow("the item itself a mount point") << false << true << true;
        QTest::addRow("the item itself a mount point, O_NOFOLLOW walk") << false << true << false;
    }
    void otherMountIsNeverEntered()
    {
        QFETCH(bool, otherFileSystem);
        QFETCH(bool, itemIsMountPoint);
        QFETCH(bool, kernel);
        const ResolutionScope resolution(kernel);
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
        FixtureHome fx;
        QTemporaryDir shm(QStringLiteral("/dev/shm/morvane-mount-XXXXXX"));
        if (otherFileSystem && !shm.isValid())
            QSKIP("/dev/shm is not writable");
        const QString source = otherFileSystem ? shm.path() : fx.makeDir("/outside/mounted");
        QDir().mkpath(source + "/sub");
        for (const char* name : {"/keep.txt", "/sub/deep.txt"}) {
            QFile f(source + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("mounted data");
        }
        const QByteArray before = treeDigest(source);

        const QString item = fx.makeDir("Library/Caches/tool");
        const QString own = fx.writeFile("Library/Caches/tool/own.bin", 100);
        const QString mountPoint = itemIsMountPoint ? item : fx.makeDir("Library/Caches/tool/mnt");
        QVERIFY2(::mount(QFile::encodeName(source).constData(), QFile::encodeName(mountPoint).constData(), nullptr,
                         MS_BIND, nullptr) == 0,
                 strerror(errno));
        const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH); });

        int error = 0;
        QVERIFY(!FileOps::removeForGood(item, &error));
        QCOMPARE(error, EXDEV);
        QCOMPARE(treeDigest(source), before);
        QVERIFY(FileFacts::exists(mountPoint));
        if (!itemIsMountPoint)
            QVERIFY(!FileFacts::exists(own)); // the rest of the item went

        ScannerEngine engine;
        const auto outcome = engine.deleteItem(JunkItem::make("tool", item, 5000), false);
        QCOMPARE(outcome.reclaimed, qint64(0));
        QCOMPARE(outcome.fate, ScannerEngine::Fate::kept);
        QCOMPARE(outcome.reason, QStringLiteral("Could not be removed: part of it lies on another volume"));
        QCOMPARE(treeDigest(source), before);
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
