/*
 * Checks AppInfo's build values, how version and build number fall back when an injected info list
 * lacks usable texts, which paths count as inside a media library, and the launch-at-login rules.
 * Launch at login is tested twice: once through FakeLogin, whose service AppInfo calls instead of
 * the system, and once through the real autostart entry written under a FixtureHome. Overrides set
 * with setInfoList and setLoginService stay in force until cleanup clears them after each test
 * function, so the autostart tests reach the real service.
 */
#include "TestMain.h"

#include "FixtureHome.h"

#include "core/AppInfo.h"
#include "platform/LoginItem.h"

#include <sys/stat.h>

namespace {

// A login-item service that records the calls made to it.
struct FakeLogin {
    bool registered = false;
    bool refuse = false; // the system keeps the registration as it is
    // Each state passed to the setter, in call order; the contract rows compare it to prove when
    // AppInfo calls the service and when it skips the call.
    QList<bool> calls;

    // The lambdas capture this, so the FakeLogin must outlive AppInfo's use of the service;
    // launchAtLoginContract keeps it on its stack until cleanup replaces the service.
    AppInfo::LoginService service()
    {
        return {[this] { return registered; },
                [this](bool on) {
                    calls << on;
                    // A refused call is still recorded, but the getter keeps reporting the old
                    // state, which is what AppInfo reads back.
                    if (!refuse)
                        registered = on;
                },
                {}};
    }
};

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    // lstat reports the link itself rather than its target; 0 stands for "no such file", and an
    // unchanged inode shows the entry was not replaced by a new file.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

class AppInfoTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        AppInfo::setInfoList(std::nullopt);
        AppInfo::setLoginService({});
    }

    void buildValues()
    {
        QVERIFY(QRegularExpression(R"(^\d+\.\d+\.\d+$)").match(AppInfo::appVersion()).hasMatch());
        QVERIFY(QRegularExpression(R"(^\d+$)").match(AppInfo::buildNumber()).hasMatch());
        QVERIFY(AppInfo::homepageURL().isValid());
        QVERIFY(AppInfo::homepageURL().scheme().startsWith("http"));
        // The argument is appended to the home page after a single slash.
        QCOMPARE(AppInfo::homepageURL("privacy").toString(), AppInfo::homepageURL().toString() + "/privacy");
        QCOMPARE(AppInfo::supportURL().scheme(), QStringLiteral("mailto"));
        QVERIFY(AppInfo::supportURL().path().contains('@'));
    }

    void versionFallbacks_data()
    {
        QTest::addColumn<QVariantMap>("list");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        // An empty map behaves as no list: version "0.0.0", build "0".
        QTest::addRow("no list") << QVariantMap() << "0.0.0" << "0";
        QTest::addRow("both present") << QVariantMap{{"version", "2.3.1"}, {"buildNumber", "417"}} << "2.3.1" << "417";
        QTest::addRow("version key missing") << QVariantMap{{"buildNumber", "9"}} << "0.0.0" << "9";
        // "1.0" is kept although it lacks the third part buildValues expects, so the fallback
        // checks presence and type, not format.
        QTest::addRow("build key missing") << QVariantMap{{"version", "1.0"}} << "1.0" << "0";
        // Only string values are used; an int or a QByteArray falls back just as a missing key
        // does.
        QTest::addRow("values not texts") << QVariantMap{{"version", 3}, {"buildNumber", QByteArray("5")}} << "0.0.0"
                                          << "0";
        QTest::addRow("empty texts") << QVariantMap{{"version", ""}, {"buildNumber", ""}} << "0.0.0" << "0";
    }
    void versionFallbacks()
    {
        QFETCH(QVariantMap, list);
        QFETCH(QString, version);
        QFETCH(QString, build);
        AppInfo::setInfoList(list);
        QCOMPARE(AppInfo::appVersion(), version);
        QCOMPARE(AppInfo::buildNumber(), build);
    }

    void mediaLibrary_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inside");
        // A path is inside when any component's last extension, compared without case, is a
        // library or project package extension; the package itself counts too.
        QTest::addRow("photo inside a photos library")
            << "/Users/demo/Pictures/Photos Library.photoslibrary/resources/a.heic" << true;
        QTest::addRow("extension in upper case") << "/Users/demo/Music/Tracks.MUSICLIBRARY/x" << true;
        QTest::addRow("plain movie") << "/Users/demo/Movies/clip.mov" << false;
        QTest::addRow("the package itself") << "/Users/demo/Projects/Song.logicx" << true;
        QTest::addRow("package with a closing slash") << "/Users/demo/TV Library.tvlibrary/" << true;
        // Only the text after the last dot is checked, so "band.zip" is a zip, not a band.
        QTest::addRow("last extension only") << "/Users/demo/archive.band.zip" << false;
        QTest::addRow("earlier extension in a folder") << "/Users/demo/a.band.zip/x.mov" << false;
        QTest::addRow("library below a library") << "/x/y.migratedphotolibrary/z.imovielibrary/a" << true;
        QTest::addRow("every extension: aplibrary") << "/a/b.aplibrary" << true;
        QTest::addRow("every extension: photolibrary") << "/a/b.photolibrary/c" << true;
        QTest::addRow("every extension: theater") << "/a/b.Theater/c" << true;
        QTest::addRow("every extension: band") << "/a/Song.band/Media/x.aif" << true;
        QTest::addRow("name that only ends like one") << "/a/myband/x" << false;
        QTest::addRow("extension plus a letter") << "/a/b.bands/x" << false;
        // A name that starts with the dot still yields "band" as its extension.
        QTest::addRow("hidden file named like one") << "/a/.band" << true;
        QTest::addRow("empty") << "" << false;
        QTest::addRow("relative") << "Pictures/P.photoslibrary" << true;
        // A trailing dot leaves an empty extension, which matches nothing.
        QTest::addRow("trailing dot") << "/a/b./c" << false;
    }
    void mediaLibrary()
    {
        QFETCH(QString, path);
        QFETCH(bool, inside);
        QCOMPARE(AppInfo::isInsideMediaLibrary(path), inside);
    }

    void launchAtLoginContract_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("wanted");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QList<bool>>("calls");
        QTest::addColumn<bool>("result");
        // The setter is called only when the wanted state differs from the registered one; result
        // is the state read back afterwards.
        QTest::addRow("on when already on: no call") << true << true << false << QList<bool>{} << true;
        QTest::addRow("off when already off: no call") << false << false << false << QList<bool>{} << false;
        QTest::addRow("on when off registers") << false << true << false << QList<bool>{true} << true;
        QTest::addRow("off when on unregisters") << true << false << false << QList<bool>{false} << false;
        // The request is made but refused, so the result reports the unchanged registration rather
        // than what was asked.
        QTest::addRow("refused registration shows off") << false << true << true << QList<bool>{true} << false;
        QTest::addRow("refused unregistration shows on") << true << false << true << QList<bool>{false} << true;
    }
    void launchAtLoginContract()
    {
        QFETCH(bool, registered);
        QFETCH(bool, wanted);
        QFETCH(bool, refuse);
        QFETCH(QList<bool>, calls);
        QFETCH(bool, result);
        FakeLogin fake;
        fake.registered = registered;
        fake.refuse = refuse;
        AppInfo::setLoginService(fake.service());
        // The return value is the state after the attempt and must match the later getter.
        QCOMPARE(AppInfo::setLaunchAtLogin(wanted), result);
        QCOMPARE(fake.calls, calls);
        QCOMPARE(AppInfo::isLaunchAtLoginEnabled(), result);
    }

    // The real service: an autostart entry in the fixture home's config folder.
    void launchAtLoginThroughAutostartEntry()
    {
        FixtureHome fx;
        // FixtureHome points the home folder at a temporary tree, so the entry path follows it.
        const QString entry = fx.home() + "/.config/autostart/morvane.desktop";
        QCOMPARE(LoginItem::entryPath(), entry);
        QVERIFY(!AppInfo::isLaunchAtLoginEnabled());

        // Switching off when no entry exists reports off and creates nothing.
        QVERIFY(!AppInfo::setLaunchAtLogin(false));
        QVERIFY(!QFile::exists(entry));

        QVERIFY(AppInfo::setLaunchAtLogin(true));
        QFile f(entry);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        f.close();
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        QVERIFY(text.contains("\nType=Application\n"));
        // Exec holds this binary's path in double quotes.
        QVERIFY(text.contains("\nExec=\"" + QFile::encodeName(QCoreApplication::applicationFilePath()) + "\"\n"));

        // Already registered: the entry is left as it is.
        const ino_t inode = inodeOf(entry);
        QVERIFY(inode != 0);
        QVERIFY(AppInfo::setLaunchAtLogin(true));
        QCOMPARE(inodeOf(entry), inode);

        QVERIFY(!AppInfo::setLaunchAtLogin(false));
        QVERIFY(!QFile::exists(entry));

        // An entry the user switched off counts as off and is left alone by "off".
        fx.writeText(".config/autostart/morvane.desktop",
                     "[Desktop Entry]\nType=Application\nExec=morvane\nHidden=true\n");
        QVERIFY(!AppInfo::isLaunchAtLoginEnabled());
        const ino_t hidden = inodeOf(entry);
        // A Hidden entry already counts as off, so "off" leaves the file untouched.
        QVERIFY(!AppInfo::setLaunchAtLogin(false));
        QCOMPARE(inodeOf(entry), hidden);
        // "On" over a switched-off entry rewrites it until LoginItem reports it enabled.
        QVERIFY(AppInfo::setLaunchAtLogin(true));
        QVERIFY(LoginItem::isEnabled());

        fx.writeText(".config/autostart/morvane.desktop",
                     "[Desktop Entry]\nType=Application\nExec=morvane\nX-GNOME-Autostart-enabled=false\n");
        // The GNOME flag set to false also counts as off.
        QVERIFY(!AppInfo::isLaunchAtLoginEnabled());
        QVERIFY(AppInfo::setLaunchAtLogin(true));
    }

    void launchAtLoginThatCannotBeWritten()
    {
        FixtureHome fx;
        QCOMPARE(AppInfo::loginItemStatus(), AppInfo::LoginItemStatus::NotRegistered);
        // A file where the autostart folder belongs: the entry cannot be made.
        fx.writeText(".config/autostart", "not a folder");
        QVERIFY(!LoginItem::isAvailable());
        // Unavailable autostart folder gives NotFound, unlike the NotRegistered seen just before.
        QCOMPARE(AppInfo::loginItemStatus(), AppInfo::LoginItemStatus::NotFound);
        QVERIFY(!AppInfo::setLaunchAtLogin(true));
        QVERIFY(!AppInfo::isLaunchAtLoginEnabled());
        // Off still reports false here; nothing needs removing.
        QVERIFY(!AppInfo::setLaunchAtLogin(false));
    }

    void loginItemStatus_data()
    {
        QTest::addColumn<QString>("setup"); // what the fixture's config folder holds
        QTest::addColumn<bool>("available");
        // A missing autostart folder is still available, as it can be created on the first
        // registration.
        QTest::addRow("no autostart folder yet") << "none" << true;
        QTest::addRow("autostart folder present") << "folder" << true;
        QTest::addRow("file in place of the autostart folder") << "autostart file" << false;
    }
    void loginItemStatus()
    {
        QFETCH(QString, setup);
        QFETCH(bool, available);
        FixtureHome fx;
        if (setup == "folder")
            fx.makeDir(".config/autostart");
        else if (setup == "autostart file")
            fx.writeText(".config/autostart", "x");
        QCOMPARE(LoginItem::isAvailable(), available);
        QCOMPARE(AppInfo::loginItemStatus(),
                 available ? AppInfo::LoginItemStatus::NotRegistered : AppInfo::LoginItemStatus::NotFound);
        // Registration succeeds exactly when the folder is usable, and then the status turns
        // Enabled.
        QCOMPARE(AppInfo::setLaunchAtLogin(true), available);
        if (available)
            QCOMPARE(AppInfo::loginItemStatus(), AppInfo::LoginItemStatus::Enabled);
    }
};

MORVANE_TEST_MAIN(AppInfoTest)
#include "tst_appinfo.moc"
