#include "TestMain.h"

#include "FixtureHome.h"
#include "UninstallerFixtures.h"

#include "platform/AppSources.h"
#include "tools/uninstaller/UninstallerEngine.h"
#include "tools/uninstaller/UninstallerListModels.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <unistd.h>

using namespace UninstallerFixtures;
using Engine = UninstallerEngine;

namespace {

// The installation a .conf file of the fixture's system names ("extra").
const QString kExtra = QStringLiteral("/opt/flatpak-extra");

// A link's target text; empty when it is none.
QString linkTarget(const FixtureHome& fx, const QString& relative)
{
    char target[4096];
    const ssize_t n = ::readlink(FileFacts::encode(fx.path(relative)).constData(), target, sizeof target);
    return n > 0 ? QString::fromUtf8(target, int(n)) : QString();
}

// Why the real flatpak cannot serve here; nothing when it can. Names a
// third installation ("extra", shown as "Extra") in the installations.d of
// the fixture's system.
std::optional<QString> prepare(const FixtureHome& fx)
{
    if (QStandardPaths::findExecutable("flatpak").isEmpty())
        return QString("the flatpak program is not installed here (scripts/setup.sh installs it)");
    fx.makeDir(kExtra);
    fx.writeText("/etc/flatpak/installations.d/extra.conf",
                 "[Installation \"extra\"]\nPath=" + FileFacts::encode(fx.path(kExtra)) + "\nDisplayName=Extra\n");
    return std::nullopt;
}

// Skips the running test, and makes the program end as skipped, when
// flatpak is not installed (`failure` says so).
#define SKIP_WITHOUT_FLATPAK(failure)                                                                    \
    do {                                                                                                  \
        if (const std::optional<QString> why = (failure)) {                                               \
            MorvaneTest::noteSkipped(qPrintable("flatpak cannot serve here: " + *why));                   \
            QSKIP(qPrintable(*why));                                                                      \
        }                                                                                                 \
    } while (false)

// A step of flatpak's that failed (`failure` says how). Run as root, as the
// test command runs where flatpak is installed, that is a failure of the
// test; an ordinary user cannot change the fixture's system installations
// (flatpak asks the system's helper), so there the program reports itself
// skipped, not passed.
#define FLATPAK_STEP(failure)                                                                            \
    do {                                                                                                  \
        if (const std::optional<QString> why = (failure)) {                                               \
            if (::geteuid() == 0)                                                                         \
                QFAIL(qPrintable("flatpak failed: " + *why));                                             \
            MorvaneTest::noteSkipped(qPrintable("flatpak cannot serve an ordinary user here: " + *why));  \
            QSKIP(qPrintable(*why));                                                                      \
        }                                                                                                 \
    } while (false)

// The home's files and folders, by path, below `folder`.
QStringList tree(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

} // namespace

// The real flatpak program, in a fixture home with a local repository: the
// layouts it makes, what the uninstaller offers for its apps and what its
// removal does. Where flatpak is not installed, or an ordinary user runs it,
// the program reports itself skipped, not passed; run as root where flatpak
// is installed, a step of flatpak's that fails fails the test.
class RealFlatpakTest : public QObject {
    Q_OBJECT

    // Adds the local repository `repo` as the remote "test" of the user's,
    // the computer's (the fixture's system root) and the third installation;
    // the failure, if any.
    static std::optional<QString> addRemotes(const QString& repo)
    {
        for (const QString& where : {QString("--user"), QString("--system"), QString("--installation=extra")}) {
            if (auto failed = runTool("flatpak", {where, "remote-add", "--no-gpg-verify", "test", "file://" + repo}))
                return failed;
        }
        return std::nullopt;
    }

    static std::optional<QString> install(const QString& where, const QString& ref)
    {
        return runTool("flatpak", {where, "install", "-y", "--noninteractive", "--no-deps", "--no-related", "test", ref});
    }

private slots:
    // Two apps built into a local repository, one for the user and one for
    // the computer, and the layout flatpak makes is the one makeFlatpak()
    // makes. The user's app is listed by its name with its icon, offered its
    // sandbox and the settings its metadata grants (not a cache of its name,
    // nor what it may only read) and uninstalled by flatpak itself; the
    // computer's app's name, known only from its exported entry, keeps an
    // AppImage's data of that name.
    void realFlatpakInstall()
    {
        FixtureHome fx(Places::Table::Linux);
        const EnvironmentValue dataDirs("XDG_DATA_DIRS", "/var/lib/flatpak/exports/share");
        const QString repo = fx.path("/build/repo");
        SKIP_WITHOUT_FLATPAK(prepare(fx));
        FLATPAK_STEP(buildFlatpak(fx, repo, "org.test.Hello", "Hello World", Qt::red, "stable",
                                             {"--filesystem=xdg-config/hello world", "--filesystem=xdg-config/git:ro"}));
        QVERIFY(!buildFlatpak(fx, repo, "org.test.Viewer", "Picture Lens", Qt::blue));
        FLATPAK_STEP(addRemotes(repo));
        FLATPAK_STEP(install("--user", "org.test.Hello"));
        FLATPAK_STEP(install("--system", "org.test.Viewer"));

        // The links flatpak made, as the fixture makes them.
        const QString app = ".local/share/flatpak/app/org.test.Hello";
        QCOMPARE(linkTarget(fx, ".local/share/flatpak/exports/share/applications/org.test.Hello.desktop"),
                 QString("../../../app/org.test.Hello/current/active/export/share/applications/org.test.Hello.desktop"));
        QCOMPARE(linkTarget(fx, ".local/share/flatpak/exports/share/icons/hicolor/64x64/apps/org.test.Hello.png"),
                 QString("../../../../../../app/org.test.Hello/current/active/export/share/icons/hicolor/64x64/apps/"
                         "org.test.Hello.png"));
        const QString current = linkTarget(fx, app + "/current");
        QVERIFY2(QRegularExpression("^[a-z0-9_]+/stable$").match(current).hasMatch(), qPrintable(current));
        QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(linkTarget(fx, app + "/" + current + "/active")).hasMatch());
        QCOMPARE(linkTarget(fx, "/var/lib/flatpak/exports/share/applications/org.test.Viewer.desktop"),
                 QString("../../../app/org.test.Viewer/current/active/export/share/applications/org.test.Viewer.desktop"));

        makeElf(fx, "Applications/PictureLens.AppImage", 300);
        for (const char* entry : {".config/hello world", ".cache/hello world", ".config/git", ".var/app/org.test.Hello",
                                  ".config/picturelens"})
            fx.writeFile(QString(entry) + "/data", 10);
        const Engine::AppInfo hello = listedApp("org.test.Hello");
        QCOMPARE(hello.name, QString("Hello World"));
        QCOMPARE(hello.icon.pixelColor(hello.icon.width() / 2, hello.icon.height() / 2), QColor(Qt::red));
        Engine engine;
        bool stays = false;
        QVERIFY(engine.findResiduals(listedApp("PictureLens"), &stays).isEmpty());
        QVERIFY(stays);
        uninstallsExactlyItsOwn(fx, hello, {".config/hello world", ".var/app/org.test.Hello"}, false);
        QVERIFY(!FileFacts::exists(fx.path(app + "/current")));
        QVERIFY(FileFacts::exists(fx.path("/var/lib/flatpak/app/org.test.Viewer/current")));
    }

    // One app in two branches for the user, on the computer and in a third
    // installation, another for the user and the third one alone. The user's
    // install is offered the user's entry that runs it, not the entry that
    // runs the computer's nor the sandbox and granted settings the others
    // use too; Uninstall removes both of its branches and nothing of the
    // others.
    void twoBranchesBesideOtherInstallations()
    {
        FixtureHome fx(Places::Table::Linux);
        const EnvironmentValue dataDirs("XDG_DATA_DIRS", "/var/lib/flatpak/exports/share");
        const QString repo = fx.path("/build/repo");
        SKIP_WITHOUT_FLATPAK(prepare(fx));
        for (const QString& branch : {QString("stable"), QString("beta")})
            FLATPAK_STEP(buildFlatpak(fx, repo, "org.test.Dup", "Dup", Qt::green, branch,
                                                 {"--filesystem=xdg-config/dupconf:create"}));
        QVERIFY(!buildFlatpak(fx, repo, "org.test.Third", "Third", Qt::yellow));
        FLATPAK_STEP(addRemotes(repo));
        for (const auto& [where, ref] :
             {std::pair{"--user", "app/org.test.Dup/x86_64/stable"}, std::pair{"--user", "app/org.test.Dup/x86_64/beta"},
              std::pair{"--system", "app/org.test.Dup/x86_64/stable"},
              std::pair{"--installation=extra", "app/org.test.Dup/x86_64/stable"}, std::pair{"--user", "org.test.Third"},
              std::pair{"--installation=extra", "org.test.Third"}}) {
            FLATPAK_STEP(install(where, ref));
        }
        QCOMPARE(AppSources::flatpakRefs(Engine::source(listedApp("org.test.Dup"))),
                 (QStringList{"app/org.test.Dup/x86_64/beta", "app/org.test.Dup/x86_64/stable"}));
        const auto entry = [&fx](const QString& id, const QByteArray& exec) {
            fx.writeText(".local/share/applications/" + id + ".desktop",
                         "[Desktop Entry]\nType=Application\nName=Dup\nExec=" + exec + "\n");
        };
        entry("dup-user", "flatpak run --user org.test.Dup");
        entry("dup-system", "flatpak run --system org.test.Dup");
        for (const char* data : {".var/app/org.test.Dup", ".config/dupconf", ".var/app/org.test.Third"})
            fx.writeFile(QString(data) + "/data", 10);

        Engine engine;
        bool stays = false;
        QVERIFY(engine.findResiduals(listedApp("org.test.Third"), &stays).isEmpty());
        QVERIFY(stays);
        uninstallsExactlyItsOwn(fx, listedApp("org.test.Dup"), {".local/share/applications/dup-user.desktop"}, true);
        QVERIFY(!FileFacts::exists(fx.path(".local/share/flatpak/app/org.test.Dup/current")));
        QVERIFY(FileFacts::exists(fx.path("/var/lib/flatpak/app/org.test.Dup/current")));
        QVERIFY(FileFacts::exists(fx.path(kExtra + "/app/org.test.Dup/current")));
        QVERIFY(FileFacts::exists(fx.path(".var/app/org.test.Dup/data")));
        QVERIFY(FileFacts::exists(fx.path(".config/dupconf/data")));
    }

    // One app for the user, for the computer and in a third installation,
    // and another for the computer alone, as flatpak installs them: each
    // install is listed, its row naming its installation, and uninstalled by
    // flatpak with that installation's option (root needs no authorization
    // for the computer's). The user's own data (its sandbox, the place its
    // metadata grants, an entry naming no installation) goes with the last
    // install of the app alone.
    void everyInstallationListedAndUninstalled()
    {
        FixtureHome fx(Places::Table::Linux);
        const EnvironmentValue dataDirs("XDG_DATA_DIRS", "/var/lib/flatpak/exports/share");
        const QString repo = fx.path("/build/repo");
        SKIP_WITHOUT_FLATPAK(prepare(fx));
        FLATPAK_STEP(buildFlatpak(fx, repo, "org.test.Atlas", "Atlas", Qt::cyan, "stable",
                                  {"--filesystem=xdg-config/atlas:create"}));
        FLATPAK_STEP(buildFlatpak(fx, repo, "org.test.Globe", "Globe", Qt::gray));
        FLATPAK_STEP(addRemotes(repo));
        for (const QString& where : {QString("--user"), QString("--system"), QString("--installation=extra")})
            FLATPAK_STEP(install(where, "org.test.Atlas"));
        FLATPAK_STEP(install("--system", "org.test.Globe"));
        for (const char* data : {".var/app/org.test.Atlas/data", ".config/atlas/data"})
            fx.writeFile(data, 10);
        const QString entry = ".local/share/applications/atlas.desktop";
        fx.writeText(entry, "[Desktop Entry]\nType=Application\nName=Atlas\nExec=flatpak run org.test.Atlas\n");

        QStringList rows;
        for (const Engine::AppInfo& app : Engine().installedApps())
            rows << app.name + " " + UninstallerAppsModel::idText(app);
        QCOMPARE(rows, (QStringList{"Atlas org.test.Atlas", "Atlas org.test.Atlas · system", "Atlas org.test.Atlas · Extra",
                                    "Globe org.test.Globe · system"}));

        const QString system = "/var/lib/flatpak/app/org.test.Atlas/current";
        const QString user = ".local/share/flatpak/app/org.test.Atlas/current";
        const QString extra = kExtra + "/app/org.test.Atlas/current";
        uninstallsExactlyItsOwn(fx, listedApp("org.test.Atlas", "system"), {}, true);
        QVERIFY(!FileFacts::exists(fx.path(system)));
        QVERIFY(FileFacts::exists(fx.path(user)) && FileFacts::exists(fx.path(extra)));
        QVERIFY(FileFacts::exists(fx.path("/var/lib/flatpak/app/org.test.Globe/current")));
        uninstallsExactlyItsOwn(fx, listedApp("org.test.Atlas", "Extra"), {}, true);
        QVERIFY(!FileFacts::exists(fx.path(extra)));
        QVERIFY(FileFacts::exists(fx.path(user)));
        uninstallsExactlyItsOwn(fx, listedApp("org.test.Atlas"), {".var/app/org.test.Atlas", ".config/atlas", entry}, false);
        QVERIFY(!FileFacts::exists(fx.path(user)));
    }

    // The places an app's real metadata grants it (as `flatpak build-finish`
    // writes them) and what `flatpak override --user` added: offered only
    // those named for the app that nothing else answers to, with the
    // override file flatpak wrote; another app's place, one another
    // installed Flatpak reads, a cluster's config and the desktop's toolkit
    // settings stay.
    void grantsOfRealMetadataAndOverrides()
    {
        FixtureHome fx(Places::Table::Linux);
        const QString repo = fx.path("/build/repo");
        SKIP_WITHOUT_FLATPAK(prepare(fx));
        FLATPAK_STEP(buildFlatpak(fx, repo, "org.test.Grants", "Grants", Qt::magenta, "stable",
                                  {"--filesystem=xdg-config/grants:create", "--filesystem=home/.grants",
                                   "--filesystem=~/.kube", "--filesystem=xdg-config/gtk-3.0", "--filesystem=xdg-data/vendorsuite",
                                   "--filesystem=xdg-data/grants"}));
        FLATPAK_STEP(buildFlatpak(fx, repo, "org.test.Reader", "Reader", Qt::darkGreen, "stable",
                                  {"--filesystem=xdg-data/grants:ro"}));
        FLATPAK_STEP(addRemotes(repo));
        FLATPAK_STEP(install("--user", "org.test.Grants"));
        FLATPAK_STEP(install("--system", "org.test.Reader"));
        FLATPAK_STEP(runTool("flatpak", {"override", "--user", "--filesystem=xdg-cache/grants", "org.test.Grants"}));
        for (const char* data : {".config/grants/a", ".grants/b", ".kube/config", ".config/gtk-3.0/settings.ini",
                                 ".local/share/vendorsuite/c", ".local/share/grants/d", ".cache/grants/e"})
            fx.writeFile(data, 10);
        uninstallsExactlyItsOwn(fx, listedApp("org.test.Grants"),
                                {".config/grants", ".grants", ".cache/grants", ".local/share/flatpak/overrides/org.test.Grants"},
                                true);
    }

    // Listing the apps and reviewing each reads the home and writes nothing
    // in it when the user has no Flatpak installation of their own (flatpak
    // would make one for an installation it is asked about).
    void aLookWritesNothingInTheHome()
    {
        FixtureHome fx(Places::Table::Linux);
        const QString repo = fx.path("/build/repo");
        SKIP_WITHOUT_FLATPAK(prepare(fx));
        FLATPAK_STEP(buildFlatpak(fx, repo, "org.test.Globe", "Globe", Qt::gray));
        FLATPAK_STEP(runTool("flatpak", {"--system", "remote-add", "--no-gpg-verify", "test", "file://" + repo}));
        FLATPAK_STEP(install("--system", "org.test.Globe"));
        fx.writeFile(".var/app/org.test.Globe/data", 10);
        QVERIFY(!FileFacts::exists(fx.path(".local/share/flatpak")));
        const QStringList before = tree(fx.home());
        Engine engine;
        const QList<Engine::AppInfo> apps = engine.installedApps();
        QCOMPARE(apps.size(), 1);
        bool stays = false;
        QCOMPARE(engine.findResiduals(apps.first(), &stays).size(), 1);
        QCOMPARE(tree(fx.home()), before);
    }
};

MORVANE_TEST_MAIN(RealFlatpakTest)
#include "tst_realflatpak.moc"
