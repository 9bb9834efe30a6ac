/*
 * Tests the Full Disk Access view in QML against a PermissionsManager whose probe the test
 * controls. Access sets up a fake home holding the database file and installs a probe opener that
 * fails on that file until `readable` is set, then builds the manager. The QML holder counts the
 * view's granted and dismissed signals in `grants` and `dismissals`. Each test loads kViewQml
 * through QmlHarness, finds items by objectName, and changes access either through `readable`
 * (picked up by a probe) or through setHasFullDiskAccess. cleanup clears the static hooks that
 * tests install.
 */
#include "TestMain.h"

#include "FixtureHome.h"
#include "QmlHarness.h"

#include "core/PermissionsManager.h"
#include "platform/Workspace.h"
#include "ui/onboarding/FullDiskAccessModel.h"

#include <QSignalSpy>

namespace {

// Relative to the fixture home; Access writes a placeholder file here so the path the probe checks
// exists.
const char* const kDatabase = "Library/Application Support/com.apple.TCC/TCC.db";

// The view alone, in a window of the sheet's size.
const char* const kViewQml = R"(
import Morvane
import QtQuick
Rectangle {
    id: holder
    required property PermissionsManager manager
    property bool dismissible: true
    property bool shown: true
    property int grants: 0
    property int dismissals: 0
    color: "#2a2a2d"
    FullDiskAccessView {
        objectName: "view"
        permissions: holder.manager
        dismissible: holder.dismissible
        shown: holder.shown
        onGranted: holder.grants++
        onDismissed: holder.dismissals++
    }
}
)";

// Signing checks handed to FullDiskAccessModel::setSigningCheck: lacksIdentity is used for the
// unsigned rows and hasIdentity for the signed ones.
bool lacksIdentity() { return true; }
bool hasIdentity() { return false; }

// A permission manager whose probe the test switches: the database exists
// and opens only while `readable` (the macOS places: Linux has no probe).
struct Access {
    // The macOS places table is needed because, as noted above, Linux has no probe to switch.
    FixtureHome home{Places::Table::macOS};
    // The probe lambda reads this on every call, so a test changes what the next probe finds just
    // by assigning it.
    bool readable = false;
    std::unique_ptr<PermissionsManager> manager;
    explicit Access(bool startReadable)
        : readable(startReadable)
    {
        const QString db = home.writeText(kDatabase, "x");
        // Every path other than the database opens; the database opens only while `readable`. The
        // opener is installed before the manager exists, so any probe the manager makes sees the
        // switch.
        PermissionsManager::setProbeOpener([this, db](const QString& path) { return path != db || readable; });
        manager = std::make_unique<PermissionsManager>(nullptr);
    }
    ~Access()
    {
        // The manager goes first, while the opener it may call still exists. Clearing the opener
        // then drops the lambda that captures `this`, so no later probe can reach a destroyed
        // Access.
        manager.reset();
        PermissionsManager::setProbeOpener({});
    }
};

} // namespace

// The Full Disk Access explanation: its two forms, the grant it reports, its
// buttons.
class FullDiskAccessTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function, so a signing check or workspace handler set by one test does
    // not carry into the next.
    void cleanup()
    {
        FullDiskAccessModel::setSigningCheck(nullptr);
        Workspace::setHandler({});
    }

    // The signing note is expected only in the missing, unsigned row; once access is granted it
    // hides whatever the signing check says.
    void formsFollowTheGrant_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("unsigned_");
        QTest::addColumn<bool>("signingNote");
        QTest::addRow("missing, unsigned build") << false << true << true;
        QTest::addRow("missing, signed build") << false << false << false;
        QTest::addRow("granted, unsigned build") << true << true << false;
        QTest::addRow("granted, signed build") << true << false << false;
    }

    void formsFollowTheGrant()
    {
        QFETCH(bool, granted);
        QFETCH(bool, unsigned_);
        QFETCH(bool, signingNote);
        // Installed before the view loads, so the model sees this row's signing state when the
        // view is built.
        FullDiskAccessModel::setSigningCheck(unsigned_ ? &lacksIdentity : &hasIdentity);
        Access access(granted);
        QmlHarness qml;
        // The window is 428 by 560. The manager is passed as the holder's required property and
        // reaches the view through `permissions`.
        QVERIFY(qml.loadSource(kViewQml, {{"manager", QVariant::fromValue(access.manager.get())}}, QSize(428, 560)));
        // Both helpers look items up by objectName, so renaming an objectName in the view breaks
        // these lookups.
        auto text = [&](const char* name) { return qml.find(QString::fromLatin1(name))->property("text").toString(); };
        auto shows = [&](const char* name) { return qml.find(QString::fromLatin1(name))->isVisible(); };

        QCOMPARE(text("accessTitle"), granted ? "Full Disk Access granted" : "One permission to set up");
        QCOMPARE(text("accessExplanation"),
                 granted ? "Morvane can measure every location Storage settings keeps out of sight."
                         : "macOS keeps caches, logs and backups behind Full Disk Access. Without it, some categories "
                           "will show 0 bytes.");
        QCOMPARE(qml.find("accessSymbol")->property("name").toString(),
                 granted ? "checkmark.shield.fill" : "lock.shield.fill");
        // The steps, the settings button and the skip note make up the missing form and all hide
        // together once access is granted.
        QCOMPARE(shows("accessSteps"), !granted);
        QCOMPARE(shows("openSettingsButton"), !granted);
        QCOMPARE(shows("skipNote"), !granted);
        QCOMPARE(shows("signingNote"), signingNote);
        QCOMPARE(shows("dismissButton"), true);
        // The same bottom button serves both forms; only its title changes, and it stays visible
        // because `dismissible` defaults to true.
        QCOMPARE(qml.find("dismissButton")->property("title").toString(), granted ? "Continue" : "Skip for now");
        // No change while shown: nothing reported.
        QCOMPARE(qml.root()->property("grants").toInt(), 0);
        // Long texts wrap inside the fixed width.
        QCOMPARE(qml.find("view")->implicitWidth(), 428.0);
        // Leaves at least 48 points of the 428-point view for margins, so a longer text must wrap
        // instead of widening the view.
        QVERIFY(qml.find("accessExplanation")->width() <= 380);
        // Saves a picture per row, for example fulldiskaccess-missing-unsigned.
        qml.savePng(QStringLiteral("fulldiskaccess-%1-%2").arg(granted ? "granted" : "missing",
                                                              unsigned_ ? "unsigned" : "signed"));
    }

    // The shield's gradient runs from its top-leading to its bottom-trailing
    // corner: along a vertical line the colour changes, which a leading to
    // trailing gradient would not do.
    void symbolGradientIsDiagonal_data()
    {
        // Only the diagonal row is listed; the body also handles false.
        QTest::addColumn<bool>("diagonal");
        QTest::addRow("diagonal") << true;
    }

    void symbolGradientIsDiagonal()
    {
        QFETCH(bool, diagonal);
        QmlHarness qml;
        // The QML is assembled in pieces so the row's bool becomes the literal `diagonal:` value.
        QVERIFY(qml.loadSource(QByteArray(R"(
import Morvane
import QtQuick
Rectangle {
    color: "black"
    GradientSymbol { x: 0; y: 0; name: "folder.fill"; size: 80; startColor: "red"; endColor: "blue"; diagonal: )")
                                   + (diagonal ? "true" : "false") + " } }",
                               {}, QSize(120, 120)));
        const QImage image = qml.grab();
        // Two points inside the filled folder, one above the other.
        const QColor upper = image.pixelColor(48, 36);
        const QColor lower = image.pixelColor(48, 80);
        // Red in the upper sample and blue in the lower one show that both points are painted by
        // the gradient, not by the black background.
        QVERIFY2(upper.red() > 0 && lower.blue() > 0, qPrintable(upper.name() + " " + lower.name()));
        // Diagonal: the upper point must be more than 40 red levels redder than the lower one;
        // otherwise they must differ by less than 8.
        if (diagonal)
            QVERIFY2(upper.red() - lower.red() > 40, qPrintable(upper.name() + " " + lower.name()));
        else
            QVERIFY2(qAbs(upper.red() - lower.red()) < 8, qPrintable(upper.name() + " " + lower.name()));
    }

    void steps()
    {
        QCOMPARE(FullDiskAccessModel::steps(),
                 QStringList({"Click the button below — System Settings opens on the right page",
                              "Turn on the switch next to Morvane", "Quit and reopen Morvane"}));
        // Each row is a map; "number" holds the 1-based position as text, so the third row reads
        // "3".
        const QVariantList rows = FullDiskAccessModel::stepRows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[2].toMap().value("number").toString(), "3");
    }

    // Stored as missing, but the probe on showing finds access: the granted
    // form at once, reported once.
    void grantFoundOnShowingIsReportedOnce()
    {
        Access access(false);
        QVERIFY(!access.manager->hasFullDiskAccess());
        // The probe now succeeds, but the stored state still says missing until something probes
        // again.
        access.readable = true; // granted while nobody looked
        QmlHarness qml;
        QVERIFY(qml.loadSource(kViewQml, {{"manager", QVariant::fromValue(access.manager.get())}}, QSize(428, 560)));
        // Loading the shown view triggered a probe that found access; the first check above proves
        // the stored state was false before.
        QVERIFY(access.manager->hasFullDiskAccess());
        QCOMPARE(qml.root()->property("grants").toInt(), 1);
        QCOMPARE(qml.find("accessTitle")->property("text").toString(), "Full Disk Access granted");
        QCOMPARE(qml.find("dismissButton")->property("title").toString(), "Continue");
    }

    // A grant while shown switches the form and reports once; a loss switches
    // back and reports nothing; a view that is not shown reports nothing.
    void grantWhileShownAndHidden()
    {
        Access access(false);
        QmlHarness qml;
        QVERIFY(qml.loadSource(kViewQml, {{"manager", QVariant::fromValue(access.manager.get())}}, QSize(428, 560)));
        QCOMPARE(qml.root()->property("grants").toInt(), 0);
        // A grant while shown reports once and switches to the granted form.
        access.manager->setHasFullDiskAccess(true);
        QCOMPARE(qml.root()->property("grants").toInt(), 1);
        QVERIFY(!qml.find("openSettingsButton")->isVisible());
        // The loss returns to the missing form without touching the count.
        access.manager->setHasFullDiskAccess(false);
        QCOMPARE(qml.root()->property("grants").toInt(), 1);
        QVERIFY(qml.find("openSettingsButton")->isVisible());
        QCOMPARE(qml.find("accessTitle")->property("text").toString(), "One permission to set up");

        // Hidden through the holder's `shown`: the form still follows the grant, but nothing is
        // reported.
        qml.root()->setProperty("shown", false);
        access.manager->setHasFullDiskAccess(true);
        QCOMPARE(qml.root()->property("grants").toInt(), 1);
        QCOMPARE(qml.find("accessTitle")->property("text").toString(), "Full Disk Access granted");
    }

    void withoutDismissThereIsNoBottomButton()
    {
        Access access(false);
        QmlHarness qml;
        QVERIFY(qml.loadSource(kViewQml,
                               {{"manager", QVariant::fromValue(access.manager.get())}, {"dismissible", false}},
                               QSize(428, 560)));
        // With `dismissible` false the bottom button stays hidden in both forms.
        QVERIFY(!qml.find("dismissButton")->isVisible());
        access.manager->setHasFullDiskAccess(true);
        QVERIFY(!qml.find("dismissButton")->isVisible());
    }

    // Each press opens the settings page again and restarts the watch; the
    // view does not change until the permission does. The bottom button only
    // reports; the view never closes itself.
    void buttons()
    {
        Access access(false);
        QStringList opened;
        // Records each target and returns true, so no real settings page is opened.
        Workspace::setHandler([&](Workspace::Action, const QString& target) {
            opened << target;
            return true;
        });
        QmlHarness qml;
        QVERIFY(qml.loadSource(kViewQml, {{"manager", QVariant::fromValue(access.manager.get())}}, QSize(428, 560)));
        QQuickItem* open = qml.find("openSettingsButton");
        // Clicks go to the window in scene coordinates, so the button's centre is mapped from item
        // to scene.
        const QPoint centre = open->mapToScene(QPointF(open->width() / 2, open->height() / 2)).toPoint();
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centre);
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centre);
        const QString page = PermissionsManager::settingsUrl().toString();
        // Both presses open the same page; the second press does not skip the open.
        QCOMPARE(opened, QStringList({page, page}));
        // The press starts polling; the form stays the same because the probe still fails.
        QVERIFY(access.manager->isPolling());
        QVERIFY(open->isVisible());

        QQuickItem* dismiss = qml.find("dismissButton");
        QTest::mouseClick(qml.window(), Qt::LeftButton, {},
                          dismiss->mapToScene(QPointF(dismiss->width() / 2, dismiss->height() / 2)).toPoint());
        // The press only increments the holder's counter; the view stays visible.
        QCOMPARE(qml.root()->property("dismissals").toInt(), 1);
        QVERIFY(qml.find("view")->isVisible());
    }
};

MORVANE_TEST_MAIN(FullDiskAccessTest)
#include "tst_fulldiskaccess.moc"
