#include "TestMain.h"

#include "DeadMount.h"
#include "MountNamespace.h"
#include "QmlHarness.h"
#include "ShellRig.h"
#include "StuckVolume.h"
#include "TrashRowRig.h"

#include "platform/Trash.h"
#include "platform/VolumeLooks.h"

#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace TrashRowRig;

// The Trash row over volumes of a mount namespace of the test's own: it
// answers while a volume does not, says that volumes were left out, and
// counts and empties the trash of a volume mounted in the home.
class TrashRowVolumesTest : public QObject {
    Q_OBJECT

    static bool settled(const TrashMonitor& trash)
    {
        return QTest::qWaitFor([&] { return !trash.isReading() && !trash.isMeasuring(); }, 30'000);
    }

private slots:
    void initTestCase()
    {
        // Before any thread starts: the threads started later share the namespace.
        if (!MountNamespace::enter())
            QSKIP("mounting needs root and a mount namespace of its own");
    }

    // While the look at a volume that never answers runs, the row takes a
    // click; then it shows the Trash it could read and lines naming the
    // volume that did not answer, which go once they all answer.
    void rowAnswersWhileAVolumeDoesNot()
    {
        ShellRig rig;
        rig.home.writeFile(inTrash("report.pdf"), 1'000'000);
        DeadMount dead;
        QVERIFY2(dead.mount(rig.home.makeDir("/media/backup"), "fuse.stub"), strerror(errno));
        QmlHarness qml;
        QVERIFY(qml.loadSource(kRowQml, {{"shell", QVariant::fromValue(rig.model.get())}}, QSize(232, 80)));
        QQuickItem* note = qml.find("trashVolumesNote");
        QVERIFY(!note->isVisible());

        rig.trash->refresh(true);
        QVERIFY(rig.trash->isReading());
        OpenedLog opened;
        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centreOf(qml.find("row")));
        QCOMPARE(opened.calls.size(), 1);
        QVERIFY(rig.trash->isReading()); // the look at the volume still waits

        QVERIFY(settled(*rig.trash));
        QTRY_COMPARE(qml.find("trashDetail")->property("text").toString(), QStringLiteral("1 MB · 1 item"));
        QVERIFY(note->isVisible());
        QCOMPARE(note->property("text").toString(), rig.home.path("/media/backup") + " did not answer and was left out");
        QVERIFY(!note->property("truncated").toBool());
        qml.savePng("trashrow-volumes-did-not-answer");

        dead.release();
        QTRY_COMPARE(VolumeLooks::hanging(), 0);
        rig.trash->refresh(true);
        QVERIFY(settled(*rig.trash));
        QTRY_VERIFY(!note->isVisible());
    }

    // A volume's trash whose one entry never answers: the row shows the
    // home Trash and names the volume; Empty empties the home Trash and the
    // row then says the volume was left out.
    void aVolumeTrashThatHangsIsNamed()
    {
        ShellRig rig;
        const QString report = rig.home.writeFile(inTrash("report.pdf"), 1'000'000);
        StuckVolume volume;
        const QString top = rig.home.makeDir("/media/share");
        const QByteArray trash = ".Trash-" + QByteArray::number(::getuid());
        QVERIFY2(volume.mount(top,
                              {{trash, true, 0},
                               {trash + "/files", true, 0},
                               {trash + "/info", true, 0},
                               {trash + "/files/kept.bin", false, 40'000},
                               {trash + "/files/stuck.bin", false, 40'000}},
                              {trash + "/files/stuck.bin"}),
                 strerror(errno));
        rig.trash->refresh(true);
        QVERIFY(settled(*rig.trash));
        QmlHarness qml;
        QVERIFY(qml.loadSource(kRowQml, {{"shell", QVariant::fromValue(rig.model.get())}}, QSize(340, 220)));
        QCOMPARE(qml.find("trashDetail")->property("text").toString(), QStringLiteral("1 MB · 1 item"));
        QQuickItem* note = qml.find("trashVolumesNote");
        QVERIFY(note->isVisible());
        QCOMPARE(note->property("text").toString(), top + " did not answer and was left out");
        QVERIFY(!note->property("truncated").toBool());
        qml.savePng("trashrow-volume-trash-hangs");

        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centreOf(qml.find("emptyButton")));
        auto* dialog = qml.root()->findChild<QObject*>("emptyTrashDialog");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTest::mouseClick(qml.window(), Qt::LeftButton, {},
                          centreOf(qml.root()->findChild<QQuickItem*>("confirmForGood")));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.trash->isEmptying(), 30'000);
        QVERIFY(settled(*rig.trash));
        QVERIFY(!QFileInfo::exists(report));
        QTRY_COMPARE(qml.find("trashDetail")->property("text").toString(), QStringLiteral("Empty"));
        QCOMPARE(note->property("text").toString(), top + " did not answer and was left out.");
        QVERIFY(!note->property("truncated").toBool());
        qml.savePng("trashrow-emptied-volume-left-out");
        QCOMPARE(volume.waiting(), 1); // one look waits on it, no more
        volume.release();
        QTRY_COMPARE(VolumeLooks::hanging(), 0);
    }

    // ~/.cache on a tmpfs of its own holds the trash a move from it made:
    // the row counts it with the home Trash, and its Empty removes both.
    void cacheVolumeTrashIsCountedAndEmptied()
    {
        ShellRig rig;
        const QString cache = rig.home.makeDir(".cache");
        QVERIFY2(MountNamespace::mountTmpfs(cache), strerror(errno));
        const auto unmount = qScopeGuard([&] { MountNamespace::unmount(cache); });
        const auto onVolume = Trash::moveToTrash(rig.home.writeFile(".cache/app/old.bin", 1'000'000));
        QVERIFY(onVolume);
        QVERIFY(onVolume->startsWith(cache + "/.Trash-" + QString::number(::getuid()) + "/files/"));
        const auto atHome = Trash::moveToTrash(rig.home.writeFile("Documents/report.pdf", 1'000'000));
        QVERIFY(atHome);
        rig.trash->refresh(true);
        QVERIFY(settled(*rig.trash));
        QmlHarness qml;
        QVERIFY(qml.loadSource(kRowQml, {{"shell", QVariant::fromValue(rig.model.get())}}, QSize(340, 220)));
        QCOMPARE(qml.find("trashDetail")->property("text").toString(), QStringLiteral("2 MB · 2 items"));

        QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centreOf(qml.find("emptyButton")));
        auto* dialog = qml.root()->findChild<QObject*>("emptyTrashDialog");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(qml.root()->findChild<QQuickItem*>("forGoodMessage")->property("text").toString(),
                 QStringLiteral("2 items · 2 MB. This cannot be undone."));
        QTest::mouseClick(qml.window(), Qt::LeftButton, {},
                          centreOf(qml.root()->findChild<QQuickItem*>("confirmForGood")));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.trash->isEmptying(), 30'000);
        QVERIFY(settled(*rig.trash));
        QCOMPARE(rig.trash->itemCount(), 0);
        QVERIFY(!QFileInfo::exists(*onVolume));
        QVERIFY(!QFileInfo::exists(*atHome));
        QTRY_COMPARE(qml.find("trashDetail")->property("text").toString(), QStringLiteral("Empty"));
    }
};

MORVANE_TEST_MAIN(TrashRowVolumesTest)
#include "tst_trashrowvolumes.moc"
