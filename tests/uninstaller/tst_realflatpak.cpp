#include "TestMain.h"

#include "FixtureHome.h"
#include "UninstallerFixtures.h"

#include "platform/AppSources.h"
#include "tools/uninstaller/UninstallerEngine.h"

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
// third installation ("extra") in the installations.d of the fixture's system.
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
// `failure` (a step of flatpak's) says why flatpak cannot serve here.
#define SKIP_WHEN_FLATPAK_FAILS(failure)                                                                 \
    do {                                                                                                  \
        if (const std::optional<QString> why = (failure)) {                                               \
            MorvaneTest::noteSkipped(qPrintable("flatpak cannot serve here: " + *why));                   \
            QSKIP(qPrintable(*why));                                                                      \
        }                                                                                                 \
    } while (false)

} // namespace

// The real flatpak program, in a fixture home with a local repository: the
// layouts it makes, what the uninstaller offers for its apps and what its
// removal does. Where flatpak cannot build or install, the program reports
// itself skipped, not passed.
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
        SKIP_WHEN_FLATPAK_FAILS(prepare(fx));
        SKIP_WHEN_FLATPAK_FAILS(buildFlatpak(fx, repo, "org.test.Hello", "Hello World", Qt::red, "stable",
                                             {"--filesystem=xdg-config/hello world", "--filesystem=xdg-config/git:ro"}));
        QVERIFY(!buildFlatpak(fx, repo, "org.test.Viewer", "Picture Lens", Qt::blue));
        const auto remotes = addRemotes(repo);
        QVERIFY2(!remotes, qPrintable(remotes.value_or(QString())));
        SKIP_WHEN_FLATPAK_FAILS(install("--user", "org.test.Hello"));
        QVERIFY(!install("--system", "org.test.Viewer"));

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
        SKIP_WHEN_FLATPAK_FAILS(prepare(fx));
        for (const QString& branch : {QString("stable"), QString("beta")})
            SKIP_WHEN_FLATPAK_FAILS(buildFlatpak(fx, repo, "org.test.Dup", "Dup", Qt::green, branch,
                                                 {"--filesystem=xdg-config/dupconf:create"}));
        QVERIFY(!buildFlatpak(fx, repo, "org.test.Third", "Third", Qt::yellow));
        const auto remotes = addRemotes(repo);
        QVERIFY2(!remotes, qPrintable(remotes.value_or(QString())));
        for (const auto& [where, ref] :
             {std::pair{"--user", "app/org.test.Dup/x86_64/stable"}, std::pair{"--user", "app/org.test.Dup/x86_64/beta"},
              std::pair{"--system", "app/org.test.Dup/x86_64/stable"},
              std::pair{"--installation=extra", "app/org.test.Dup/x86_64/stable"}, std::pair{"--user", "org.test.Third"},
              std::pair{"--installation=extra", "org.test.Third"}}) {
            SKIP_WHEN_FLATPAK_FAILS(install(where, ref));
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
};

MORVANE_TEST_MAIN(RealFlatpakTest)
#include "tst_realflatpak.moc"
