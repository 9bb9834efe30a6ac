/*
 * Tests the Updates settings tab by loading its QML view through QmlHarness and driving a real
 * UpdateManager and Updater. In the main test, the Updater points at a local FeedServer whose
 * replies the test controls. The helpers in the anonymous namespace find items by objectName and
 * read their text, colour or visibility, so each check names a QML object. Every slot builds its
 * own FixtureHome and manager, and cleanup() clears the Workspace handler between slots. Qt runs
 * private slots in declaration order, which is why the singleton test is placed at the end.
 */
#include "TestMain.h"

#include "FeedServer.h"
#include "FixtureHome.h"
#include "QmlHarness.h"

#include "core/AppInfo.h"
#include "platform/Workspace.h"
#include "ui/components/Palette.h"
#include "ui/components/Symbols.h"
#include "updates/UpdateManager.h"

using namespace std::chrono_literals;
using Status = UpdateManager::Status;

namespace {

// The click lands at the item's centre mapped into scene coordinates, because QTest::mouseClick
// takes window positions. A null item records a failure and returns from this helper only, so the
// calling test goes on.
void click(QmlHarness& qml, QQuickItem* item)
{
    QVERIFY(item);
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centre);
}

// A missing item yields a "<no name>" string rather than an empty one, so a failed QCOMPARE shows
// which object was absent.
QString textOf(QmlHarness& qml, const char* name)
{
    QQuickItem* item = qml.find(QString::fromLatin1(name));
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

// The colour as #aarrggbb, so that colours made from floats and from bytes compare.
QString colorOf(QmlHarness& qml, const char* name)
{
    // A missing item gives an empty string, which never equals an #aarrggbb value.
    QQuickItem* item = qml.find(QString::fromLatin1(name));
    return item ? item->property("color").value<QColor>().name(QColor::HexArgb) : QString();
}
// Puts the expected palette colours in the same #aarrggbb form that colorOf returns.
QString hex(const QColor& color) { return color.name(QColor::HexArgb); }

// QQuickItem::isVisible reports effective visibility, so an item under a hidden parent also counts
// as not shown.
bool isShown(QmlHarness& qml, const char* name)
{
    QQuickItem* item = qml.find(QString::fromLatin1(name));
    return item && item->isVisible();
}

} // namespace

// The Updates tab, loaded offscreen at the size the settings window gives it,
// driven through a real check against a feed server.
class UpdateSettingsViewTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every slot, so the URL capture installed by the release-notes test does not reach
    // later tests.
    void cleanup() { Workspace::setHandler({}); }

    void followsTheCheck()
    {
        FixtureHome home;
        // Automatic checks are off, so only button clicks start a check and the server sees
        // exactly one held request.
        home.defaults().setBool(Updater::automaticChecksKey, false);
        FeedServer server;
        // This first reply is held until server.release(), as the heldCount wait below relies on,
        // which keeps the view in Checking long enough to inspect it.
        server.setReply("/feed.json", {200, feedOf("42", "1.2.0"), {}, false, true});
        // A fixed clock is passed to the Updater, so the last check time equals the current time
        // and the subtitle reads "Checked now" on every run.
        const QDateTime now(QDate(2026, 12, 14), QTime(14, 0), Qt::UTC);
        UpdateManager manager(
            std::make_unique<Updater>(home.defaults(), server.url().toString(), "41", [now] { return now; }));
        // A found item is handed to this empty driver, so nothing beyond the view reacts to the
        // update.
        manager.updater().setUserDriver([](const UpdateFeed::Item&) {});

        QmlHarness qml;
        QQuickItem* root = qml.loadSource("import Morvane\nUpdateSettingsView {}",
                                          {{"updateManager", QVariant::fromValue(&manager)}, {"width", 544}}, QSize(544, 376));
        QVERIFY(root);
        QQuickItem* button = qml.find("checkButton");
        QVERIFY(button);

        // The tab's fixed texts.
        QCOMPARE(textOf(qml, "heading"), QStringLiteral("Updates"));
        QCOMPARE(textOf(qml, "versionLabel"), QStringLiteral("Version"));
        QCOMPARE(textOf(qml, "autoCheckTitle"), QStringLiteral("Check automatically"));
        QCOMPARE(textOf(qml, "autoCheckDetail"), QStringLiteral("Morvane checks for new versions in the background"));
        QCOMPARE(textOf(qml, "releaseNotesLink"), QStringLiteral("Release notes"));

        // Never checked.
        QCOMPARE(textOf(qml, "versionText"), AppInfo::appVersion() + " (" + AppInfo::buildNumber() + ")");
        QCOMPARE(textOf(qml, "statusTitle"), QStringLiteral("Not checked yet"));
        QCOMPARE(textOf(qml, "statusSubtitle"), QStringLiteral("Never checked"));
        QCOMPARE(colorOf(qml, "statusTitle"), hex(Palette::textSecondary()));
        QCOMPARE(textOf(qml, "checkTitle"), QStringLiteral("Check Now"));
        QCOMPARE(colorOf(qml, "checkBackground"), hex(Palette::accent()));
        QVERIFY(isShown(qml, "checkSymbol"));
        QVERIFY(!isShown(qml, "checkingIndicator"));
        QVERIFY(button->isEnabled());
        qml.savePng("update-settings-not-checked");

        // The header's symbol runs from blue on its leading side to cyan on
        // its trailing side.
        QQuickItem* symbol = qml.find("headerSymbol");
        QVERIFY(symbol);
        QCOMPARE(symbol->width(), qreal(Symbols::pixelSize(18)));
        const QImage image = qml.grab();
        const QRect box = symbol->mapRectToScene(symbol->boundingRect()).toRect();
        // Averages green divided by blue over the strongly blue pixels in a column band. Pure blue
        // (0,0,255) gives 0 and cyan (0,255,255) gives 1.0, so the ratio rises from blue to cyan.
        // It returns -1 when no pixel qualifies, which then fails the leading > 0 check.
        auto meanGreen = [&](int from, int to) {
            double sum = 0;
            int count = 0;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = from; x <= to; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.blue() > 128) {
                        sum += c.greenF() / c.blueF();
                        ++count;
                    }
                }
            }
            return count ? sum / count : -1.0;
        };
        // Uses the outer thirds. For a box with left 10 and width 30, leading covers columns
        // 10..20, and trailing covers 29..39, because QRect::right() is left + width - 1.
        const double leading = meanGreen(box.left(), box.left() + box.width() / 3);
        const double trailing = meanGreen(box.right() - box.width() / 3, box.right());
        // Requires the trailing side to be at least 0.1 greener relative to blue; on failure the
        // message prints both means.
        QVERIFY2(leading > 0 && trailing > leading + 0.1, qPrintable(QString("%1 %2").arg(leading).arg(trailing)));

        // Checking: the button shows the indicator and cannot be pressed.
        click(qml, button);
        // The status changes as soon as the click is handled, before the request reaches the
        // server.
        QCOMPARE(manager.status(), Status::Checking);
        QTRY_COMPARE(server.heldCount(), 1);
        QCOMPARE(textOf(qml, "statusTitle"), QStringLiteral("Checking…"));
        QCOMPARE(colorOf(qml, "statusTitle"), hex(Palette::textSecondary()));
        QVERIFY(isShown(qml, "checkingIndicator"));
        QVERIFY(!isShown(qml, "checkSymbol"));
        QCOMPARE(textOf(qml, "checkTitle"), QStringLiteral("Check Now"));
        QVERIFY(!button->isEnabled());
        qml.savePng("update-settings-checking");
        // This second click is made while the button is disabled.
        click(qml, button);
        QCOMPARE(manager.status(), Status::Checking); // the disabled button did nothing

        // An update found: green title and a green Install button.
        server.release();
        QTRY_COMPARE(textOf(qml, "statusTitle"), QStringLiteral("Version 1.2.0 available"));
        QCOMPARE(colorOf(qml, "statusTitle"), hex(Palette::success()));
        QCOMPARE(textOf(qml, "checkTitle"), QStringLiteral("Install"));
        QCOMPARE(colorOf(qml, "checkBackground"), hex(Palette::success()));
        QTRY_COMPARE(textOf(qml, "statusSubtitle"), QStringLiteral("Checked now"));
        QVERIFY(button->isEnabled());
        qml.savePng("update-settings-available");

        // Install checks again; this time the feed is gone.
        server.setReply("/feed.json", {404, "gone", {}, false, false});
        // Pressing Install here starts a fresh check, as the failure state that follows shows.
        click(qml, button);
        QTRY_COMPARE(textOf(qml, "statusTitle"), QStringLiteral("Could not check"));
        QCOMPARE(colorOf(qml, "statusTitle"), hex(Palette::warning()));
        QCOMPARE(textOf(qml, "statusSubtitle"),
                 QStringLiteral("The update feed is missing or malformed. · not configured"));
        QCOMPARE(textOf(qml, "checkTitle"), QStringLiteral("Check Now"));
        QVERIFY(button->isEnabled());
        qml.savePng("update-settings-failed");

        // Up to date.
        server.setReply("/feed.json", {200, feedOf("41", "1.1.0"), {}, false, false});
        click(qml, button);
        QTRY_COMPARE(textOf(qml, "statusTitle"), QStringLiteral("Up to date"));
        QCOMPARE(colorOf(qml, "statusTitle"), hex(Palette::textPrimary()));
        QCOMPARE(qml.find("statusSymbol")->property("name").toString(), QStringLiteral("checkmark.circle.fill"));
        QCOMPARE(textOf(qml, "statusSubtitle"), QStringLiteral("Checked now"));
        qml.savePng("update-settings-up-to-date");
    }

    void switchWritesTheSetting()
    {
        FixtureHome home;
        home.defaults().setBool(Updater::automaticChecksKey, false);
        // An empty feed URL is enough, because this test never checks and only reads and writes
        // the setting.
        UpdateManager manager(std::make_unique<Updater>(home.defaults(), QString(), "41"));
        QmlHarness qml;
        QQuickItem* root = qml.loadSource("import Morvane\nUpdateSettingsView {}",
                                          {{"updateManager", QVariant::fromValue(&manager)}, {"width", 544}}, QSize(544, 376));
        QVERIFY(root);
        QQuickItem* toggle = qml.find("autoCheckSwitch");
        QVERIFY(toggle);
        QCOMPARE(toggle->property("checked").toBool(), false);
        // The root's autoCheck property mirrors the switch and starts from the stored false.
        QCOMPARE(root->property("autoCheck").toBool(), false);

        click(qml, toggle);
        QCOMPARE(root->property("autoCheck").toBool(), true);
        // boolValue returns an optional, so comparing against optional<bool>(true) also requires
        // the key to have been written.
        QCOMPARE(home.defaults().boolValue(Updater::automaticChecksKey), std::optional<bool>(true));
        click(qml, toggle);
        QCOMPARE(home.defaults().boolValue(Updater::automaticChecksKey), std::optional<bool>(false));
        click(qml, toggle);
        QCOMPARE(home.defaults().boolValue(Updater::automaticChecksKey), std::optional<bool>(true));

        // Built again, the tab starts from the setting as it now stands.
        QmlHarness again;
        QVERIFY(again.loadSource("import Morvane\nUpdateSettingsView {}",
                                 {{"updateManager", QVariant::fromValue(&manager)}, {"width", 544}}, QSize(544, 376)));
        QCOMPARE(again.find("autoCheckSwitch")->property("checked").toBool(), true);
        // Saves the first harness's image, taken after three clicks have left the switch on.
        qml.savePng("update-settings-automatic-on");
    }

    void releaseNotesLinkOpensTheReleasesPage()
    {
        QStringList opened;
        // Every action is answered with true, but only OpenUrl targets are recorded, and the test
        // expects exactly one.
        Workspace::setHandler([&](Workspace::Action action, const QString& target) {
            if (action == Workspace::Action::OpenUrl)
                opened << target;
            return true;
        });
        FixtureHome home;
        home.defaults().setBool(Updater::automaticChecksKey, false);
        UpdateManager manager(std::make_unique<Updater>(home.defaults(), QString(), "41"));
        QmlHarness qml;
        QVERIFY(qml.loadSource("import Morvane\nUpdateSettingsView {}",
                               {{"updateManager", QVariant::fromValue(&manager)}, {"width", 544}}, QSize(544, 376)));
        click(qml, qml.find("releaseNotesLink"));
        QCOMPARE(opened, QStringList{"https://morvane.app/releases"});
    }

    // Last: the shared manager made here keeps this fixture's settings store
    // until the process ends.
    void settingsWindowUsesTheSingleton()
    {
        // Held in a member rather than a local, so the fixture is not destroyed when this slot
        // returns while the singleton still uses it.
        m_sharedHome = std::make_unique<FixtureHome>();
        m_sharedHome->defaults().setBool(Updater::automaticChecksKey, false);
        QmlHarness qml;
        // Here updateManager is bound inside QML to the UpdateManager singleton instead of being
        // passed as an initial property.
        QQuickItem* root = qml.loadSource("import Morvane\nUpdateSettingsView { updateManager: UpdateManager }",
                                          {{"width", 544}}, QSize(544, 376));
        QVERIFY(root);
        QCOMPARE(root->property("updateManager").value<UpdateManager*>(), &UpdateManager::shared());
        // C++ ownership stops the QML engine from deleting the shared manager when this harness is
        // torn down.
        QCOMPARE(QQmlEngine::objectOwnership(&UpdateManager::shared()), QQmlEngine::CppOwnership);
        QVERIFY(UpdateManager::shared().updater().isStarted());
        QCOMPARE(textOf(qml, "statusTitle"), QStringLiteral("Not checked yet"));
        // Reads false because the fixture stored false before the singleton was first used.
        QCOMPARE(root->property("autoCheck").toBool(), false);
    }

private:
    // Owns the FixtureHome behind the shared manager; it lives as long as the test object.
    std::unique_ptr<FixtureHome> m_sharedHome;
};

// The moc file included after this line supplies the meta-object code for the Q_OBJECT class
// declared in this source file.
MORVANE_TEST_MAIN(UpdateSettingsViewTest)
#include "tst_updatesettingsview.moc"
