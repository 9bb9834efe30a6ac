/*
 * Checks the shared test tools: a FixtureHome points HOME, XDG_DATA_HOME, the Trash folders, the
 * system root and the shared Defaults at its own tree while it lives, and puts them back when it
 * goes. The QML harness renders inline QML, grabs it and saves a PNG. A warning announced with
 * expectWarning is matched rather than counted as unexpected.
 */
#include "TestMain.h"

#include "FixtureHome.h"
#include "QmlHarness.h"

#include "platform/FileFacts.h"

// The shared test tools themselves: the fixture home and the QML harness.
class HarnessTest : public QObject {
    Q_OBJECT
private slots:
    void fixtureHomeSetsEnvironment()
    {
        const QByteArray before = qgetenv("HOME");
        {
            FixtureHome fx;
            QCOMPARE(QDir::homePath(), fx.home());
            QCOMPARE(qgetenv("XDG_DATA_HOME"), QFile::encodeName(fx.home() + "/.local/share"));
            QVERIFY(QFileInfo(fx.trashFiles()).isDir());
            QVERIFY(QFileInfo(fx.trashInfo()).isDir());
            QCOMPARE(FileFacts::systemPath("/var/log"), fx.root() + "/var/log");
            QCOMPARE(&Defaults::shared(), &fx.defaults());
            const QString file = fx.writeFile("Library/Caches/a.bin", 10000);
            QCOMPARE(QFileInfo(file).size(), 10000);
        }
        // Checked after the inner scope closes, so the fixture's destruction must have restored
        // HOME and set the system root back to "/".
        QCOMPARE(qgetenv("HOME"), before);
        QCOMPARE(FileFacts::systemRoot(), QStringLiteral("/"));
    }

    void qmlHarnessRendersAndSaves()
    {
        QmlHarness qml;
        QQuickItem* root = qml.loadSource("import QtQuick\nRectangle { color: \"#ff0000\"; width: 40; height: 30 }",
                                          {}, QSize(40, 30));
        QVERIFY(root);
        const QImage image = qml.grab();
        // The rectangle fills the whole 40 by 30 scene, so the pixel at (20, 15) must be pure red.
        QCOMPARE(image.pixelColor(20, 15), QColor(255, 0, 0));
        QVERIFY(QFileInfo::exists(qml.savePng("harness-red")));
    }

    void expectedWarningIsConsumed()
    {
        MorvaneTest::expectWarning(QRegularExpression("deliberate"));
        qWarning("a deliberate warning");
        QVERIFY(MorvaneTest::allExpectedWarningsSeen());
        QCOMPARE(MorvaneTest::unexpectedWarnings(), 0);
    }
};

MORVANE_TEST_MAIN(HarnessTest)
#include "tst_harness.moc"
