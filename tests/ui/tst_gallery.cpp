#include "TestMain.h"
#include "TestPaths.h"

#include "QmlHarness.h"

#include "ui/components/AnimationClock.h"
#include "ui/components/AppIcon.h"

#include <QFileInfo>

// Lays out every component and saves the page, moving (at two moments) and
// still, for a person to look at.
class GalleryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QGuiApplication::setWindowIcon(AppIcon::icon());
        AnimationClock::shared().setReduceMotion(false);
    }
    void cleanupTestCase() { AnimationClock::shared().setTimeSource({}); }

    void gallery_data()
    {
        QTest::addColumn<bool>("still");
        QTest::addColumn<double>("t");
        QTest::addColumn<QString>("file");
        // 0.4 s into the cycles: the sweep band part-way up, the slabs lifting.
        QTest::addRow("moving, early") << false << 1.2 * 1.5 * 1.6 * 100000 + 0.4 << "gallery-moving-1";
        // 0.8 s: the slabs fully lifted, the band higher.
        QTest::addRow("moving, later") << false << 1.2 * 1.5 * 1.6 * 100000 + 0.8 << "gallery-moving-2";
        QTest::addRow("still") << true << 1.2 * 1.5 * 1.6 * 100000 + 0.4 << "gallery-still";
    }

    void gallery()
    {
        QFETCH(bool, still);
        QFETCH(double, t);
        QFETCH(QString, file);
        AnimationClock::shared().setTimeSource([t] { return t; });
        QmlHarness qml;
        QQuickItem* root = qml.loadUrl(QUrl::fromLocalFile(MorvaneTest::sourceDir() + QStringLiteral("/tests/ui/Gallery.qml")),
                                       {{QStringLiteral("still"), still}}, QSize(1240, 980));
        QVERIFY(root);
        // The loading panes show their loaders once their (zero) delay is up.
        QTest::qWait(20);
        const QString path = qml.savePng(file);
        QVERIFY(QFileInfo(path).size() > 0);
        QCOMPARE(MorvaneTest::unexpectedWarnings(), 0);
    }
};

MORVANE_TEST_MAIN(GalleryTest)
#include "tst_gallery.moc"
