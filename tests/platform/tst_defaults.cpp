#include "TestMain.h"

#include "FixtureHome.h"

#include "platform/Defaults.h"
#include "platform/SmallFile.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QSettings>
#include <QScopeGuard>
#include <QSignalSpy>

#include <atomic>
#include <functional>
#include <thread>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A store reading `file` as a new process does: from the file's text, through
// a path no store of this process has opened (QSettings shares what it has
// read between the stores of one process).
std::unique_ptr<Defaults> freshReader(const QString& file)
{
    static int n = 0;
    const QString copy = file + QStringLiteral(".reader%1.conf").arg(++n);
    QFile::remove(copy);
    if (QFile::exists(file) && !QFile::copy(file, copy))
        return nullptr;
    return std::make_unique<Defaults>(copy);
}

QByteArray fileText(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs `work` in a child process (as the user nobody when `asNobody`) and
// returns what it answered; nullopt when it gave no answer within `boundMs`
// (it hung; it is killed) or could not become nobody. A store that hangs on
// its file leaves the child hanging, not the test.
std::optional<QByteArray> inChild(const std::function<QByteArray()>& work, bool asNobody = false,
                                  int boundMs = 60000)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(3);
        const QByteArray answer = work();
        const quint32 size = quint32(answer.size());
        const bool sent = ::write(fds[1], &size, sizeof size) == sizeof size
                          && ::write(fds[1], answer.constData(), size) == ssize_t(size);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    std::optional<QByteArray> out;
    QDeadlineTimer deadline(boundMs);
    QByteArray got;
    quint32 size = 0;
    bool haveSize = false;
    while (pid > 0 && !deadline.hasExpired()) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, int(qMax<qint64>(1, deadline.remainingTime()))) != 1)
            break;
        char chunk[4096];
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        got.append(chunk, n);
        if (!haveSize && got.size() >= qsizetype(sizeof size)) {
            std::memcpy(&size, got.constData(), sizeof size);
            got.remove(0, sizeof size);
            haveSize = true;
        }
        if (haveSize && got.size() >= qsizetype(size)) {
            out = got.left(size);
            break;
        }
    }
    ::close(fds[0]);
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return out;
}

// What a store made over an odd file did, in a child process.
struct ChildStore {
    bool answered = false; // false: no answer within the bound (the child hung)
    bool kept = true;      // notKept() was empty
    int before = -1;       // boolValue(useTrash) at first: -1 absent, else 0 or 1
    int after = -1;        // after setBool(useTrash, false)
};

// Makes a store over `file` in a child process (as the user nobody when
// `asNobody`), reads, writes, and reports.
ChildStore storeInChild(const QString& file, bool asNobody)
{
    const std::optional<QByteArray> answer = inChild(
        [file] {
            Defaults store(file);
            const std::optional<bool> before = store.boolValue(Defaults::useTrash);
            store.setBool(Defaults::useTrash, false);
            const std::optional<bool> after = store.boolValue(Defaults::useTrash);
            QByteArray out;
            out.append(char(store.notKept().isEmpty() ? 1 : 0))
                .append(char(before ? int(*before) : -1))
                .append(char(after ? int(*after) : -1));
            return out;
        },
        asNobody, 20000);
    if (!answer || answer->size() != 3)
        return {};
    return {true, answer->at(0) == 1, answer->at(1), answer->at(2)};
}

// The kind, size, mode and content of what lies at `path` (not followed).
QByteArray fingerprint(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return "missing";
    QByteArray out = QByteArray::number(st.st_mode, 8) + ' ' + QByteArray::number(qint64(st.st_size)) + ' '
                     + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(st.st_mtim.tv_nsec));
    if (S_ISREG(st.st_mode))
        out += ' ' + QCryptographicHash::hash(fileText(path), QCryptographicHash::Sha256).toHex();
    return out;
}

// Every key and value QSettings reads from `file`, as a new process would
// (through a copy at a name no QSettings of this process has read).
QVariantMap settingsOf(const QString& file)
{
    static int n = 0;
    const QString copy = file + QStringLiteral(".settings%1.conf").arg(++n);
    QFile::remove(copy);
    QVariantMap out;
    if (!QFile::copy(file, copy))
        return out;
    const QSettings settings(copy, QSettings::IniFormat);
    for (const QString& key : settings.allKeys())
        out.insert(key, settings.value(key));
    QFile::remove(copy);
    return out;
}

// The names in `folder`, sorted.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class DefaultsTest : public QObject {
    Q_OBJECT
private slots:
    void booleans_data()
    {
        QTest::addColumn<QVariant>("written"); // invalid: nothing written
        QTest::addColumn<QByteArray>("text");  // else the store's file holds this line
        QTest::addColumn<int>("expected");     // -1: not a Boolean, else 0 or 1
        QTest::addRow("absent") << QVariant() << QByteArray() << -1;
        QTest::addRow("true written") << QVariant(true) << QByteArray() << 1;
        QTest::addRow("false written") << QVariant(false) << QByteArray() << 0;
        QTest::addRow("text true written") << QVariant(QStringLiteral("true")) << QByteArray() << 1;
        QTest::addRow("number written") << QVariant(1) << QByteArray() << -1;
        QTest::addRow("zero written") << QVariant(0) << QByteArray() << -1;
        QTest::addRow("real written") << QVariant(1.0) << QByteArray() << -1;
        QTest::addRow("bytes true written") << QVariant(QByteArray("true")) << QByteArray() << -1;
        QTest::addRow("other text written") << QVariant(QStringLiteral("yes")) << QByteArray() << -1;
        QTest::addRow("file true") << QVariant() << QByteArray("k=true") << 1;
        QTest::addRow("file false") << QVariant() << QByteArray("k=false") << 0;
        QTest::addRow("file TRUE") << QVariant() << QByteArray("k=TRUE") << -1;
        QTest::addRow("file 1") << QVariant() << QByteArray("k=1") << -1;
        QTest::addRow("file 0") << QVariant() << QByteArray("k=0") << -1;
        QTest::addRow("file empty value") << QVariant() << QByteArray("k=") << -1;
        QTest::addRow("file padded true") << QVariant() << QByteArray("k=\" true\"") << -1;
        QTest::addRow("file list") << QVariant() << QByteArray("k=true, false") << -1;
    }
    void booleans()
    {
        QFETCH(QVariant, written);
        QFETCH(QByteArray, text);
        QFETCH(int, expected);
        FixtureHome fx;
        const QString file = fx.home() + "/.config/test.conf";
        std::unique_ptr<Defaults> store;
        if (!text.isEmpty()) {
            fx.writeText(".config/test.conf", "[General]\n" + text + "\n");
            store = std::make_unique<Defaults>(file);
        } else {
            store = std::make_unique<Defaults>(file);
            if (written.isValid()) {
                if (written.typeId() == QMetaType::Bool)
                    store->setBool("k", written.toBool());
                else
                    store->setValue("k", written);
            }
        }
        const std::optional<bool> want = expected < 0 ? std::nullopt : std::optional<bool>(expected == 1);
        QCOMPARE(store->boolValue("k"), want);
        QCOMPARE(store->boolValue("k", true), want.value_or(true));
        QCOMPARE(store->boolValue("k", false), want.value_or(false));

        // A new process reads the same answer back from the file.
        auto reader = freshReader(file);
        QVERIFY(reader);
        QCOMPARE(reader->boolValue("k"), want);
        QCOMPARE(reader->boolValue("k", true), want.value_or(true));
    }

    void booleansAreKeptAsTexts()
    {
        FixtureHome fx;
        Defaults& d = fx.defaults();
        d.setBool(Defaults::useTrash, false);
        d.setBool(Defaults::confirmDelete, true);
        const QByteArray text = fileText(d.filePath());
        QVERIFY2(text.contains("useTrash=false\n"), text.constData());
        QVERIFY2(text.contains("confirmDelete=true\n"), text.constData());
        auto reader = freshReader(d.filePath());
        QCOMPARE(reader->value(Defaults::useTrash), QVariant(QStringLiteral("false")));
        QCOMPARE(reader->boolValue(Defaults::useTrash, true), false);
        QCOMPARE(reader->boolValue(Defaults::confirmDelete, false), true);
    }

    void dataValues_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("json") << QByteArray(R"([{"date":"2026-01-01","bytes":{"Trash":12}}])");
        QTest::addRow("binary with NUL and newlines") << QByteArray("a\0b\nc\r\n=;#[x]", 14);
        QTest::addRow("not UTF-8") << QByteArray("\xff\xfe\x80 tail");
        QTest::addRow("text that reads like a Boolean") << QByteArray("true");
        QTest::addRow("large") << QByteArray(200'000, 'z');
    }
    void dataValues()
    {
        QFETCH(QByteArray, bytes);
        FixtureHome fx;
        Defaults& d = fx.defaults();
        QCOMPARE(d.data(Defaults::scanHistory), QByteArray());
        d.setData(Defaults::scanHistory, bytes);
        QCOMPARE(d.data(Defaults::scanHistory), bytes);
        QCOMPARE(d.boolValue(Defaults::scanHistory), std::nullopt);
        auto reader = freshReader(d.filePath());
        QCOMPARE(reader->data(Defaults::scanHistory), bytes);
        QCOMPARE(reader->boolValue(Defaults::scanHistory), std::nullopt);
    }

    void dataOfOtherKindsReadsEmpty()
    {
        FixtureHome fx;
        Defaults& d = fx.defaults();
        d.setBool("b", true);
        d.setValue("s", QStringLiteral("text"));
        d.setValue("n", 7);
        for (const char* key : {"b", "s", "n", "missing"})
            QCOMPARE(d.data(key), QByteArray());
        auto reader = freshReader(d.filePath());
        for (const char* key : {"b", "s", "n", "missing"})
            QCOMPARE(reader->data(key), QByteArray());
    }

    void removeForgetsTheKey()
    {
        FixtureHome fx;
        Defaults& d = fx.defaults();
        d.setBool(Defaults::includeDeveloperJunk, true);
        d.setData(Defaults::cleanHistory, "[1]");
        QVERIFY(d.contains(Defaults::includeDeveloperJunk));
        d.remove(Defaults::includeDeveloperJunk);
        d.remove(Defaults::cleanHistory);
        QVERIFY(!d.contains(Defaults::includeDeveloperJunk));
        QCOMPARE(d.boolValue(Defaults::includeDeveloperJunk), std::nullopt);
        QCOMPARE(d.boolValue(Defaults::includeDeveloperJunk, false), false);
        QCOMPARE(d.data(Defaults::cleanHistory), QByteArray());
        auto reader = freshReader(d.filePath());
        QVERIFY(!reader->contains(Defaults::includeDeveloperJunk));
        QVERIFY(!reader->contains(Defaults::cleanHistory));
    }

    void everyWriteSignalsItsKey()
    {
        FixtureHome fx;
        Defaults& d = Defaults::shared();
        QCOMPARE(&d, &fx.defaults());
        QSignalSpy spy(&d, &Defaults::changed);
        d.setBool(Defaults::showMenuBar, false);
        d.setBool(Defaults::showMenuBar, false); // the same value again still tells
        d.setData(Defaults::scanHistory, "[]");
        d.setValue(Defaults::cleanSchedule, QStringLiteral("weekly"));
        d.remove(Defaults::showMenuBar);
        d.remove("never-written");
        const QStringList expected = {Defaults::showMenuBar, Defaults::showMenuBar, Defaults::scanHistory,
                                      Defaults::cleanSchedule, Defaults::showMenuBar, "never-written"};
        QCOMPARE(spy.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(spy.at(i).at(0).toString(), expected.at(i));
    }

    // Storing what the file already holds writes nothing: the file keeps its
    // inode and its time, also when the value was read back from the file (a
    // Boolean is kept there as its text). A changed value is written.
    void unchangedValueIsNotWrittenAgain_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("readBack"); // the store is made anew over the file first
        QTest::addRow("a Boolean set again") << "bool" << false;
        QTest::addRow("a Boolean set again after a new start") << "bool" << true;
        QTest::addRow("data set again after a new start") << "data" << true;
        QTest::addRow("a text set again after a new start") << "text" << true;
        QTest::addRow("a key never written removed") << "remove" << true;
    }
    void unchangedValueIsNotWrittenAgain()
    {
        QFETCH(QString, kind);
        QFETCH(bool, readBack);
        FixtureHome fx;
        const QString file = fx.home() + "/.config/test.conf";
        auto store = std::make_unique<Defaults>(file);
        const auto set = [&kind](Defaults& d, bool second) {
            if (kind == "data")
                d.setData(Defaults::scanHistory, second ? "[2]" : "[1]");
            else if (kind == "text")
                d.setValue(Defaults::cleanSchedule, second ? QStringLiteral("daily") : QStringLiteral("weekly"));
            else if (kind == "remove")
                d.remove(second ? Defaults::useTrash : "never-written");
            else
                d.setBool(Defaults::useTrash, second);
        };
        store->setBool(Defaults::confirmDelete, false);
        if (kind != "remove")
            set(*store, false);
        if (readBack)
            store = std::make_unique<Defaults>(file);
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);
        const QByteArray kept = fingerprint(file);
        QTest::qSleep(20); // a write now would give the file another time

        set(*store, false);
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(fingerprint(file), kept);
        QVERIFY(store->notKept().isEmpty());

        if (kind == "remove")
            store->setBool(Defaults::useTrash, true);
        set(*store, true);
        QVERIFY(fingerprint(file) != kept);
    }

    // The new file is flushed to the disk before it takes the name, so that
    // a crash leaves the old settings or the new ones, never an empty file;
    // when the flush fails the old file stays and nothing is left behind.
    void newFileIsFlushedBeforeItTakesTheName()
    {
        FixtureHome fx;
        const QString file = fx.home() + "/.config/test.conf";
        Defaults d(file);
        d.setBool(Defaults::useTrash, true);
        const QString folder = QFileInfo(file).path();
        int flushes = 0;
        bool nameWasOld = false;
        QByteArray flushed;
        int failWith = 0;
        SmallFile::setSyncStep([&](int fd) {
            ++flushes;
            struct stat st {}, atName {};
            nameWasOld = ::fstat(fd, &st) == 0 && ::stat(QFile::encodeName(file).constData(), &atName) == 0
                         && st.st_ino != atName.st_ino;
            flushed = fileText(QStringLiteral("/proc/self/fd/%1").arg(fd)); // the new file, written in full
            if (failWith != 0) {
                errno = failWith;
                return -1;
            }
            return ::fsync(fd);
        });
        const auto noHook = qScopeGuard([] { SmallFile::setSyncStep({}); });

        d.setBool(Defaults::useTrash, false);
        QCOMPARE(flushes, 1);
        QVERIFY(nameWasOld);
        QCOMPARE(flushed, fileText(file)); // the whole new text, flushed
        QVERIFY(fileText(file).contains("useTrash=false"));

        const QByteArray kept = fingerprint(file);
        const QStringList names = namesIn(folder);
        failWith = EIO;
        d.setBool(Defaults::useTrash, true);
        QCOMPARE(flushes, 2);
        QCOMPARE(fingerprint(file), kept);
        QCOMPARE(namesIn(folder), names);
        QCOMPARE(d.notKept(), QStringLiteral("Settings are not saved: %1 cannot be written (%2).")
                                  .arg(file, qt_error_string(EIO)));
        QCOMPARE(d.boolValue(Defaults::useTrash), true); // kept in memory for this run

        failWith = 0;
        d.setBool(Defaults::confirmDelete, true);
        QVERIFY(d.notKept().isEmpty());
        QVERIFY(fileText(file).contains("useTrash=true"));
    }

    // A file the store cannot hold (a FIFO would block the start, a link to
    // /dev/zero or a large file would stall it, an unreadable or read-only
    // one would be written over): the store never hangs, starts from its
    // defaults, keeps this run's writes in memory, says why, and leaves the
    // file as it was. Unreadable and read-only files are set up for the user
    // nobody, since root reads and writes any file.
    void oddFilesAreLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("asNobody");
        QTest::addRow("FIFO") << "fifo" << false;
        QTest::addRow("socket") << "socket" << false;
        QTest::addRow("folder") << "folder" << false;
        QTest::addRow("link to /dev/zero") << "zero" << false;
        QTest::addRow("2 MB file") << "large" << false;
        QTest::addRow("unreadable file") << "unreadable" << true;
        QTest::addRow("read-only file") << "readonly" << true;
        QTest::addRow("another user's file, open to all") << "foreign" << true;
    }
    void oddFilesAreLeftAlone()
    {
        QFETCH(QString, kind);
        QFETCH(bool, asNobody);
        FixtureHome fx;
        const QString file = fx.home() + "/.config/Morvane/Morvane.conf";
        fx.makeDir(".config/Morvane");
        const QByteArray encoded = QFile::encodeName(file);
        const QByteArray stored = "[General]\nuseTrash=true\n";
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
        } else if (kind == "socket") {
            const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            QVERIFY(size_t(encoded.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
            QCOMPARE(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ::close(sock);
        } else if (kind == "folder") {
            fx.makeDir(".config/Morvane/Morvane.conf");
        } else if (kind == "zero") {
            fx.makeLink(".config/Morvane/Morvane.conf", "/dev/zero");
        } else if (kind == "large") {
            fx.writeText(".config/Morvane/Morvane.conf", stored + QByteArray(2 << 20, '#'));
        } else {
            fx.writeText(".config/Morvane/Morvane.conf", stored);
            const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                           | QFile::ReadOther | QFile::WriteOther;
            QVERIFY(QFile::setPermissions(file, kind == "unreadable" ? QFile::Permissions()
                                                : kind == "foreign"  ? all
                                                                     : QFile::ReadOwner | QFile::ReadOther));
            if (asNobody && ::geteuid() != 0)
                QSKIP("setting the file up for another user needs root");
            // The user nobody reaches the folder, not the file.
            for (const QString& dir : {fx.home() + "/.config/Morvane", fx.home() + "/.config", fx.home(),
                                       QFileInfo(fx.home()).path()})
                QVERIFY(::chmod(QFile::encodeName(dir).constData(), 0755) == 0);
        }
        const QByteArray before = fingerprint(file);

        const ChildStore child = storeInChild(file, asNobody);
        QVERIFY2(child.answered, "the store hung on the file");
        QVERIFY(!child.kept);
        QCOMPARE(child.before, -1);
        QCOMPARE(child.after, 0);
        QCOMPARE(fingerprint(file), before);
    }

    // A file the store can hold is read and written as usual (the same child
    // as above, so the table's expectations are its own).
    void plainFileIsKept()
    {
        FixtureHome fx;
        const QString file = fx.writeText(".config/Morvane/Morvane.conf", "[General]\nuseTrash=true\n");
        const ChildStore child = storeInChild(file, false);
        QVERIFY(child.answered);
        QVERIFY(child.kept);
        QCOMPARE(child.before, 1);
        QCOMPARE(child.after, 0);
        QVERIFY(fileText(file).contains("useTrash=false"));
        // Written as a new file of the user's alone, with nothing left beside it.
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(file).constData(), &st), 0);
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
        QCOMPARE(namesIn(QFileInfo(file).path()), QStringList{"Morvane.conf"});
    }

    // The file holds QSettings' own text: what QSettings wrote reads the
    // same here, and after a write QSettings reads every value back with the
    // new one beside them.
    void fileStaysQSettingsText()
    {
        FixtureHome fx;
        const QString file = fx.makeDir(".config/Morvane") + "/Morvane.conf";
        {
            QSettings settings(file + ".written", QSettings::IniFormat);
            settings.setValue(Defaults::onboardingComplete, true);
            settings.setValue(Defaults::scanHistory, QByteArray("[{\"a\":1}]\n\0\xff", 12));
            settings.setValue("name", QStringLiteral("Grüße, \"quoted\" = ; # [x]"));
            settings.setValue("count", 7);
            settings.setValue("list", QStringList{"a", "b,c"});
            settings.setValue("Window/main", QSize(1100, 720));
            settings.setValue("odd key %=", QStringLiteral("v"));
        }
        QVERIFY(QFile::rename(file + ".written", file));
        const QVariantMap before = settingsOf(file);
        QCOMPARE(before.size(), 7);

        Defaults store(file);
        QVERIFY(store.notKept().isEmpty());
        for (auto it = before.begin(); it != before.end(); ++it)
            QCOMPARE(store.value(it.key()), it.value());
        QCOMPARE(store.boolValue(Defaults::onboardingComplete), std::optional(true));
        QCOMPARE(store.data(Defaults::scanHistory), QByteArray("[{\"a\":1}]\n\0\xff", 12));

        store.setBool(Defaults::useTrash, false);
        QVariantMap expected = before;
        expected.insert(Defaults::useTrash, QStringLiteral("false"));
        QCOMPARE(settingsOf(file), expected);
    }

    // Something put in the file's place between two writes: a link or a FIFO
    // is replaced by the next write (the link's target is never written, the
    // FIFO never opened); a folder is left alone, the write fails and the
    // store says why, keeping the values in memory. Run in a child, so that
    // a write that blocks fails the test instead of hanging it.
    void replacedBetweenWrites_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("replaced");
        QTest::addRow("a link to a document") << "link" << true;
        QTest::addRow("a FIFO") << "fifo" << true;
        QTest::addRow("a link to a FIFO") << "fifolink" << true;
        QTest::addRow("a folder") << "folder" << false;
    }
    void replacedBetweenWrites()
    {
        QFETCH(QString, kind);
        QFETCH(bool, replaced);
        FixtureHome fx;
        const QString file = fx.writeText(".config/Morvane/Morvane.conf", "[General]\nuseTrash=true\n");
        const QString document = fx.writeText("Documents/letter.txt", "Dear reader,\n");
        const QString fifo = fx.path("pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QByteArray documentBefore = fingerprint(document);
        const QByteArray name = QFile::encodeName(file);

        const std::optional<QByteArray> answer = inChild([&] {
            Defaults store(file);
            store.setBool("first", true);
            ::unlink(name.constData());
            if (kind == "link")
                ::symlink(QFile::encodeName(document).constData(), name.constData());
            else if (kind == "fifo")
                ::mkfifo(name.constData(), 0600);
            else if (kind == "fifolink")
                ::symlink(QFile::encodeName(fifo).constData(), name.constData());
            else
                ::mkdir(name.constData(), 0700);
            store.setBool("second", true);
            QByteArray out;
            out.append(char(store.boolValue("first", false))).append(char(store.boolValue("second", false)));
            return out + store.notKept().toUtf8();
        });
        QVERIFY2(answer, "a write hung on what took the file's place");
        QCOMPARE(answer->left(2), QByteArray("\1\1"));
        const QString notKept = QString::fromUtf8(answer->mid(2));
        QCOMPARE(fingerprint(document), documentBefore);
        struct stat st {};
        QCOMPARE(::lstat(name.constData(), &st), 0);
        if (replaced) {
            QCOMPARE(notKept, QString());
            QVERIFY(S_ISREG(st.st_mode));
            QCOMPARE(settingsOf(file), (QVariantMap{{"useTrash", "true"}, {"first", "true"}, {"second", "true"}}));
        } else {
            QCOMPARE(notKept, "Settings are not saved: " + file + " cannot be written (Is a directory).");
            QVERIFY(S_ISDIR(st.st_mode));
            QCOMPARE(namesIn(file), QStringList());
        }
        QCOMPARE(namesIn(QFileInfo(file).path()), QStringList{"Morvane.conf"});
    }

    // Another program of the user's swaps the file's name for a link to a
    // document and for a FIFO, over and over, while the store writes and
    // new stores read: nothing hangs, every write lands, the document is
    // never written, and no new file is left behind.
    void swapRace()
    {
        FixtureHome fx;
        const QString file = fx.writeText(".config/Morvane/Morvane.conf", "[General]\nuseTrash=true\n");
        const QString folder = QFileInfo(file).path();
        const QString document = fx.writeText("Documents/letter.txt", QByteArray(4096, 'd'));
        const QByteArray documentBefore = fingerprint(document);

        const std::optional<QByteArray> answer = inChild(
            [&] {
                // The stores that find a link or a FIFO say so on stderr, each time.
                const int quiet = ::open("/dev/null", O_WRONLY);
                ::dup2(quiet, STDERR_FILENO);
                Defaults writer(file);
                std::atomic<bool> done{false};
                std::atomic<int> swaps{0};
                std::thread swapper([&] {
                    const QByteArray name = QFile::encodeName(file);
                    const QByteArray link = QFile::encodeName(folder + "/swap.link");
                    const QByteArray fifo = QFile::encodeName(folder + "/swap.fifo");
                    const QByteArray target = QFile::encodeName(document);
                    while (!done) {
                        ::symlink(target.constData(), link.constData());
                        ::rename(link.constData(), name.constData());
                        ::mkfifo(fifo.constData(), 0600);
                        ::rename(fifo.constData(), name.constData());
                        ++swaps;
                    }
                });
                int readsKept = 0;
                for (int round = 0; round < 300; ++round) {
                    writer.setBool("round", round % 2 == 0);
                    writer.setData(Defaults::scanHistory, QByteArray::number(round));
                    Defaults reader(file);
                    readsKept += reader.notKept().isEmpty() ? 1 : 0;
                }
                done = true;
                swapper.join();
                return QByteArray::number(swaps.load()) + '\n' + writer.notKept().toUtf8();
            },
            false, 120000);
        QVERIFY2(answer, "the store hung while the file's name was swapped");
        const QList<QByteArray> lines = answer->split('\n');
        QVERIFY(lines.value(0).toInt() > 0);
        QCOMPARE(lines.value(1), QByteArray());
        QCOMPARE(fingerprint(document), documentBefore);
        for (const QString& name : namesIn(folder))
            QVERIFY2(QStringList({"Morvane.conf", "swap.fifo", "swap.link"}).contains(name), qPrintable(name));
    }

    void unreadableStoreReadsAsAbsent()
    {
        FixtureHome fx;
        // A folder where the store's file belongs: nothing can be read or kept.
        fx.makeDir(".config/blocked.conf");
        Defaults d(fx.home() + "/.config/blocked.conf");
        QCOMPARE(d.boolValue(Defaults::useTrash), std::nullopt);
        QCOMPARE(d.boolValue(Defaults::useTrash, true), true);
        QCOMPARE(d.data(Defaults::scanHistory), QByteArray());
        QSignalSpy spy(&d, &Defaults::changed);
        d.setBool(Defaults::useTrash, false);
        QCOMPARE(spy.size(), 1);
    }
};

MORVANE_TEST_MAIN(DefaultsTest)
#include "tst_defaults.moc"
