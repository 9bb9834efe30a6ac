#include "TestMain.h"

#include "FixtureHome.h"
#include "QmlHarness.h"
#include "StateRig.h"
#include "WordSweep.h"

#include "core/AppInfo.h"
#include "core/PermissionsManager.h"
#include "core/ScanCoordinator.h"
#include "core/ScanHistory.h"
#include "core/ToolActivity.h"
#include "core/TrashMonitor.h"
#include "platform/Defaults.h"
#include "ui/components/Sections.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/settings/SettingsModel.h"
#include "ui/shell/Navigator.h"
#include "updates/Updater.h"

#include <QQmlComponent>
#include <QRegularExpression>
#include <QQmlEngine>
#include <QQuickWindow>

namespace {

// Texts with a macOS-only word that Linux may show as they are, each with
// its reason.
const QStringList kAllowed = {
    // The settings' link to the access page: its model gives the title, but
    // the link is hidden where there is no such page (Linux).
    "Open System Settings",
};

// The macOS-only texts below `roots` that neither list names.
QStringList unworded(const QList<QObject*>& roots)
{
    QStringList found;
    for (const QString& text : WordSweep::macOnlyTexts(roots)) {
        if (!kAllowed.contains(text))
            found.append(text);
    }
    return found;
}

// Texts below `roots` that show a stored key for a category's name (the
// macOS developer tools' name) or count one thing in the plural.
QStringList misworded(const QList<QObject*>& roots)
{
    static const QRegularExpression wrong(QStringLiteral(
        "Xcode|(^|[^\\d.,])1 (groups|trails|apps|copies|extra copies|categories|more categories|leftovers|files)\\b"));
    QStringList found;
    for (const QString& text : WordSweep::textsBelow(roots)) {
        if (wrong.match(text).hasMatch())
            found.append(text);
    }
    return found;
}

#define QCOMPARE_NONE(list) QVERIFY2((list).isEmpty(), qPrintable((list).join(QStringLiteral("\n"))))

} // namespace

// With the Linux table, no text of any window (the main window with every
// pane and the sidebar's help texts, the onboarding's steps, the settings'
// tabs, the tray popover, their alerts and tooltips, and the view models
// behind them) names a thing only macOS has.
class LinuxWordsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FixtureHome> m_home;

private slots:
    void initTestCase()
    {
        // The shared services are made on first use, inside this home.
        m_home = std::make_unique<FixtureHome>(Places::Table::Linux);
        Defaults& defaults = m_home->defaults();
        defaults.setBool(Defaults::onboardingComplete, true);
        defaults.setBool(Defaults::fdaPromptShown, true);
        defaults.setBool(Defaults::backgroundScanOnLaunch, false);
        defaults.setBool(Updater::automaticChecksKey, false);
        m_home->writeFile(QStringLiteral(".local/share/Trash/files/old-report.pdf"), 1'200'000);
        // Two recorded scans in which the developer caches grew, kept under
        // the category's stored key.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        defaults.setData(ScanHistory::scansKey(),
                         ScanHistory::encode({{QUuid::createUuid(), now, 4'000'000'000, {{"Xcode Cache", 3'000'000'000}}},
                                              {QUuid::createUuid(), now.addDays(-7), 1'000'000'000,
                                               {{"Xcode Cache", 1'000'000'000}}}}));
        AppInfo::setInfoList(QVariantMap{{"version", "2.1.0"}, {"buildNumber", "57"}});
    }

    void theWordSweepFindsWholeWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::addRow("Finder") << "Show in Finder" << QStringList{"Finder"};
        QTest::addRow("menu bar") << "Keep it in the menu bar" << QStringList{"menu bar"};
        QTest::addRow("Mac, not Macintosh") << "Your Mac, Macintosh HD" << QStringList{"Mac"};
        QTest::addRow("Dock, not Docker") << "Xcode, npm, Docker" << QStringList{};
        QTest::addRow("two") << "macOS keeps it behind Full Disk Access" << QStringList{"macOS", "Full Disk Access"};
    }
    void theWordSweepFindsWholeWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(WordSweep::macOnlyWordsIn(text), words);
    }

    // Every pane in turn, with a figure beside every sidebar row (so every
    // row's help text is made): once for nine things, once for one. Storage
    // names the developer caches as the smart scan does, whatever key the
    // history keeps.
    void mainWindow_data()
    {
        QTest::addColumn<int>("items");
        QTest::addRow("nine") << 9;
        QTest::addRow("one") << 1;
    }
    void mainWindow()
    {
        QFETCH(int, items);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const QString key : {"smartScan", "storage", "duplicates", "largeFiles", "systemData", "uninstaller",
                                  "privacy"})
            ScanCoordinator::shared().setTotal(key, {48'000'000, items, now});
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Morvane/ui/shell/MainWindow.qml")));
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
        QVERIFY2(window, qPrintable(component.errorString()));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QStringList found;
        for (Sections::Section section : Sections::all()) {
            Navigator::shared().setSection(section);
            QCoreApplication::processEvents();
            found += unworded({window.get()}) + misworded({window.get()});
        }
        found.removeDuplicates();
        QCOMPARE_NONE(found);
    }

    // The three steps of the first-run walk.
    void onboarding()
    {
        PermissionsManager permissions(nullptr);
        QmlHarness qml;
        QQuickItem* view = qml.loadSource("import Morvane\nOnboardingView {}",
                                          {{"permissions", QVariant::fromValue(&permissions)}}, {520, 560});
        QVERIFY(view);
        auto* model = view->property("model").value<OnboardingModel*>();
        QVERIFY(model);
        QStringList found;
        for (int step = 0; step < OnboardingModel::stepCount; ++step) {
            model->setStep(step);
            QCoreApplication::processEvents();
            found += unworded({qml.window()});
        }
        found.removeDuplicates();
        QCOMPARE_NONE(found);
    }

    // Both tabs of the settings window.
    void settings()
    {
        // Size limits the offscreen platform only notes.
        MorvaneTest::tolerateWarnings(QRegularExpression(QStringLiteral("does not support propagateSizeHints")));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Morvane/ui/settings/SettingsWindow.qml")));
        std::unique_ptr<QObject> created(component.createWithInitialProperties({{"visible", true}}));
        QVERIFY2(created, qPrintable(component.errorString()));
        auto* window = qobject_cast<QQuickWindow*>(created.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QStringList found = unworded({window});
        QQuickItem* view = nullptr;
        QList<QQuickItem*> todo{window->contentItem()};
        while (!todo.isEmpty() && !view) {
            QQuickItem* at = todo.takeFirst();
            if (at->objectName() == QLatin1String("settingsView"))
                view = at;
            todo += at->childItems();
        }
        QVERIFY(view);
        auto* tabs = view->findChild<SettingsModel*>();
        QVERIFY(tabs);
        tabs->select(SettingsModel::Tab::Updates);
        QCoreApplication::processEvents();
        found += unworded({window});
        found.removeDuplicates();
        QCOMPARE_NONE(found);
    }

    // The tray item's popover.
    void trayPopover()
    {
        StateRig rig({}, Places::Table::Linux);
        TrashMonitor trash(nullptr);
        QmlHarness qml;
        QVERIFY(qml.loadUrl(QUrl(QStringLiteral("qrc:/Morvane/menubar/MenuBarView.qml")),
                            {{"appState", QVariant::fromValue(rig.state.get())}, {"trash", QVariant::fromValue(&trash)}},
                            {260, 420}));
        QCOMPARE_NONE(unworded({qml.window()}));
    }
};

MORVANE_TEST_MAIN(LinuxWordsTest)
#include "tst_linuxwords.moc"
