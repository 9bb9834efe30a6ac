#include "StateRig.h"
#include "TestMain.h"

#include "app/MorvaneApp.h"
#include "core/PermissionsManager.h"
#include "platform/Defaults.h"
#include "ui/shell/WindowOpener.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One launch of the application over a rig's state: a fresh MorvaneApp, its
// permission manager, and a count of menu-bar attaches.
struct Launch {
    explicit Launch(StateRig& rig)
        : permissions(std::make_unique<PermissionsManager>(nullptr)),
          app(std::make_unique<MorvaneApp>(
              MorvaneApp::Services{rig.fx.defaults(), *permissions, *rig.state,
                                   [this](AppState&) { ++attaches; }},
              nullptr))
    {
    }

    // Runs the launch sequence and waits for its end.
    void run()
    {
        QSignalSpy finished(app.get(), &MorvaneApp::launchFinished);
        app->launch();
        if (finished.isEmpty())
            QVERIFY(finished.wait());
    }

    int attaches = 0;
    std::unique_ptr<PermissionsManager> permissions;
    std::unique_ptr<MorvaneApp> app;
};

// Homes the program refuses whoever runs it: "/" however it is written, and
// system folders. "@/root-link" is a link to "/" in a folder of the test.
struct RefusedHome {
    QByteArray home;
    const char* leadsTo; // the system folder it leads to; nullptr: itself
};
const QList<RefusedHome> kRefusedHomes = {{"/", nullptr},           {"@/root-link", "/"}, {"//", "/"},
                                          {"/.", "/"},              {"/etc", nullptr},    {"/proc", nullptr},
                                          {"/var/log", nullptr}};

// Makes, in `dir`, a file, a folder with a link to it, a link to "/" and one
// to /usr/share, and returns `home` with "@" standing for `dir`.
QByteArray prepareHomes(const QTemporaryDir& dir, const QByteArray& home)
{
    QFile file(dir.filePath("file"));
    if (file.open(QIODevice::WriteOnly))
        file.close();
    QDir(dir.path()).mkdir("folder");
    QFile::link(dir.filePath("folder"), dir.filePath("folder-link"));
    QFile::link("/", dir.filePath("root-link"));
    QFile::link("/usr/share", dir.filePath("share-link"));
    return QByteArray(home).replace("@", QFile::encodeName(dir.path()));
}

} // namespace

// The launch cases: which of onboarding, access sheet and automatic scan a
// launch brings, by what the settings hold and whether access is there.
class LaunchTest : public QObject {
    Q_OBJECT

    int m_probes = 0;

    // Makes a probe file exist in the fixture home and answers its opening.
    // Only the macOS places have the permission's probe files; the rig's
    // fixture home restores the table.
    void injectAccess(StateRig& rig, bool granted)
    {
        Places::select(Places::Table::macOS);
        rig.fx.writeText(PermissionsManager::probePaths().first().mid(rig.fx.home().size() + 1), "db");
        PermissionsManager::setProbeOpener([this, granted](const QString&) {
            ++m_probes;
            return granted;
        });
    }

private slots:
    void init()
    {
        m_probes = 0;
        WindowOpener::set({});
    }
    void cleanup() { PermissionsManager::setProbeOpener({}); }

    // The program starts only over a home folder that exists and is not, nor
    // leads to, "/" or another system folder, unless it is the running
    // user's own home in the user database; otherwise it says why (and
    // main() ends before anything is made below it).
    void homeProblem_data()
    {
        QTest::addColumn<QByteArray>("home");     // "@" stands for a folder of this test
        QTest::addColumn<QByteArray>("recorded"); // the user database's home for the running user
        QTest::addColumn<QString>("problem");     // empty: none; else the start of the reason
        QTest::addRow("an existing folder") << QByteArray("@") << QByteArray("/nonexistent") << QString();
        QTest::addRow("a link to a folder") << QByteArray("@/folder-link") << QByteArray() << QString();
        QTest::addRow("unset") << QByteArray() << QByteArray() << "the home folder is not set";
        QTest::addRow("missing") << QByteArray("@/missing") << QByteArray("@/missing") << "the home folder ";
        QTest::addRow("relative") << QByteArray("home/user") << QByteArray()
                                  << "the home folder home/user is not an absolute path";
        QTest::addRow("a file") << QByteArray("@/file") << QByteArray("@/file") << "the home folder ";
        for (const RefusedHome& refused : kRefusedHomes) {
            const QString shown = QString::fromUtf8(refused.home);
            QTest::addRow("%s", refused.home.constData())
                << refused.home << QByteArray("@")
                << (refused.leadsTo ? "the home folder " + shown + " is the system folder " + refused.leadsTo
                                    : "the home folder " + shown + " is a system folder");
        }
        QTest::addRow("/ also when the user database has it") << QByteArray("/") << QByteArray("/")
                                                              << "the home folder / is a system folder";
        QTest::addRow("root's /root, as the user database has it") << QByteArray("/root") << QByteArray("/root")
                                                                  << QString();
        QTest::addRow("root's /root, through a link and dots") << QByteArray("/./root/") << QByteArray("/root")
                                                              << QString();
        QTest::addRow("/root of another") << QByteArray("/root") << QByteArray("@")
                                          << "the home folder /root is a system folder";
        QTest::addRow("a link into /usr") << QByteArray("@/share-link") << QByteArray("@")
                                          << "the home folder @/share-link lies in the system folder /usr";
    }
    void homeProblem()
    {
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, recorded);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QByteArray given = prepareHomes(dir, home);
        const QString said = MorvaneApp::homeProblem(given, QByteArray(recorded).replace("@", QFile::encodeName(dir.path())));
        if (problem.isEmpty())
            QCOMPARE(said, QString());
        else
            QVERIFY2(said.startsWith(QString(problem).replace("@", dir.path())), qPrintable(said));
        QVERIFY(!QFileInfo::exists(dir.filePath("missing")));
    }

    // Where a home folder lies, its links and dots resolved: in a system
    // folder or one of the system's own trees it is refused, unless it is
    // the running user's own home in the user database; the folders of
    // users' homes hold homes but are none.
    void placeProblem_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("problem"); // empty: none
        const QString alice = QStringLiteral("/home/alice");
        const auto lies = [](const QString& where, const char* tree) {
            return QStringLiteral("the home folder %1 lies in the system folder %2").arg(where, QLatin1String(tree));
        };
        const auto is = [](const QString& where) { return QStringLiteral("the home folder %1 is a system folder").arg(where); };
        QTest::addRow("below /home") << alice << alice << QString();
        QTest::addRow("below /home, another's") << "/home/bob" << alice << QString();
        QTest::addRow("an atomic desktop's /var/home") << "/var/home/alice" << alice << QString();
        QTest::addRow("/var/home itself") << "/var/home" << alice << is("/var/home");
        QTest::addRow("/home itself") << "/home" << alice << is("/home");
        QTest::addRow("a folder of /tmp") << "/tmp/run-home" << alice << QString();
        QTest::addRow("elsewhere in /var") << "/var/services/homes/alice" << alice << QString();
        QTest::addRow("/root, the user's own") << "/root" << "/root" << QString();
        QTest::addRow("/root, another's") << "/root" << alice << is("/root");
        QTest::addRow("below /root") << "/root/x" << alice << QString();
        QTest::addRow("/") << "/" << "/" << is("/");
        for (const char* tree : {"/var/log", "/var/cache", "/var/lib", "/var/spool", "/var/tmp"}) {
            QTest::addRow("%s", tree) << QString::fromLatin1(tree) << alice << is(QString::fromLatin1(tree));
            const QString below = QString::fromLatin1(tree) + "/app";
            QTest::addRow("%s", qPrintable(below)) << below << alice << lies(below, tree);
        }
        for (const auto& [where, tree] : {std::pair{"/usr/share", "/usr"}, {"/usr/local", "/usr"},
                                         {"/usr/local/games/x", "/usr"}, {"/etc/skel", "/etc"},
                                         {"/boot/efi", "/boot"}, {"/proc/1", "/proc"}, {"/sys/kernel", "/sys"},
                                         {"/dev/shm/home", "/dev"}})
            QTest::addRow("%s", where) << QString::fromLatin1(where) << alice << lies(QString::fromLatin1(where), tree);
        QTest::addRow("/var/log/app, the user's own") << "/var/log/app" << "/var/log/app" << QString();
        // Names that only begin like a system tree are none of it.
        for (const char* where : {"/devel/alice", "/usrdata/alice", "/var/logs/alice", "/etcetera/alice", "/bootcamp/alice"})
            QTest::addRow("%s", where) << QString::fromLatin1(where) << alice << QString();
    }
    void placeProblem()
    {
        QFETCH(QString, where);
        QFETCH(QString, recorded);
        QFETCH(QString, problem);
        QCOMPARE(MorvaneApp::placeProblem(where, where, recorded), problem);
    }

    // A home that is, or lies in, another account's home (root with
    // HOME=/home/alice, as sudo keeps it on some systems) is refused, its
    // links resolved, with the line saying to run Morvane as that user.
    void anotherAccountsHome_data()
    {
        QTest::addColumn<QByteArray>("home"); // "@" stands for a folder of this test, where alice's home is @/alice
        QTest::addColumn<QString>("problem");
        QTest::addRow("alice's home") << QByteArray("@/alice") << "the home folder @/alice is alice's home; run Morvane as alice";
        QTest::addRow("a folder in it") << QByteArray("@/alice/work")
                                        << "the home folder @/alice/work lies in alice's home; run Morvane as alice";
        QTest::addRow("a link to it") << QByteArray("@/alice-link")
                                      << "the home folder @/alice-link is alice's home; run Morvane as alice";
        QTest::addRow("a home of no account") << QByteArray("@/folder") << QString();
    }
    void anotherAccountsHome()
    {
        QFETCH(QByteArray, home);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        prepareHomes(dir, "@");
        QDir(dir.path()).mkpath("alice/work");
        QFile::link(dir.filePath("alice"), dir.filePath("alice-link"));
        const QByteArray alice = QFile::encodeName(QFileInfo(dir.filePath("alice")).canonicalFilePath());
        const QByteArray given = QByteArray(home).replace("@", QFile::encodeName(dir.path()));
        const QString said = MorvaneApp::homeProblem(given, QByteArray("/nonexistent"), [&alice](const QByteArray& folder) {
            return folder == alice ? QStringLiteral("alice") : QString();
        });
        QCOMPARE(said, QString(problem).replace("@", dir.path()));
    }

    // The user database answers whose home a folder is: its owner's, when it
    // is that account's home; never the running user's.
    void accountHomingReadsTheUserDatabase()
    {
        QCOMPARE(MorvaneApp::accountHoming(QFile::encodeName(QFileInfo(QString::fromLocal8Bit(MorvaneApp::recordedHome()))
                                                                 .canonicalFilePath())),
                 QString());
        QTemporaryDir dir;
        QCOMPARE(MorvaneApp::accountHoming(QFile::encodeName(dir.path())), QString()); // the running user's folder
        // An account of this machine with a home of its own, if there is one.
        ::setpwent();
        while (const passwd* entry = ::getpwent()) {
            struct stat st {};
            const QByteArray home = QFile::encodeName(QFileInfo(QString::fromLocal8Bit(entry->pw_dir)).canonicalFilePath());
            if (entry->pw_uid == ::getuid() || home.isEmpty() || ::stat(home.constData(), &st) != 0
                || st.st_uid != entry->pw_uid)
                continue;
            const QString name = QString::fromLocal8Bit(entry->pw_name);
            ::endpwent();
            QCOMPARE(MorvaneApp::accountHoming(home), name);
            return;
        }
        ::endpwent();
    }

    // A user database in the passwd format stands for the system's: a folder
    // owned by another account is that account's home when the database
    // says so (its name is the answer), and not when the database names no
    // such account or another home for it. The folder is one of this test,
    // handed to another user id (root may), else "/" (root's, when the test
    // runs as another user).
    void accountHomingReadsAFixtureDatabase_data()
    {
        QTest::addColumn<QString>("entries"); // "@" stands for the folder, "#" for its owner's id
        QTest::addColumn<QString>("account");
        QTest::addRow("the owner's home") << "daemon:x:1:1::/usr/sbin:/bin/false\nalice:x:#:#:Alice:@:/bin/sh\n"
                                          << "alice";
        QTest::addRow("the owner's home, through a link") << "alice:x:#:#:Alice:@-link:/bin/sh\n" << "alice";
        QTest::addRow("no account of that id") << "daemon:x:1:1::/usr/sbin:/bin/false\n" << QString();
        QTest::addRow("the owner's home is elsewhere") << "alice:x:#:#:Alice:/nonexistent/alice:/bin/sh\n"
                                                       << QString();
    }
    void accountHomingReadsAFixtureDatabase()
    {
        QFETCH(QString, entries);
        QFETCH(QString, account);
        QTemporaryDir dir;
        QByteArray folder = QFile::encodeName(QFileInfo(dir.filePath("home")).absoluteFilePath());
        QVERIFY(QDir().mkpath(dir.filePath("home")));
        uid_t owner = 4242;
        if (::getuid() != 0 || ::lchown(folder.constData(), owner, owner) != 0) {
            folder = "/";
            struct stat st {};
            QVERIFY(::stat("/", &st) == 0 && st.st_uid != ::getuid());
            owner = st.st_uid;
        }
        const QByteArray canonical = QFile::encodeName(QFileInfo(QFile::decodeName(folder)).canonicalFilePath());
        QVERIFY(QFile::link(QFile::decodeName(folder), dir.filePath("home-link")));
        const QString database = dir.filePath("passwd");
        QFile file(database);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QString text = entries;
        text.replace("@-link", dir.filePath("home-link")).replace("@", QFile::decodeName(folder));
        text.replace("#", QString::number(owner));
        QVERIFY(file.write(text.toUtf8()) > 0);
        file.close();
        const UserDatabase::Lookup lookup = [&database](uid_t uid) { return UserDatabase::fromFile(database, uid); };
        QCOMPARE(MorvaneApp::accountHoming(canonical, lookup), account);
        // The running user's own folder is nobody else's home, whatever the database says.
        QFile::remove(database);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QStringLiteral("me:x:%1:%1::%2:/bin/sh\n").arg(::getuid()).arg(dir.path()).toUtf8()) > 0);
        file.close();
        QCOMPARE(MorvaneApp::accountHoming(QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath()), lookup),
                 QString());
    }

    // The program itself, over a home it refuses: it says why, ends with
    // status 2, and makes nothing in the home (its settings folder would be
    // the first thing made).
    void refusedHomeEndsTheProgram_data()
    {
        QTest::addColumn<QByteArray>("home");
        for (const RefusedHome& refused : kRefusedHomes)
            QTest::addRow("%s", refused.home.constData()) << refused.home;
    }
    void refusedHomeEndsTheProgram()
    {
        QFETCH(QByteArray, home);
        QTemporaryDir dir;
        const QByteArray given = prepareHomes(dir, home);
        const QString settingsFolder = QFileInfo(QFile::decodeName(given)).canonicalFilePath() + "/.config/Morvane";
        // A settings folder the machine has there already (root's own, say)
        // must come out of the run untouched.
        const auto stateOf = [&settingsFolder] {
            QStringList state;
            const QDir folder(settingsFolder);
            if (!folder.exists())
                return state;
            state << QString::number(QFileInfo(settingsFolder).lastModified().toMSecsSinceEpoch());
            for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                state << entry.fileName() + " " + QString::number(entry.size()) + " "
                             + QString::number(entry.lastModified().toMSecsSinceEpoch());
            return state;
        };
        const QStringList before = stateOf();
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QFile::decodeName(given));
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            env.remove(QString::fromLatin1(name));
        app.setProcessEnvironment(env);
        app.start(QCoreApplication::applicationDirPath() + "/../src/app/morvane", {});
        QVERIFY2(app.waitForFinished(60000), "the program did not end");
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 2);
        const QByteArray said = app.readAllStandardError();
        QVERIFY2(said.startsWith("Morvane cannot start: the home folder " + given + " is "), said.constData());
        QCOMPARE(stateOf(), before);
    }

    void freshInstallationShowsOnboardingOnly()
    {
        StateRig rig;
        Defaults& defaults = rig.fx.defaults();
        defaults.setBool(Defaults::cleanSchedule, true);
        defaults.setBool(Defaults::lastAutoClean, true);
        injectAccess(rig, false);

        Launch launch(rig);
        QVERIFY(!defaults.contains(Defaults::cleanSchedule));
        QVERIFY(!defaults.contains(Defaults::lastAutoClean));
        QVERIFY(!launch.app->onboardingComplete());
        m_probes = 0; // the manager's own probe when made
        launch.run();

        QVERIFY(WindowOpener::isSet());
        QCOMPARE(launch.attaches, 1);
        QVERIFY(!launch.app->showPermissionSetup());
        QCOMPARE(m_probes, 0);
        QVERIFY(!defaults.contains(Defaults::fdaPromptShown));
        QCOMPARE(rig.script->scanCalls.load(), 0);
        QCOMPARE(rig.state->scanState().kind, AppState::Idle);

        // Removing keys that are absent does nothing.
        Launch again(rig);
        QVERIFY(!defaults.contains(Defaults::cleanSchedule));
    }

    // The sheet is offered once over the settings' lifetime, only when access
    // is missing, and never holds the launch scan back.
    void accessOfferedOnceAtLaunch_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::addRow("access missing") << false;
        QTest::addRow("access granted") << true;
    }

    void accessOfferedOnceAtLaunch()
    {
        QFETCH(bool, granted);
        StateRig rig;
        rig.state->setPollInterval(std::chrono::milliseconds(10));
        Defaults& defaults = rig.fx.defaults();
        defaults.setBool(Defaults::onboardingComplete, true);
        injectAccess(rig, granted);

        {
            Launch launch(rig);
            QVERIFY(launch.app->onboardingComplete());
            QSignalSpy sheet(launch.app.get(), &MorvaneApp::showPermissionSetupChanged);
            m_probes = 0; // the manager's own probe when made
            launch.run();
            QCOMPARE(m_probes, 1);
            QCOMPARE(launch.permissions->hasFullDiskAccess(), granted);
            QCOMPARE(launch.app->showPermissionSetup(), !granted);
            QCOMPARE(sheet.size(), granted ? 0 : 1);
            QCOMPARE(defaults.boolValue(Defaults::fdaPromptShown), std::optional(true));
            QCOMPARE(rig.script->scanCalls.load(), 1);
            QCOMPARE(launch.attaches, 1);

            // The sheet's own close changes nothing else.
            launch.app->dismissPermissionSetup();
            QVERIFY(!launch.app->showPermissionSetup());
            QCOMPARE(defaults.boolValue(Defaults::fdaPromptShown), std::optional(true));

            // The sequence runs once per launch.
            launch.app->launch();
            QCOMPARE(launch.attaches, 1);
        }

        // The next launch does not even probe.
        Launch next(rig);
        m_probes = 0;
        next.run();
        QCOMPARE(m_probes, 0);
        QVERIFY(!next.app->showPermissionSetup());
    }

    // The launch scan obeys the background-scan setting.
    void launchScanFollowsTheSetting()
    {
        StateRig rig;
        rig.fx.defaults().setBool(Defaults::onboardingComplete, true);
        rig.fx.defaults().setBool(Defaults::fdaPromptShown, true);
        rig.fx.defaults().setBool(Defaults::backgroundScanOnLaunch, false);
        Launch launch(rig);
        launch.run();
        QCOMPARE(rig.script->scanCalls.load(), 0);
    }

    // Finishing the onboarding with "Run first scan" starts a scan; the window
    // hook set by the launch reaches the window-opening action.
    void firstScanAndWindowHook()
    {
        StateRig rig;
        Launch launch(rig);
        QStringList opened;
        launch.app->setOpenWindow([&opened](const QString& id) { opened << id; });
        launch.run();
        WindowOpener::open(QStringLiteral("settings"));
        launch.app->openSettings();
        QCOMPARE(opened, QStringList({"settings", "settings"}));

        launch.app->startFirstScan();
        QCOMPARE(rig.state->scanState().kind, AppState::Scanning);
        QTRY_COMPARE(rig.script->scansReturned.load(), 1);
    }

    // The application menu: About, then "Check for Updates…", Settings on
    // Ctrl+, and Quit; nothing opens another main window.
    void commands()
    {
        QStringList titles;
        QStringList shortcuts;
        for (const MorvaneApp::Command& command : MorvaneApp::commandTable()) {
            titles << command.title;
            shortcuts << command.shortcut;
        }
        QCOMPARE(titles, QStringList({"About Morvane", QString::fromUtf8("Check for Updates\u2026"), "",
                                      QString::fromUtf8("Settings\u2026"), "", "Quit Morvane"}));
        QCOMPARE(shortcuts, QStringList({"", "", "", "Ctrl+,", "", "Ctrl+Q"}));
        QCOMPARE(MorvaneApp::commands().size(), titles.size());
    }
};

MORVANE_TEST_MAIN(LaunchTest)
#include "tst_launch.moc"
