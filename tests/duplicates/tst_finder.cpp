#include "TestMain.h"

#include "ActingUser.h"
#include "FakeScanEngine.h"
#include "FixtureHome.h"
#include "KeyboardWalk.h"
#include "QmlHarness.h"

#include "core/DeletionGuard.h"
#include "core/DiskEvents.h"
#include "core/RemovalCheck.h"
#include "core/PermissionsManager.h"
#include "core/ScanCoordinator.h"
#include "core/ToolActivity.h"
#include "platform/FolderPicker.h"

#include <QPushButton>
#include <QPointer>
#include <QQuickWindow>
#include <QRegularExpression>
#include "tools/duplicates/DuplicateFinderModel.h"
#include "tools/duplicates/DuplicateFinderTexts.h"
#include "platform/Texts.h"
#include "ui/components/Palette.h"
#include "ui/components/PaneKit.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QCoroTask>
#include <QDir>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QSignalSpy>

#include <atomic>
#include <sys/stat.h>
#include <memory>

namespace {

const QString kTool = QStringLiteral("duplicates");

QByteArray content(qint64 size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(seed + (i * 7) % 61);
    return bytes;
}

QDateTime day(int year, int month, int dayOfMonth)
{
    return QDateTime(QDate(year, month, dayOfMonth), QTime(12, 0), Qt::UTC);
}

DuplicateFile copyAt(const QString& url, qint64 size, std::optional<QDateTime> date)
{
    return DuplicateFile{QUuid::createUuid(), url, size, date, false, {}};
}

DuplicateGroup groupOf(QList<DuplicateFile> files)
{
    return DuplicateGroup{QUuid::createUuid(), QString(64, QLatin1Char('c')), std::move(files)};
}

// What a test's scans share: the scans run, and a gate that holds a scan
// after its first report until the test opens it (when `hold` is set).
struct ScanHooks {
    std::atomic<int> scans{0};
    std::atomic<bool> hold{false};
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

// A model over a fixture home with services of its own and the real engine,
// which `hooks` can hold after its first report. Destruction opens the gate
// first, so no worker is left waiting.
struct FinderRig {
    explicit FinderRig(bool backgroundScan = false, Places::Table table = Places::buildTable()) : fx(table)
    {
        fx.defaults().setBool(Defaults::backgroundScanOnLaunch, backgroundScan);
        auto h = hooks;
        DuplicateFinderModel::Services services{
            activity, coordinator, permissions, events,
            [h](const QStringList& folders, qint64 minSize, const DuplicateScanner::Progress& progress,
                const CancelToken& cancel) {
                ++h->scans;
                bool first = true;
                DuplicateScanner scanner;
                QList<DuplicateGroup> groups = scanner.findDuplicates(
                    folders, minSize,
                    [&](double fraction, int found, const QString& label) {
                        progress(fraction, found, label);
                        if (std::exchange(first, false) && h->hold) {
                            const std::shared_ptr<Gate> gate = h->gate;
                            gate->pass();
                        }
                    },
                    {}); // held runs go on after Stop, to show their late reports are dropped
                if (h->hold) {
                    // After Stop: one more report and the result arrive late.
                    progress(0.5, 7, QStringLiteral("late"));
                }
                Q_UNUSED(cancel);
                return groups;
            },
            [this] {
                auto engine = std::make_shared<ScannerEngine>();
                if (removalHook)
                    engine->setRemovalStartHook(removalHook);
                return engine;
            }};
        model = std::make_unique<DuplicateFinderModel>(services);
        tester = std::make_unique<QAbstractItemModelTester>(model->rows(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    ~FinderRig()
    {
        hooks->gate->open();
        removalGate->open();
        tester.reset();
        model.reset();
    }

    // Three groups under Documents: three copies of 3,000 bytes, two of
    // 2,000 and two of 1,000; the first copy of each is the newest.
    void writeThreeGroups()
    {
        const std::tuple<const char*, int, int> specs[] = {{"big", 3000, 3}, {"mid", 2000, 2}, {"small", 1000, 2}};
        for (const auto& [name, size, copies] : specs) {
            for (int i = 0; i < copies; ++i) {
                const QString path = fx.writeText(
                    QStringLiteral("Documents/%1/%2-%3.bin").arg(i).arg(QString::fromLatin1(name)).arg(i),
                    content(size, name[0]));
                FixtureHome::setModified(path, day(2024 - i, 1, 1));
            }
        }
    }

    // writeThreeGroups(), then a scan of every size to its end; false when
    // the scan did not finish.
    bool scanThreeGroups()
    {
        writeThreeGroups();
        model->setMinSizeMB(0);
        QSignalSpy scanned(model.get(), &DuplicateFinderModel::scanFinished);
        model->requestScan();
        return scanned.wait();
    }

    FixtureHome fx;
    ToolActivity activity{nullptr};
    ScanCoordinator coordinator{fx.defaults()};
    PermissionsManager permissions{nullptr};
    DiskEvents events;
    std::shared_ptr<ScanHooks> hooks = std::make_shared<ScanHooks>();
    ScannerEngine::RemovalStartHook removalHook;
    std::shared_ptr<Gate> removalGate = std::make_shared<Gate>();
    std::unique_ptr<DuplicateFinderModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// The copy at `url` in the finder's groups (an empty one when none is).
DuplicateFile fileAt(const DuplicateFinderModel& m, const QString& url)
{
    for (const DuplicateGroup& group : m.groups()) {
        for (const DuplicateFile& file : group.files) {
            if (file.url == url)
                return file;
        }
    }
    return {};
}

// The group holding the copy at `url`; -1 when none does.
int groupIndexOf(const DuplicateFinderModel& m, const QString& url)
{
    for (int g = 0; g < m.groups().size(); ++g) {
        for (const DuplicateFile& file : m.groups().at(g).files) {
            if (file.url == url)
                return g;
        }
    }
    return -1;
}

// Where the list shows the copy at `url` in group `g` (0: the kept copy); -1: nowhere.
int detailOf(const DuplicateFinderModel& m, int g, const QString& url)
{
    for (int d = 0; const DuplicateFile* copy = m.rows()->copyAt(g, d); ++d) {
        if (copy->url == url)
            return d;
    }
    return -1;
}

QStringList urlsOf(const QList<DuplicateFile>& files)
{
    QStringList urls;
    for (const DuplicateFile& file : files)
        urls.append(file.url);
    return urls;
}

// One copy of the report (`size` bytes of one content) in `place` (a folder
// below the home folder, an absolute one under the fixture's root, or the
// home folder itself when empty), dated 1 January of `year`.
QString writeReport(const FixtureHome& fx, const QString& place, int year, qint64 size)
{
    const QString path = fx.writeText(place.isEmpty() ? QStringLiteral("report-2023.pdf")
                                                      : place + QStringLiteral("/report-2023.pdf"),
                                      content(size, 'R'));
    FixtureHome::setModified(path, day(year, 1, 1));
    return path;
}

// The user's own three copies of the report, newest first: Documents (2023),
// Documents/old (2022) and Downloads (2021), they and their folders handed to
// the acting user.
QStringList writeReports(const FixtureHome& fx, qint64 size)
{
    QStringList paths;
    for (const auto& [place, year] : {std::pair{"Documents", 2023}, {"Documents/old", 2022}, {"Downloads", 2021}}) {
        paths.append(writeReport(fx, QString::fromLatin1(place), year, size));
        if (!ActingUser::ownDown(fx.home() + QStringLiteral("/Documents"), paths.last())
            && !ActingUser::ownDown(fx.home() + QStringLiteral("/Downloads"), paths.last()))
            return {};
    }
    return paths;
}

// Every size compared in the home folder and `also` (when given): true when
// the scan finished.
bool scanHomeAnd(DuplicateFinderModel& m, const QString& also)
{
    m.setMinSizeMB(0);
    QSignalSpy scanned(&m, &DuplicateFinderModel::scanFinished);
    QStringList folders{QDir::homePath()};
    if (!also.isEmpty())
        folders.append(also);
    m.addFolders(folders); // the first folders added scan
    return scanned.wait();
}

// Runs the automatic scan and notes when it has ended.
QCoro::Task<> runAutoScan(DuplicateFinderModel* model, bool* ended)
{
    co_await model->autoScanIfNeeded();
    *ended = true;
}

// A stand-in for the desktop portal's file chooser: records what it was
// asked and answers on the request object the caller listens on.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
public:
    explicit FakePortal(QDBusConnection bus) : m_bus(std::move(bus)) {}
    QString title;
    QVariantMap options;
    QStringList uris;
    uint code = 0;

public slots:
    QDBusObjectPath OpenFile(const QString& parent, const QString& caption, const QVariantMap& asked)
    {
        Q_UNUSED(parent);
        title = caption;
        options = asked;
        QString sender = message().service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + asked.value("handle_token").toString();
        QTimer::singleShot(0, this, [this, path] {
            QDBusMessage response = QDBusMessage::createSignal(path, "org.freedesktop.portal.Request", "Response");
            response << code << QVariantMap{{"uris", uris}};
            m_bus.send(response);
        });
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection m_bus;
};

QPoint centreOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

// The duplicate finder's pane: its model (state, operations, texts) over the
// real engine and remover in a fixture home, and the pane itself in QML,
// driven through its own controls.
class DuplicateFinderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FinderRig> m_rig;
    std::unique_ptr<QmlHarness> m_qml;
    // Qt's file dialog keeps its own state in the user's settings folder as
    // Qt first found it (a fixture home since removed): here instead.
    QTemporaryDir m_qtSettings;

    // A rig that outlives the pane loaded over it (cleanup() ends both, the pane first).
    FinderRig& makeRig(bool backgroundScan = false)
    {
        m_rig = std::make_unique<FinderRig>(backgroundScan);
        return *m_rig;
    }

    QQuickItem* item(const QString& name) const
    {
        QQuickItem* found = m_qml->find(name);
        return found ? found : m_qml->root()->findChild<QQuickItem*>(name);
    }
    QString text(const QString& name) const { return item(name)->property("text").toString(); }
    void click(QQuickItem* target)
    {
        QVERIFY(target && target->isVisible() && target->isEnabled());
        m_qml->grab(); // lays the window out, so the click lands where the item is drawn
        QTest::mouseClick(m_qml->window(), Qt::LeftButton, {}, centreOf(target));
    }
    void click(const QString& name)
    {
        QQuickItem* target = item(name);
        QVERIFY2(target, qPrintable(name));
        click(target);
    }
    QQuickItem* loadPane(DuplicateFinderModel& model, QSize size = {900, 640})
    {
        m_qml = std::make_unique<QmlHarness>();
        return m_qml->loadSource("import Morvane\nDuplicateFinderView {}\n",
                                 {{"finder", QVariant::fromValue<QObject*>(&model)}}, size);
    }
    // Presses Tab until the item named `name` has the focus; false when it never gets it.
    bool tabTo(const QString& name)
    {
        for (int i = 0; i < 40; ++i) {
            QQuickItem* focused = m_qml->window()->activeFocusItem();
            if (focused && focused->objectName() == name)
                return true;
            QTest::keyClick(m_qml->window(), Qt::Key_Tab);
        }
        return false;
    }
    // The colour the copy row draws its file name in.
    static QColor nameColor(QQuickItem* row)
    {
        const QString name = row->property("name").toString();
        QList<QQuickItem*> todo{row};
        while (!todo.isEmpty()) {
            QQuickItem* at = todo.takeFirst();
            if (at->inherits("QQuickText") && at->property("text").toString() == name)
                return at->property("color").value<QColor>();
            todo += at->childItems();
        }
        return {};
    }
    // Rows of the list now, by objectName.
    QList<QQuickItem*> rowsNamed(const QString& name) const
    {
        QList<QQuickItem*> out;
        QQuickItem* list = item("rows");
        for (QQuickItem* child : list->property("contentItem").value<QQuickItem*>()->childItems()) {
            if (child->objectName() == name && child->isVisible())
                out.append(child);
        }
        std::sort(out.begin(), out.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qtSettings.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_qtSettings.path());
    }
    void cleanup()
    {
        m_qml.reset();
        m_rig.reset();
        FolderPicker::setChooser({});
        PermissionsManager::setProbeOpener({});
    }

    // --- a new pane -------------------------------------------------------------------------

    void aNewPane()
    {
        FinderRig rig;
        DuplicateFinderModel& m = *rig.model;
        const QString home = rig.fx.home();
        QCOMPARE(m.scanDirs(), (QStringList{home + "/Documents", home + "/Downloads", home + "/Desktop"}));
        QCOMPARE(m.keepRule(), DuplicateSelection::KeepRule::newest);
        QCOMPARE(m.minSizeBytes(), qint64(1'048'576));
        QCOMPARE(m.content(), DuplicateFinderModel::NotScanned);
        QCOMPARE(m.headerTitle(), QStringLiteral("Duplicates"));
        QCOMPARE(m.headerSubtitle(),
                 QStringLiteral("Compares file contents with SHA-256, not names. One copy of each is always kept."));
        QCOMPARE(m.placeholderTitle(), QStringLiteral("Choose where to look"));
        QVERIFY(m.placeholderDetail().endsWith(
            QStringLiteral(": Documents, Downloads and Desktop. Nothing outside them is touched.")));
        QCOMPARE(m.placeholderAction(), QStringLiteral("Add a folder…"));
        QCOMPARE(m.keepRuleTitle(), QStringLiteral("Newest copy"));
        QCOMPARE(m.minSizeText(), QStringLiteral("Min size 1 MB"));
        QVERIFY(!m.showsFooter());

        // A file of exactly 1 MiB is considered, one byte less is not.
        rig.fx.writeFile("Documents/a", 1 << 20);
        rig.fx.writeFile("Documents/b", 1 << 20);
        rig.fx.writeFile("Documents/c", (1 << 20) - 1);
        rig.fx.writeFile("Documents/d", (1 << 20) - 1);
        QSignalSpy done(&m, &DuplicateFinderModel::scanFinished);
        m.requestScan();
        QVERIFY(done.wait());
        QCOMPARE(m.groups().size(), 1);
        QCOMPARE(m.groups().first().files.first().size, qint64(1 << 20));
    }

    // Nothing found says why truly: identical files below the minimum size
    // are not compared (said whenever there is a minimum), and a scan that
    // was stopped has not compared every file: it is headed "Scan stopped",
    // never "No duplicates" with a check mark.
    void nothingFoundSaysWhy_data()
    {
        QTest::addColumn<double>("minSizeMB");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("subtitle");
        QTest::addRow("identical files below the minimum")
            << 1.0 << false << "No duplicates" << "checkmark.circle"
            << "No files of 1 MB or more in those folders are byte-for-byte identical. Smaller files are not compared."
            << QString::fromUtf8("0 groups · 0 extra copies · one copy of each is always kept");
        QTest::addRow("every size compared") << 0.0 << false << "No duplicates" << "checkmark.circle"
                                             << "Nothing in those folders is byte-for-byte identical."
                                             << QString::fromUtf8("0 groups · 0 extra copies · one copy of each is always kept");
        QTest::addRow("stopped") << 0.0 << true << "Scan stopped" << "doc.on.doc"
                                 << "The scan was stopped before it compared every file. Rescan to search again."
                                 << "Scan stopped before it compared every file";
    }
    void nothingFoundSaysWhy()
    {
        QFETCH(double, minSizeMB);
        QFETCH(bool, stopped);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        QFETCH(QString, detail);
        QFETCH(QString, subtitle);
        FinderRig rig;
        DuplicateFinderModel& m = *rig.model;
        m.setMinSizeMB(minSizeMB);
        // Two identical files of 10 KB, and one that differs (alone at its size).
        rig.fx.writeText("Documents/notes.txt", QByteArray(10'000, 'n'));
        rig.fx.writeText("Downloads/notes-copy.txt", QByteArray(10'000, 'n'));
        if (minSizeMB < 1)
            rig.fx.writeText("Downloads/notes-copy.txt", QByteArray(10'000, 'x'));
        QSignalSpy done(&m, &DuplicateFinderModel::scanFinished);
        if (stopped)
            rig.hooks->hold = true;
        m.requestScan();
        if (stopped) {
            QTRY_VERIFY(rig.hooks->gate->isWaiting());
            m.requestScan(); // Stop
        } else {
            QVERIFY(done.wait());
        }
        QCOMPARE(m.content(), DuplicateFinderModel::NothingFound);
        QCOMPARE(m.placeholderTitle(), title);
        QCOMPARE(m.placeholderIcon(), icon);
        QCOMPARE(m.placeholderDetail(), detail);
        QCOMPARE(m.headerSubtitle(), subtitle);
    }

    // The folders of a new pane come from the places table: on Linux the XDG
    // user folders as user-dirs.dirs names them, one set to the home folder
    // itself left out.
    void defaultFolders_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QByteArray>("userDirs");
        QTest::addColumn<QStringList>("expected"); // home-relative
        const int linuxTable = int(Places::Table::Linux);
        QTest::addRow("Linux, English defaults") << linuxTable << QByteArray() << QStringList{"Documents", "Downloads", "Desktop"};
        QTest::addRow("Linux, renamed and turned off")
            << linuxTable
            << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_DOWNLOAD_DIR=\"$HOME/\"\n"
                          "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n")
            << QStringList{"Dokumente", "Schreibtisch"};
        QTest::addRow("macOS") << int(Places::Table::macOS) << QByteArray() << QStringList{"Documents", "Downloads", "Desktop"};
    }
    void defaultFolders()
    {
        QFETCH(int, table);
        QFETCH(QByteArray, userDirs);
        QFETCH(QStringList, expected);
        FixtureHome fx{Places::Table(table)};
        if (!userDirs.isEmpty())
            fx.writeText(".config/user-dirs.dirs", userDirs);
        QStringList folders;
        for (const QString& folder : DuplicateFinderModel::defaultScanFolders())
            folders.append(QString(folder).remove(fx.home() + QLatin1Char('/')));
        QCOMPARE(folders, expected);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        using namespace DuplicateFinderTexts;
        const QString home = QDir::homePath();
        QTest::addRow("summary of none") << folderSummary({}) << "none yet";
        QTest::addRow("summary of one") << folderSummary({"/h/Documents"}) << "Documents";
        QTest::addRow("summary of two") << folderSummary({"/h/Documents", "/h/Downloads"}) << "Documents and Downloads";
        QTest::addRow("summary of three") << folderSummary({"/h/Documents", "/h/Downloads", "/h/Desktop"})
                                          << "Documents, Downloads and Desktop";
        QTest::addRow("title without groups") << headerTitle(false, 5000) << "Duplicates";
        QTest::addRow("title with groups") << headerTitle(true, 20'000'000) << "Duplicates · 20 MB reclaimable";
        QTest::addRow("subtitle while scanning") << headerSubtitle(true, true, 4, home + "/Documents/x.bin", 9, 9)
                                                 << "4 groups so far · ~/Documents/x.bin";
        QTest::addRow("subtitle after a scan") << headerSubtitle(false, true, 4, "x", 3, 5)
                                               << "3 groups · 5 extra copies · one copy of each is always kept";
        QTest::addRow("subtitle after a scan, one of each") << headerSubtitle(false, true, 4, "x", 1, 1)
                                                            << "1 group · 1 extra copy · one copy of each is always kept";
        QTest::addRow("subtitle while scanning, one so far") << headerSubtitle(true, true, 1, home + "/x.bin", 9, 9)
                                                             << "1 group so far · ~/x.bin";
        QTest::addRow("subtitle after a stopped scan") << headerSubtitle(false, true, 4, "x", 0, 0, true)
                                                       << "Scan stopped before it compared every file";
        QTest::addRow("subtitle after a scan that left a folder out")
            << headerSubtitle(false, true, 4, "x", 1, 2, false, {home + "/Music"})
            << "1 group · 2 extra copies · ~/Music did not answer and was left out";
        QTest::addRow("nothing found where a folder was left out")
            << nothingFoundDetail(1, false, {home + "/Music", "/mnt/nas"})
            << "~/Music and /mnt/nas did not answer and were left out. No files of 1 MB or more in the other folders "
               "are byte-for-byte identical. Smaller files are not compared.";
        QTest::addRow("title where a folder was left out") << nothingFoundTitle(false, true)
                                                            << "No duplicates in the folders that answered";
        QTest::addRow("icon where a folder was left out") << nothingFoundIcon(false, true)
                                                           << "exclamationmark.triangle.fill";
        QTest::addRow("chip help, two folders") << folderChipHelp(home + "/Documents", 2) << "~/Documents — click to remove";
        QTest::addRow("chip help, the last folder") << folderChipHelp(home + "/Documents", 1)
                                                    << "~/Documents — the last folder cannot be removed";
        QTest::addRow("date of the kept copy") << dateText(day(2023, 5, 1), true) << Texts::mediumDate(day(2023, 5, 1)) + " · kept";
        QTest::addRow("date of another copy") << dateText(day(2023, 5, 1), false) << Texts::mediumDate(day(2023, 5, 1));
        QTest::addRow("undated kept copy") << dateText(std::nullopt, true) << "kept";
        QTest::addRow("undated other copy") << dateText(std::nullopt, false) << "";
        QTest::addRow("selection summary") << selectionSummary(0, 0) << "Zero KB selected · 0 copies";
        QTest::addRow("selection summary of one") << selectionSummary(2'000'000, 1) << "2 MB selected · 1 copy";
        QTest::addRow("one copy not removed") << notRemovedNotice(1)
                                              << "1 copy could not be moved to the Trash. It shows why.";
        QTest::addRow("copies not removed") << notRemovedNotice(2)
                                            << "2 copies could not be moved to the Trash. Each shows why.";
        QTest::addRow("delete button") << deleteButtonTitle(20'000'000) << "Delete 20 MB";
        QTest::addRow("min size") << minSizeText(1.9) << "Min size 1 MB";
        QTest::addRow("summary for one group") << toolSummary(1) << "1 group";
        QTest::addRow("name of a path") << fileName("/a/b/c.mov") << "c.mov";
    }
    void texts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // --- folders ------------------------------------------------------------------------------

    void foldersAreAddedAndRemoved()
    {
        FinderRig rig;
        DuplicateFinderModel& m = *rig.model;
        const QStringList defaults = m.scanDirs();
        QStringList answer;
        FolderPicker::setChooser([&](const FolderPicker::Answer& a) { a(answer); });

        // Before the first scan, adding a folder scans.
        const QString pictures = rig.fx.makeDir("Pictures");
        answer = {pictures, rig.fx.path("Documents")};
        QSignalSpy done(&m, &DuplicateFinderModel::scanFinished);
        m.addFolder();
        QCOMPARE(m.scanDirs(), defaults + QStringList{pictures});
        QVERIFY(m.isScanning());
        QVERIFY(done.wait());
        QCOMPARE(rig.hooks->scans.load(), 1);

        // After a scan, adding only adds; one already listed adds nothing; a
        // cancelled dialog adds nothing.
        const QString music = rig.fx.makeDir("Music");
        answer = {music};
        m.addFolder();
        answer = {music};
        m.addFolder();
        answer = {};
        m.addFolder();
        QCOMPARE(m.scanDirs(), defaults + QStringList({pictures, music}));
        QVERIFY(!m.isScanning());
        QCOMPARE(rig.hooks->scans.load(), 1);

        // Removing keeps the groups; the last folder stays.
        m.applyScanResult({groupOf({copyAt("/x/a", 10, day(2023, 1, 1)), copyAt("/x/b", 10, day(2022, 1, 1))})});
        for (const QString& folder : m.scanDirs().mid(1))
            m.removeFolder(folder);
        QCOMPARE(m.scanDirs(), QStringList{defaults.first()});
        m.removeFolder(0);
        QCOMPARE(m.scanDirs(), QStringList{defaults.first()});
        QCOMPARE(m.groups().size(), 1);
        QCOMPARE(m.folderChips().size(), 1);
        QVERIFY(m.folderChips().first().toMap().value("help").toString().endsWith(" — the last folder cannot be removed"));
    }

    // A change of folders after a scan: the result shown is stale; the pane
    // says so and offers the scan, never "No duplicates" for folders it did
    // not search.
    void aChangeOfFoldersMakesTheResultStale()
    {
        FinderRig rig;
        DuplicateFinderModel& m = *rig.model;
        m.setMinSizeMB(0);
        QSignalSpy done(&m, &DuplicateFinderModel::scanFinished);
        m.requestScan();
        QVERIFY(done.wait());
        QCOMPARE(m.content(), DuplicateFinderModel::NothingFound);
        QCOMPARE(m.placeholderTitle(), QStringLiteral("No duplicates"));
        QVERIFY(!m.isStale());

        const QStringList searched = m.scanDirs();
        const QString pictures = rig.fx.makeDir("Pictures");
        m.addFolders({pictures});
        QVERIFY(!m.isScanning());
        QVERIFY(m.isStale());
        QCOMPARE(m.placeholderTitle(), QStringLiteral("Folders changed"));
        QCOMPARE(m.placeholderDetail(), "The last scan searched " + DuplicateFinderTexts::folderSummary(searched)
                                            + ". Scan to search " + DuplicateFinderTexts::folderSummary(m.scanDirs())
                                            + ".");
        QCOMPARE(m.placeholderAction(), QStringLiteral("Scan"));
        QCOMPARE(m.headerSubtitle(), "Folders changed since this scan · Rescan to search "
                                         + DuplicateFinderTexts::folderSummary(m.scanDirs()));

        // The placeholder's button scans; the new result is current.
        m.runPlaceholderAction();
        QVERIFY(m.isScanning());
        QVERIFY(done.wait());
        QCOMPARE(rig.hooks->scans.load(), 2);
        QVERIFY(!m.isStale());
        QCOMPARE(m.placeholderTitle(), QStringLiteral("No duplicates"));

        // Groups found stay listed when a folder is removed, under a stale header.
        rig.writeThreeGroups();
        m.requestScan();
        QVERIFY(done.wait());
        QCOMPARE(m.groups().size(), 3);
        m.removeFolder(pictures);
        QVERIFY(m.isStale());
        QCOMPARE(m.groups().size(), 3);
        QCOMPARE(m.headerSubtitle(), "Folders changed since this scan · Rescan to search "
                                         + DuplicateFinderTexts::folderSummary(m.scanDirs()));
        // Back to the folders searched: the result is current again.
        m.addFolders({pictures});
        QVERIFY(!m.isStale());
    }

    // Our own dialog: folders only, several at once, its title, the sentence
    // in its body, the button title, and the colours it is given.
    void theFolderDialog()
    {
        FixtureHome fx;
        QPalette look;
        look.setColor(QPalette::Window, QColor(28, 28, 30));
        std::unique_ptr<QFileDialog> dialog(FolderPicker::makeDialog(look));
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
        QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Scan This Folder"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Choose a Folder"));
        auto* message = dialog->findChild<QLabel*>("message");
        QVERIFY(message);
        QCOMPARE(message->text(), QStringLiteral("Morvane reads only the folders listed here."));
        QCOMPARE(dialog->palette().color(QPalette::Window), QColor(28, 28, 30));
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(fx.home()).canonicalPath());
        auto* list = dialog->findChild<QAbstractItemView*>("listView");
        QVERIFY(list);
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    }

    // "Add folder…" shows one dialog, kept over the window it was asked
    // from, which it blocks while open (a click there neither raises that
    // window over it nor reaches "Add folder…"); asked again meanwhile, the
    // open dialog comes forward and no second one opens. Without a desktop
    // portal (no session bus here).
    void theFolderDialogStaysOverItsWindowAndIsOne()
    {
        MorvaneTest::tolerateWarnings(QRegularExpression(QStringLiteral("does not support (propagateSizeHints|raise)")));
        FixtureHome fx;
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        const auto restoreBus = qScopeGuard([bus] { qputenv("DBUS_SESSION_BUS_ADDRESS", bus); });
        qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName("unix:path=" + fx.path("no-bus")));
        if (QDBusConnection::sessionBus().isConnected())
            QSKIP("a session bus answers here: the desktop's chooser would be asked");
        QQuickWindow main;
        main.resize(400, 300);
        main.show();
        main.requestActivate();
        QTRY_VERIFY(main.isActive());
        QObject asker;
        QList<QStringList> answers;
        const auto answer = [&](const QStringList& folders) { answers.append(folders); };
        FolderPicker::choose(&asker, answer);
        QPointer<QFileDialog> dialog = FolderPicker::openDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(dialog->windowHandle());
        QCOMPARE(dialog->windowHandle()->transientParent(), &main);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(QGuiApplication::modalWindow(), dialog->windowHandle());

        FolderPicker::choose(&asker, answer);
        QCOMPARE(FolderPicker::openDialog(), dialog.data());
        int shown = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            shown += qobject_cast<QFileDialog*>(widget) && widget->isVisible() ? 1 : 0;
        QCOMPARE(shown, 1);

        dialog->reject();
        QTRY_VERIFY(!dialog);
        QCOMPARE(answers, (QList<QStringList>{{}})); // the open one answered, once
        QVERIFY(!FolderPicker::openDialog());
        // Closed, it can be asked for again.
        FolderPicker::choose(&asker, answer);
        QVERIFY(FolderPicker::openDialog());
        FolderPicker::openDialog()->reject();
        QTRY_VERIFY(!FolderPicker::openDialog());
        QCOMPARE(answers.size(), 2);
    }

    // Our dialog takes only what the user picked: a Return at once (the
    // home folder shown, nothing selected) adds nothing and leaves it open;
    // a folder selected, or gone into, is what it answers.
    void theFolderDialogTakesOnlyWhatIsPicked_data()
    {
        QTest::addColumn<QString>("pick"); // "select <folder>", "enter <folder>" or nothing
        QTest::addColumn<QString>("answer");
        QTest::addRow("a Return at once") << "" << "";
        QTest::addRow("a folder selected") << "select Documents" << "Documents";
        QTest::addRow("a folder gone into") << "enter Music" << "Music";
    }
    void theFolderDialogTakesOnlyWhatIsPicked()
    {
        QFETCH(QString, pick);
        QFETCH(QString, answer);
        MorvaneTest::tolerateWarnings(QRegularExpression(QStringLiteral("does not support propagateSizeHints")));
        FixtureHome fx;
        fx.writeFile("Documents/a.txt", 10);
        fx.writeFile("Music/b.flac", 10);
        std::unique_ptr<QFileDialog> dialog(FolderPicker::makeDialog());
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->activateWindow();
        QTRY_VERIFY(dialog->isActiveWindow() && QApplication::focusWidget());
        if (pick.startsWith("select ")) {
            // Picked in the list once it is read, then the dialog's button
            // ("Scan This Folder").
            auto* view = dialog->findChild<QAbstractItemView*>("listView");
            const auto row = [&] {
                const QModelIndexList found = view->model()->match(view->model()->index(0, 0, view->rootIndex()),
                                                                   Qt::DisplayRole, pick.mid(7), 1, Qt::MatchExactly);
                return found.value(0);
            };
            QTRY_VERIFY(view && row().isValid());
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row()).center());
            QTRY_VERIFY(view->selectionModel()->hasSelection());
            QPushButton* accept = nullptr;
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("Scan This Folder"))
                    accept = button;
            }
            QVERIFY(accept && accept->isEnabled());
            QTest::mouseClick(accept, Qt::LeftButton);
        } else {
            if (pick.startsWith("enter "))
                dialog->setDirectory(fx.path(pick.mid(6)));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        if (answer.isEmpty()) {
            QTest::qWait(50);
            QVERIFY(dialog->isVisible());
            QCOMPARE(finished.count(), 0);
            return;
        }
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        QStringList chosen;
        for (const QString& path : dialog->selectedFiles())
            chosen << QDir(path).canonicalPath();
        QCOMPARE(chosen, QStringList{QDir(fx.path(answer)).canonicalPath()});
    }

    // The desktop's own chooser through the portal, here a stand-in on a
    // private session bus: asked for several folders from the home folder,
    // under our title and button title; its answer is the folders chosen, an
    // empty one when cancelled. Without a portal nothing is asked; a portal
    // that turns the request down leaves it to our dialog.
    void theDesktopsChooserThroughThePortal()
    {
        const QString dbus = QStandardPaths::findExecutable("dbus-daemon");
        if (dbus.isEmpty())
            QSKIP("dbus-daemon is not installed");
        QTemporaryDir busDir; // the bus's socket, not left in /tmp
        QProcess daemon;
        daemon.start(dbus, {"--session", "--nofork", "--nopidfile", "--print-address=1",
                            "--address=unix:dir=" + busDir.path()});
        QVERIFY(daemon.waitForStarted());
        const auto stop = qScopeGuard([&] {
            QDBusConnection::disconnectFromBus("picker-client");
            QDBusConnection::disconnectFromBus("picker-portal");
            daemon.kill();
            daemon.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(daemon.canReadLine(), 10000);
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        const QDBusConnection client = QDBusConnection::connectToBus(address, "picker-client");
        QVERIFY(client.isConnected());
        std::optional<QStringList> answer;
        bool turnedDown = false;
        const FolderPicker::Answer answered = [&](const QStringList& folders) { answer = folders; };
        const auto down = [&] { turnedDown = true; };
        QVERIFY(!FolderPicker::askPortal(client, answered, down));

        QDBusConnection side = QDBusConnection::connectToBus(address, "picker-portal");
        FakePortal portal(side);
        QVERIFY(side.registerObject("/org/freedesktop/portal/desktop", &portal, QDBusConnection::ExportAllSlots));
        QVERIFY(side.registerService("org.freedesktop.portal.Desktop"));
        FixtureHome fx;
        const QString music = fx.makeDir("Music");
        const QString pictures = fx.makeDir("Pictures");
        portal.uris = {QUrl::fromLocalFile(music).toString(), QUrl::fromLocalFile(pictures + "/").toString()};
        QVERIFY(FolderPicker::askPortal(client, answered, down));
        QTRY_VERIFY(answer);
        QCOMPARE(*answer, (QStringList{music, pictures}));
        QCOMPARE(portal.title, QStringLiteral("Choose a Folder"));
        QCOMPARE(portal.options.value("directory").toBool(), true);
        QCOMPARE(portal.options.value("multiple").toBool(), true);
        QCOMPARE(portal.options.value("accept_label").toString(), QStringLiteral("Scan This Folder"));
        QCOMPARE(portal.options.value("current_folder").toByteArray(), QFile::encodeName(fx.home()) + '\0');

        portal.code = 1; // cancelled
        answer.reset();
        QVERIFY(FolderPicker::askPortal(client, answered, down));
        QTRY_VERIFY(answer);
        QVERIFY(answer->isEmpty());
        QVERIFY(!turnedDown);

        side.unregisterObject("/org/freedesktop/portal/desktop"); // no chooser behind the portal
        answer.reset();
        QVERIFY(FolderPicker::askPortal(client, answered, down));
        QTRY_VERIFY(turnedDown);
        QVERIFY(!answer);
    }

    // --- scan -------------------------------------------------------------------------------------

    void aScanShowsItsGroups()
    {
        FinderRig rig;
        rig.writeThreeGroups();
        DuplicateFinderModel& m = *rig.model;
        m.setMinSizeMB(0);
        QSignalSpy done(&m, &DuplicateFinderModel::scanFinished);
        m.requestScan();
        QCOMPARE(rig.activity.state(kTool), ToolActivity::State::running());
        QVERIFY(done.wait());
        QCOMPARE(m.groups().size(), 3);
        QVERIFY(m.rows()->isExpanded(0));
        QVERIFY(!m.rows()->isExpanded(1));
        QCOMPARE(rig.activity.state(kTool), ToolActivity::State::finished("3 groups"));
        QCOMPARE(m.reclaimableBytes(), qint64(2 * 3000 + 2000 + 1000));
        QCOMPARE(m.extraCopyCount(), qint64(4));
        const std::optional<ScanCoordinator::Total> total = rig.coordinator.total(kTool);
        QVERIFY(total);
        QCOMPARE(total->bytes, qint64(9000));
        QCOMPARE(total->items, qint64(4));
        QCOMPARE(m.headerTitle(), QStringLiteral("Duplicates · 9 KB reclaimable"));
        QCOMPARE(m.headerSubtitle(), QStringLiteral("3 groups · 4 extra copies · one copy of each is always kept"));
        QCOMPARE(m.selectionSummary(), QStringLiteral("9 KB selected · 4 copies"));
        QVERIFY(m.showsFooter());
    }

    // Stop: the tool is idle at once and stays so; the stopped engine's late
    // reports and result change nothing.
    void stopWhileScanning()
    {
        FinderRig rig;
        rig.writeThreeGroups();
        rig.hooks->hold = true;
        DuplicateFinderModel& m = *rig.model;
        m.setMinSizeMB(0);
        m.requestScan();
        QTRY_VERIFY(rig.hooks->gate->isWaiting());
        QTRY_COMPARE(m.currentPath(), QStringLiteral("Collecting files..."));
        m.requestScan(); // the header's Stop
        QVERIFY(!m.isScanning());
        QVERIFY(m.hasScanned());
        QCOMPARE(m.content(), DuplicateFinderModel::NothingFound);
        QCOMPARE(rig.activity.state(kTool), ToolActivity::State::idle());
        QSignalSpy changed(&m, &DuplicateFinderModel::changed);
        QSignalSpy finished(&m, &DuplicateFinderModel::scanFinished);
        QSignalSpy dropped(&m, &DuplicateFinderModel::staleResultDropped);
        rig.hooks->gate->open();
        // The late report was posted before the result, so it has arrived too.
        QVERIFY(dropped.wait());
        QVERIFY(m.groups().isEmpty());
        QCOMPARE(finished.size(), 0);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(rig.activity.state(kTool), ToolActivity::State::idle());
        QCOMPARE(m.headerSubtitle(), QStringLiteral("Scan stopped before it compared every file"));
        QVERIFY(!rig.coordinator.total(kTool));
    }

    // --- choices ----------------------------------------------------------------------------------

    void choicesFollowTheRules()
    {
        FinderRig rig;
        DuplicateFinderModel& m = *rig.model;
        const QList<DuplicateFile> three{copyAt("/h/Documents/a", 10'000'000, day(2023, 1, 1)),
                                         copyAt("/h/Documents/b", 10'000'000, day(2022, 1, 1)),
                                         copyAt("/h/Documents/c", 10'000'000, day(2021, 1, 1))};
        m.applyScanResult({groupOf(three)});
        using Selection = DuplicateFindings::Selection;
        QCOMPARE(m.keeperID(0), std::optional<QUuid>(three[0].id));
        QCOMPARE(m.groupReclaimableBytes(0), qint64(20'000'000));
        QCOMPARE(m.selectionState(0), Selection::all);

        // The check box: none; the title keeps the reclaimable bytes.
        m.toggleGroupSelection(0);
        QCOMPARE(m.selectionState(0), Selection::none);
        QVERIFY(m.filesToDelete().isEmpty());
        QVERIFY(!m.canDelete());
        QCOMPARE(m.selectionSummary(), QStringLiteral("Zero KB selected · 0 copies"));
        QCOMPARE(m.headerTitle(), QStringLiteral("Duplicates · 20 MB reclaimable"));
        m.toggleGroupSelection(0);
        QCOMPARE(m.selectionState(0), Selection::all);

        // One of two copies to delete left out: partial; toggling includes both again.
        m.rows()->deselect({three[1].id});
        QCOMPARE(m.selectionState(0), Selection::partial);
        m.toggleGroupSelection(0);
        QCOMPARE(m.selectionState(0), Selection::all);
        QCOMPARE(m.filesToDelete().size(), 2);

        // Keep another copy: the former keeper is to delete.
        const DuplicateFile* shown = m.rows()->copyAt(0, 2);
        QVERIFY(shown);
        QCOMPARE(shown->id, three[2].id); // the kept copy, then the others by path
        m.keepThisCopy(0, 2);
        QCOMPARE(m.keeperID(0), std::optional<QUuid>(three[2].id));
        QCOMPARE(m.rows()->copyAt(0, 0)->id, three[2].id);
        QCOMPARE(m.filesToDelete(), (QList<DuplicateFile>{three[0], three[1]}));
        m.keepThisCopy(0, 0); // the kept copy: nothing
        QCOMPARE(m.keeperID(0), std::optional<QUuid>(three[2].id));
        // Another rule drops the choice.
        m.selectKeepRule(int(DuplicateSelection::KeepRule::oldest));
        QCOMPARE(m.keeperID(0), std::optional<QUuid>(three[2].id));
        m.selectKeepRule(int(DuplicateSelection::KeepRule::newest));
        QCOMPARE(m.keeperID(0), std::optional<QUuid>(three[0].id));
        QCOMPARE(m.keepRuleTitle(), QStringLiteral("Newest copy"));
        // Choices never touch the recorded total.
        QCOMPARE(rig.coordinator.total(kTool)->bytes, qint64(20'000'000));
    }

    // --- removal ------------------------------------------------------------------------------------

    // Two of three copies go. The copy the guard refuses (directly in the
    // home folder) is locked from the scan on: never ticked nor counted, it
    // stays in its group (the same group, shown collapsed) with its reason.
    void aRemovalAppliesWhatMoved()
    {
        FinderRig rig;
        DuplicateFinderModel& m = *rig.model;
        const QByteArray bytes = content(4000, 'r');
        const QString keep = rig.fx.writeText("Documents/keep.bin", bytes);
        const QString copy = rig.fx.writeText("Documents/sub/copy.bin", bytes);
        const QString top = rig.fx.writeText("top.bin", bytes);
        FixtureHome::setModified(keep, day(2024, 1, 1));
        FixtureHome::setModified(copy, day(2022, 1, 1));
        FixtureHome::setModified(top, day(2021, 1, 1));
        const QByteArray other = content(3000, 'o');
        const QString otherKeep = rig.fx.writeText("Documents/o1.bin", other);
        const QString otherCopy = rig.fx.writeText("Documents/o2.bin", other);
        FixtureHome::setModified(otherKeep, day(2024, 1, 1));
        FixtureHome::setModified(otherCopy, day(2020, 1, 1));
        m.setMinSizeMB(0);
        QSignalSpy scanned(&m, &DuplicateFinderModel::scanFinished);
        m.addFolders({rig.fx.home()}); // the first folder added scans
        QVERIFY(m.isScanning());
        QVERIFY(scanned.wait());
        QCOMPARE(m.groups().size(), 2);
        const QUuid refusedGroup = m.groups().at(0).id; // the 4,000-byte copies
        const DuplicateFile stayed = fileAt(m, top);
        const std::optional<QString> guardReason =
            DeletionGuard::refusalReason(top, DeletionGuard::Scope::makePicked(), rig.fx.home());
        QVERIFY(guardReason);
        QVERIFY(m.findings().isLocked(stayed.id));
        QCOMPARE(m.findings().reasonOf(stayed.id), *guardReason);
        QCOMPARE(urlsOf(m.filesToDelete()), (QStringList{copy, otherCopy}));
        QCOMPARE(m.reclaimableBytes(), qint64(4000 + 3000));
        QCOMPARE(m.footerExplanation(), DuplicateFinderTexts::lockedNotice(1));
        m.rows()->setExpanded(1, true);
        QSignalSpy diskChanged(&rig.events, &DiskEvents::diskChanged);
        QSignalSpy removed(&m, &DuplicateFinderModel::deletionFinished);
        m.deleteSelected();
        QVERIFY(m.isDeleting());
        QVERIFY(removed.wait());
        QVERIFY(!m.isDeleting());
        QCOMPARE(diskChanged.size(), 1);
        QVERIFY(FileFacts::exists(keep));
        QVERIFY(!FileFacts::exists(copy));
        QVERIFY(FileFacts::exists(top));
        QVERIFY(FileFacts::exists(otherKeep));
        QVERIFY(!FileFacts::exists(otherCopy));
        QCOMPARE(m.groups().size(), 1);
        const DuplicateGroup& left = m.groups().first();
        QCOMPARE(left.id, refusedGroup);
        QCOMPARE(left.files.size(), 2);
        QVERIFY(!m.rows()->isExpanded(0));
        QCOMPARE(m.keeperID(0), std::optional<QUuid>(fileAt(m, keep).id));
        QCOMPARE(m.findings().reasonOf(stayed.id), *guardReason);
        QVERIFY(!m.canDelete());
        // Nothing was refused at Delete: the line says what stays and why.
        QCOMPARE(m.footerExplanation(), DuplicateFinderTexts::lockedNotice(1));
        QCOMPARE(rig.coordinator.total(kTool)->bytes, qint64(0));
        QCOMPARE(rig.coordinator.total(kTool)->items, qint64(0));
        // The tool's activity is left as the scan left it.
        QCOMPARE(rig.activity.state(kTool).kind, ToolActivity::State::Kind::finished);
    }

    // --- what the removal would refuse --------------------------------------------------------

    // The user's three copies of a report (Documents 2023, Documents/old
    // 2022, Downloads 2021) and a fourth the removal would refuse. The
    // fourth is locked with its reason, whatever its date: the newest of
    // the user's own is kept, the other two are ticked and counted, and the
    // fourth is in no figure and cannot be kept instead. Delete moves the
    // two and leaves the user a copy of their own. Acted as an ordinary user.
    void copiesTheRemovalWouldRefuseAreLocked_data()
    {
        QTest::addColumn<QString>("place");  // folder of the fourth copy ("": the home folder)
        QTest::addColumn<QString>("owner");  // of the fourth copy and its folder: "other", "user" or "read-only"
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("reason"); // "guard": the guard's, or the one for outside the home
        QTest::addRow("a newer copy of another account outside the home") << "/srv/shared" << "other" << 2025 << "guard";
        QTest::addRow("an older copy of another account outside the home") << "/srv/shared" << "other" << 2019 << "guard";
        QTest::addRow("a newer copy of another account in the home")
            << "Documents/from-root" << "other" << 2025 << RemovalCheck::otherAccountReason();
        QTest::addRow("an older copy of another account in the home")
            << "Documents/from-root" << "other" << 2019 << RemovalCheck::otherAccountReason();
        QTest::addRow("a newer copy in a read-only folder")
            << "Documents/frozen" << "read-only" << 2025 << RemovalCheck::readOnlyFolderReason();
        QTest::addRow("a newer copy the guard refuses") << "" << "user" << 2025 << "guard";
    }
    void copiesTheRemovalWouldRefuseAreLocked()
    {
        QFETCH(QString, place);
        QFETCH(QString, owner);
        QFETCH(int, year);
        QFETCH(QString, reason);
        if (!ActingUser::available())
            QSKIP("handing files to another account needs root");
        FinderRig rig;
        const ActingUser user;
        DuplicateFinderModel& m = *rig.model;
        const qint64 size = 300'000;
        const QStringList mine = writeReports(rig.fx, size);
        QCOMPARE(mine.size(), 3);
        const QString fourth = writeReport(rig.fx, place, year, size);
        if (owner != "other") {
            QVERIFY(ActingUser::own(fourth));
            if (!place.isEmpty())
                QVERIFY(ActingUser::own(rig.fx.path(place)));
        }
        if (owner == "read-only")
            QVERIFY(::chmod(QFile::encodeName(rig.fx.path(place)).constData(), 0555) == 0);
        const auto restoreMode = qScopeGuard([&] {
            if (owner == "read-only")
                ::chmod(QFile::encodeName(rig.fx.path(place)).constData(), 0755);
        });
        if (reason == "guard")
            reason = DeletionGuard::refusalReason(fourth, DeletionGuard::Scope::makePicked(), rig.fx.home())
                         .value_or(RemovalCheck::outsideHomeReason());

        QVERIFY(scanHomeAnd(m, rig.fx.path("/srv")));
        QCOMPARE(m.groups().size(), 1);
        QCOMPARE(m.groups().first().files.size(), 4);
        const DuplicateFile locked = fileAt(m, fourth);
        QVERIFY(m.findings().isLocked(locked.id));
        QCOMPARE(m.findings().reasonOf(locked.id), reason);
        QCOMPARE(m.keeperID(0), std::optional<QUuid>(fileAt(m, mine[0]).id));
        QCOMPARE(urlsOf(m.filesToDelete()), (QStringList{mine[1], mine[2]}));
        QCOMPARE(m.reclaimableBytes(), 2 * size);
        QCOMPARE(m.extraCopyCount(), qint64(2));
        QCOMPARE(m.headerTitle(), DuplicateFinderTexts::headerTitle(true, 2 * size));
        QCOMPARE(m.headerSubtitle(), QStringLiteral("1 group · 2 extra copies · one copy of each is always kept"));
        QCOMPARE(m.deleteButtonTitle(), DuplicateFinderTexts::deleteButtonTitle(2 * size));
        QCOMPARE(m.selectionSummary(), DuplicateFinderTexts::selectionSummary(2 * size, 2));
        QCOMPARE(m.footerExplanation(), DuplicateFinderTexts::lockedNotice(1));
        QCOMPARE(rig.coordinator.total(kTool)->bytes, 2 * size);
        QCOMPARE(rig.coordinator.total(kTool)->items, qint64(2));
        // The locked copy cannot be kept instead, nor ticked by its group's box.
        m.keepThisCopy(0, detailOf(m, 0, fourth));
        QCOMPARE(m.keeperID(0), std::optional<QUuid>(fileAt(m, mine[0]).id));
        m.toggleGroupSelection(0);
        m.toggleGroupSelection(0);
        QCOMPARE(urlsOf(m.filesToDelete()), (QStringList{mine[1], mine[2]}));
        const QModelIndex lockedRow = m.rows()->index(m.rows()->rowOfDetail(0, detailOf(m, 0, fourth)));
        QVERIFY(!m.rows()->data(lockedRow, DuplicateRows::DeletesRole).toBool());
        QVERIFY(m.rows()->data(lockedRow, DuplicateRows::LockedRole).toBool());
        QCOMPARE(m.rows()->data(lockedRow, DuplicateRows::ReasonRole).toString(), reason);

        QSignalSpy removed(&m, &DuplicateFinderModel::deletionFinished);
        m.deleteSelected();
        QVERIFY(removed.wait());
        QVERIFY(!FileFacts::exists(mine[1]));
        QVERIFY(!FileFacts::exists(mine[2]));
        QVERIFY(FileFacts::exists(fourth));
        // The user keeps a copy of their own.
        struct stat kept {};
        QVERIFY(::lstat(QFile::encodeName(mine[0]).constData(), &kept) == 0);
        QCOMPARE(kept.st_uid, ActingUser::uid);
        QCOMPARE(m.groups().size(), 1);
        QCOMPARE(m.groups().first().files.size(), 2);
        QVERIFY(!m.canDelete());
        QCOMPARE(m.reclaimableBytes(), qint64(0));
        QCOMPARE(m.headerSubtitle(), QStringLiteral("1 group · 0 extra copies · one copy of each is always kept"));
        QCOMPARE(m.footerExplanation(), DuplicateFinderTexts::lockedNotice(1));
        QCOMPARE(rig.coordinator.total(kTool)->bytes, qint64(0));
        QCOMPARE(rig.coordinator.total(kTool)->items, qint64(0));
    }

    // A group none of whose copies the user can remove is shown, titled by
    // its first copy, with nothing kept, ticked or counted.
    void aGroupWithNoRemovableCopy()
    {
        if (!ActingUser::available())
            QSKIP("handing files to another account needs root");
        FinderRig rig;
        const ActingUser user;
        DuplicateFinderModel& m = *rig.model;
        QVERIFY(ActingUser::own(rig.fx.makeDir("Documents")));
        const QString inHome = writeReport(rig.fx, "Documents/from-root", 2024, 5000);
        const QString outside = writeReport(rig.fx, "/srv/shared", 2023, 5000);
        QVERIFY(scanHomeAnd(m, rig.fx.path("/srv")));
        QCOMPARE(m.groups().size(), 1);
        QVERIFY(m.findings().isLocked(fileAt(m, inHome).id));
        QVERIFY(m.findings().isLocked(fileAt(m, outside).id));
        QVERIFY(!m.keeperID(0));
        QCOMPARE(m.selectionState(0), DuplicateFindings::Selection::none);
        const QModelIndex groupRow = m.rows()->index(0);
        QCOMPARE(m.rows()->data(groupRow, DuplicateRows::TitleRole).toString(), QStringLiteral("report-2023.pdf"));
        QVERIFY(!m.rows()->data(groupRow, DuplicateRows::SelectableRole).toBool());
        QCOMPARE(m.rows()->data(groupRow, DuplicateRows::ReclaimableRole).toLongLong(), qint64(0));
        m.toggleGroupSelection(0);
        QVERIFY(m.filesToDelete().isEmpty());
        QVERIFY(!m.canDelete());
        QCOMPARE(m.headerSubtitle(), QStringLiteral("1 group · 0 extra copies · one copy of each is always kept"));
        QCOMPARE(m.footerExplanation(), DuplicateFinderTexts::lockedNotice(2));
        QCOMPARE(rig.coordinator.total(kTool)->bytes, qint64(0));
    }

    // A copy that could be removed when it was found and no longer can when
    // Delete comes is refused then: it stays, locked with the reason, and the
    // header and the sidebar's total count what can still go (a second
    // group the user left out, still reclaimable).
    void aRefusalAtDeleteLeavesTheFiguresTrue_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        QTest::addRow("the copy became another account's") << "owner" << RemovalCheck::otherAccountReason();
        QTest::addRow("its folder became read-only") << "read-only" << RemovalCheck::readOnlyFolderReason();
    }
    void aRefusalAtDeleteLeavesTheFiguresTrue()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        if (!ActingUser::available())
            QSKIP("handing files to another account needs root");
        FinderRig rig;
        const ActingUser user;
        DuplicateFinderModel& m = *rig.model;
        const qint64 size = 200'000;
        const QStringList reports = writeReports(rig.fx, size);
        QCOMPARE(reports.size(), 3);
        const QByteArray photo = content(50'000, 'p');
        for (const char* name : {"Documents/photo.jpg", "Downloads/photo.jpg"}) {
            const QString path = rig.fx.writeText(name, photo);
            QVERIFY(ActingUser::own(path));
        }
        QVERIFY(scanHomeAnd(m, {}));
        m.toggleGroupSelection(groupIndexOf(m, rig.fx.path("Documents/photo.jpg"))); // the photos left out
        QCOMPARE(m.groups().size(), 2);
        QCOMPARE(m.findings().lockedCount(), qint64(0));
        const QString refused = reports[1];
        const QString folder = refused.section(u'/', 0, -2);
        if (change == "owner")
            QVERIFY(ActingUser::giveAway(refused));
        else
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        const auto restoreMode = qScopeGuard([&] { ::chmod(QFile::encodeName(folder).constData(), 0755); });

        QSignalSpy removed(&m, &DuplicateFinderModel::deletionFinished);
        m.deleteSelected();
        QVERIFY(removed.wait());
        QVERIFY(!FileFacts::exists(reports[2]));
        QVERIFY(FileFacts::exists(refused));
        QCOMPARE(m.footerExplanation(), DuplicateFinderTexts::notRemovedNotice(1));
        const DuplicateFile stayed = fileAt(m, refused);
        QVERIFY(m.findings().isLocked(stayed.id));
        QCOMPARE(m.findings().reasonOf(stayed.id), reason);
        QVERIFY(!m.canDelete());
        // What is still there: the photos' extra copy, left out but reclaimable.
        QCOMPARE(m.reclaimableBytes(), qint64(50'000));
        QCOMPARE(m.headerTitle(), DuplicateFinderTexts::headerTitle(true, 50'000));
        QCOMPARE(m.headerSubtitle(), QStringLiteral("2 groups · 1 extra copy · one copy of each is always kept"));
        QCOMPARE(rig.coordinator.total(kTool)->bytes, qint64(50'000));
        QCOMPARE(rig.coordinator.total(kTool)->items, qint64(1));
        // Ticking the photos again offers them alone.
        m.toggleGroupSelection(groupIndexOf(m, rig.fx.path("Documents/photo.jpg")));
        QCOMPARE(m.deleteButtonTitle(), DuplicateFinderTexts::deleteButtonTitle(50'000));
    }

    // A removal keeps the user's choices in what is left: a group left out
    // stays out (no Delete offers its copies), a copy left out stays out, a
    // copy chosen to keep stays kept, and the groups keep their ids.
    void aRemovalKeepsTheChoices()
    {
        FinderRig rig;
        DuplicateFinderModel& m = *rig.model;
        QVERIFY(rig.scanThreeGroups());
        QCOMPARE(m.groups().size(), 3);
        const QUuid bigId = m.groups().at(0).id;
        const QUuid midId = m.groups().at(1).id;
        const auto copyNamed = [&m](int group, const QString& name) {
            for (const DuplicateFile& file : m.groups().at(group).files) {
                if (file.url.endsWith(u'/' + name))
                    return file;
            }
            return DuplicateFile{};
        };
        // The three copies of 3,000 bytes keep the oldest; one of the two others is left out.
        const DuplicateFile oldestBig = copyNamed(0, "big-2.bin");
        const DuplicateFile leftOut = copyNamed(0, "big-1.bin");
        for (int detail = 0; detail < 3; ++detail) {
            if (m.rows()->copyAt(0, detail)->id == oldestBig.id)
                m.keepThisCopy(0, detail);
        }
        m.rows()->deselect({leftOut.id});
        m.toggleGroupSelection(1); // the 2,000-byte pair left out
        m.keepThisCopy(2, 1);      // the 1,000-byte pair keeps its older copy
        QCOMPARE(m.filesToDelete(), (QList<DuplicateFile>{copyNamed(0, "big-0.bin"), copyNamed(2, "small-0.bin")}));

        QSignalSpy removed(&m, &DuplicateFinderModel::deletionFinished);
        m.deleteSelected();
        QVERIFY(removed.wait());
        QVERIFY(!FileFacts::exists(rig.fx.path("Documents/0/big-0.bin")));
        QVERIFY(!FileFacts::exists(rig.fx.path("Documents/0/small-0.bin")));
        QCOMPARE(m.groups().size(), 2);
        QCOMPARE(m.groups().at(0).id, bigId);
        QCOMPARE(m.groups().at(1).id, midId);
        QCOMPARE(m.keeperID(0), std::optional<QUuid>(oldestBig.id));
        QVERIFY(m.findings().isDeselected(leftOut.id));
        QCOMPARE(m.selectionState(0), DuplicateFindings::Selection::none);
        QCOMPARE(m.selectionState(1), DuplicateFindings::Selection::none);
        QVERIFY(m.filesToDelete().isEmpty());
        QVERIFY(!m.canDelete());

        // A second Delete removes nothing the user left out.
        m.deleteSelected();
        QVERIFY(removed.wait());
        for (const char* left : {"Documents/1/big-1.bin", "Documents/2/big-2.bin", "Documents/0/mid-0.bin",
                                 "Documents/1/mid-1.bin", "Documents/1/small-1.bin"})
            QVERIFY2(FileFacts::exists(rig.fx.path(left)), left);
        QCOMPARE(m.groups().size(), 2);
        // The sidebar's figure follows the removal: the two pairs left.
        QCOMPARE(rig.coordinator.total(kTool)->bytes, qint64(3000 + 2000));
        QCOMPARE(rig.coordinator.total(kTool)->items, qint64(2));
    }

    // Copies leaving a group of four (a newest … d oldest; c chosen to keep,
    // b left out): the group keeps its id, the copies left their choices; a
    // chosen copy that left gives the choice back to the keep rule.
    void copiesLeavingKeepTheOthersChoices_data()
    {
        QTest::addColumn<QString>("leaving");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QStringList>("toDelete");
        QTest::addRow("a copy to delete") << "a" << "c" << QStringList{"d"};
        QTest::addRow("the copy left out") << "b" << "c" << QStringList{"a", "d"};
        QTest::addRow("the copy chosen to keep") << "c" << "a" << QStringList{"d"};
    }
    void copiesLeavingKeepTheOthersChoices()
    {
        QFETCH(QString, leaving);
        QFETCH(QString, kept);
        QFETCH(QStringList, toDelete);
        FinderRig rig;
        DuplicateFinderModel& m = *rig.model;
        QList<DuplicateFile> four;
        for (int i = 0; i < 4; ++i)
            four.append(copyAt(QStringLiteral("/h/Documents/") + QChar(u'a' + i), 1000, day(2024 - i, 1, 1)));
        const DuplicateGroup group = groupOf(four);
        m.applyScanResult({group});
        m.keepThisCopy(0, 2); // shown: a (kept), b, c, d
        m.rows()->deselect({four[1].id});
        const auto named = [&four](const QString& name) { return four[name.at(0).unicode() - u'a']; };
        QVERIFY(m.rows()->removeCopies({named(leaving).id}));
        QCOMPARE(m.groups().size(), 1);
        QCOMPARE(m.groups().first().id, group.id);
        QCOMPARE(m.keeperID(0), std::optional<QUuid>(named(kept).id));
        QStringList deleted;
        for (const DuplicateFile& file : m.filesToDelete())
            deleted << file.url.section(u'/', -1);
        QCOMPARE(deleted, toDelete);
        QCOMPARE(m.findings().isDeselected(four[1].id), leaving != QLatin1String("b"));
    }

    // Stop while removing: what moved before Stop leaves its group.
    void stopWhileRemoving()
    {
        FinderRig rig;
        DuplicateFinderModel& m = *rig.model;
        QList<QString> copies;
        for (int i = 0; i < 8; ++i) {
            const QByteArray bytes = content(1000 + i, 'a');
            FixtureHome::setModified(rig.fx.writeText(QStringLiteral("Documents/k%1.bin").arg(i), bytes), day(2024, 1, 1));
            copies.append(rig.fx.writeText(QStringLiteral("Documents/c%1.bin").arg(i), bytes));
            FixtureHome::setModified(copies.last(), day(2020, 1, 1));
        }
        m.setMinSizeMB(0);
        QSignalSpy scanned(&m, &DuplicateFinderModel::scanFinished);
        m.requestScan();
        QVERIFY(scanned.wait());
        QCOMPARE(m.groups().size(), 8);
        const auto gate = rig.removalGate;
        rig.removalHook = [gate](qsizetype index) {
            if (index > 0)
                gate->pass();
        };
        QSignalSpy removed(&m, &DuplicateFinderModel::deletionFinished);
        m.deleteSelected();
        QTRY_VERIFY(m.deleteProgress() && m.deleteProgress()->completed >= 1);
        m.stopDeletion();
        gate->open();
        QVERIFY(removed.wait());
        QVERIFY(!m.isDeleting());
        QVERIFY(!m.deleteProgress());
        QVERIFY(m.groups().size() < 8);
        // No copy whose file is gone stays on offer.
        QTRY_VERIFY([&] {
            for (const DuplicateGroup& g : m.groups()) {
                for (const DuplicateFile& f : g.files) {
                    if (!FileFacts::exists(f.url))
                        return false;
                }
            }
            return true;
        }());
        QVERIFY(rig.coordinator.total(kTool));
        // Every copy still on the disk is still listed with its kept copy.
        QTRY_COMPARE(m.groups().size(), std::count_if(copies.cbegin(), copies.cend(),
                                                      [](const QString& p) { return FileFacts::exists(p); }));
    }

    // A copy removed by another tool leaves the list after the disk event.
    void copiesGoneElsewhereLeaveTheList()
    {
        FinderRig rig;
        DuplicateFinderModel& m = *rig.model;
        QVERIFY(rig.scanThreeGroups());
        QCOMPARE(m.groups().size(), 3);
        QVERIFY(QFile::remove(rig.fx.path("Documents/1/small-1.bin")));
        QVERIFY(QFile::remove(rig.fx.path("Documents/2/big-2.bin")));
        rig.events.post();
        QTRY_COMPARE(m.groups().size(), 2);
        QCOMPARE(m.groups().at(0).files.size(), 2);
        QCOMPARE(m.groups().at(1).files.size(), 2);
        // The sidebar's figure follows: one extra copy of 3,000 and one of 2,000.
        QCOMPARE(rig.coordinator.total(kTool)->bytes, qint64(5000));
        QCOMPARE(rig.coordinator.total(kTool)->items, qint64(2));
    }

    // --- the automatic scan --------------------------------------------------------------------------

    void autoScanRunsOnlyWithTheSettingAndAccess_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("access");
        QTest::addColumn<bool>("scans");
        QTest::addRow("setting off") << false << true << false;
        QTest::addRow("no access") << true << false << false;
        QTest::addRow("both") << true << true << true;
    }
    void autoScanRunsOnlyWithTheSettingAndAccess()
    {
        QFETCH(bool, setting);
        QFETCH(bool, access);
        QFETCH(bool, scans);
        // Only the macOS table has files that tell access is missing.
        FinderRig rig(setting, access ? Places::buildTable() : Places::Table::macOS);
        if (!access) {
            rig.fx.writeText("Library/Application Support/com.apple.TCC/TCC.db", "x");
            PermissionsManager::setProbeOpener([](const QString&) { return false; });
        }
        rig.model->setPollInterval(std::chrono::milliseconds(5));
        QCoro::waitFor(rig.model->autoScanIfNeeded());
        QCOMPARE(rig.hooks->scans.load(), scans ? 1 : 0);
        QVERIFY(!rig.coordinator.isBusy()); // the turn is given back (or never taken)
        QCOMPARE(rig.model->hasScanned(), scans);
        QCOMPARE(rig.coordinator.completedAutoScans().contains(kTool), setting && access);
        QCOMPARE(rig.permissions.isRequestingAccess(), false); // it never asks
    }

    // The turn goes back after the cap even while the scan goes on.
    void autoScanGivesTheTurnUpAfterTheCap()
    {
        FinderRig rig(true);
        rig.hooks->hold = true;
        rig.model->setPollInterval(std::chrono::milliseconds(5));
        rig.model->setAutoScanCap(std::chrono::milliseconds(50));
        QCoro::waitFor(rig.model->autoScanIfNeeded());
        QVERIFY(!rig.coordinator.isBusy());
        QVERIFY(rig.model->isScanning());
        rig.hooks->gate->open();
        QSignalSpy done(rig.model.get(), &DuplicateFinderModel::scanFinished);
        QVERIFY(done.wait());
    }

    // A scan the user starts while the pane waits for its turn: the turn is
    // given back at once when it comes; the pane does not scan again.
    void autoScanYieldsToTheUsersScan_data()
    {
        QTest::addColumn<bool>("completedFirst");
        QTest::addRow("the user's scan still runs") << false;
        QTest::addRow("the user's scan has completed") << true;
    }
    void autoScanYieldsToTheUsersScan()
    {
        QFETCH(bool, completedFirst);
        FinderRig rig(true);
        rig.hooks->hold = !completedFirst;
        QCoro::waitFor(rig.coordinator.beginAutoScan("smartScan")); // another tool holds the turn
        bool ended = false;
        QCoro::Task<> waiting = runAutoScan(rig.model.get(), &ended);
        QSignalSpy done(rig.model.get(), &DuplicateFinderModel::scanFinished);
        rig.model->requestScan();
        if (completedFirst)
            QVERIFY(done.wait());
        rig.coordinator.finishTurn();
        QTRY_VERIFY(ended);
        QVERIFY(!rig.coordinator.isBusy());
        QTRY_COMPARE(rig.hooks->scans.load(), 1);
        rig.hooks->gate->open();
    }

    // --- the pane --------------------------------------------------------------------------------------

    // Each state as the user sees it, saved as a picture.
    void paneStates()
    {
        FinderRig& rig = makeRig();
        rig.writeThreeGroups();
        DuplicateFinderModel& m = *rig.model;
        m.setMinSizeMB(0);
        QVERIFY(loadPane(m));
        QCOMPARE(text("title"), QStringLiteral("Duplicates"));
        QCOMPARE(item("folderChip0")->property("title").toString(), QStringLiteral("Documents"));
        QCOMPARE(item("folderChip2")->property("title").toString(), QStringLiteral("Desktop"));
        QCOMPARE(item("addFolderChip")->property("title").toString(), QStringLiteral("Add folder…"));
        QCOMPARE(text("keepMenu"), QStringLiteral("Newest copy"));
        QCOMPARE(text("minSize"), QStringLiteral("Min size 0 MB"));
        QCOMPARE(item("placeholderView")->property("title").toString(), QStringLiteral("Choose where to look"));
        QVERIFY(!item("duplicatesFooter") || !item("duplicatesFooter")->isVisible());
        m_qml->savePng("duplicates-not-scanned");

        rig.hooks->hold = true;
        click("headerAction");
        QTRY_VERIFY(rig.hooks->gate->isWaiting());
        QTRY_VERIFY(item("loadingPane"));
        QTRY_COMPARE(text("subtitle"), QStringLiteral("0 groups so far · Collecting files..."));
        QCOMPARE(item("headerAction")->property("title").toString(), QStringLiteral("Stop"));
        QCOMPARE(item("loadingPane")->property("title").toString(), QStringLiteral("Hashing files"));
        m_qml->savePng("duplicates-scanning");

        click("headerAction"); // Stop
        QTRY_VERIFY(item("placeholderView"));
        QCOMPARE(item("placeholderView")->property("title").toString(), QStringLiteral("Scan stopped"));
        QCOMPARE(item("placeholderView")->property("icon").toString(), QStringLiteral("doc.on.doc"));
        QCOMPARE(text("subtitle"), QStringLiteral("Scan stopped before it compared every file"));
        m_qml->savePng("duplicates-stopped");
        rig.hooks->gate->open();
        QTRY_COMPARE(rig.hooks->scans.load(), 1);
        rig.hooks->hold = false;

        QSignalSpy done(&m, &DuplicateFinderModel::scanFinished);
        click("headerAction");
        QVERIFY(done.wait());
        QTRY_COMPARE(rowsNamed("groupRow").size(), 3);
        QCOMPARE(rowsNamed("copyRow").size(), 3); // the first group is open
        const QList<QQuickItem*> copies = rowsNamed("copyRow");
        QCOMPARE(copies[0]->property("isKeeper").toBool(), true);
        QCOMPARE(copies[0]->property("tagHelp").toString(), QStringLiteral("This copy stays"));
        QVERIFY(copies[0]->property("dateText").toString().endsWith(" · kept"));
        QCOMPARE(copies[1]->property("tagHelp").toString(), QStringLiteral("Keep this copy instead"));
        // The kept copy's name in full colour, the copies to delete dimmed.
        QCOMPARE(nameColor(copies[0]).rgba(), Palette::textPrimary().rgba());
        QCOMPARE(nameColor(copies[1]).rgba(), Palette::textSecondary().rgba());
        QCOMPARE(nameColor(copies[2]).rgba(), Palette::textSecondary().rgba());
        QVERIFY(copies[1]->property("path").toString() < copies[2]->property("path").toString());
        QCOMPARE(text("title"), QStringLiteral("Duplicates · 9 KB reclaimable"));
        QCOMPARE(item("duplicatesFooter")->property("buttonTitle").toString(), QStringLiteral("Delete 9 KB"));
        m_qml->savePng("duplicates-groups");

        // Removing: held at the second copy.
        const auto gate = rig.removalGate;
        rig.removalHook = [gate](qsizetype index) {
            if (index > 0)
                gate->pass();
        };
        click(item("duplicatesFooter")->findChild<QQuickItem*>("removal"));
        QTRY_VERIFY(gate->isWaiting());
        QTRY_VERIFY(item("duplicatesFooter")->findChild<QQuickItem*>("stop")->isVisible());
        QCOMPARE(item("duplicatesFooter")->findChild<QQuickItem*>("removal")->property("title").toString(), QStringLiteral("Working…"));
        m_qml->savePng("duplicates-removing");
        QSignalSpy removed(&m, &DuplicateFinderModel::deletionFinished);
        gate->open();
        QVERIFY(removed.wait());
        QTRY_COMPARE(rowsNamed("copyRow").size(), 0); // every remaining group collapsed
    }

    // The pane shows a locked copy with LOCKED and its reason, dimmed; its
    // tag keeps nothing instead. A group with no copy to delete draws its box
    // dimmed, and its box ticks nothing. The footer says what stays.
    void lockedCopiesInThePane()
    {
        if (!ActingUser::available())
            QSKIP("handing files to another account needs root");
        FinderRig& rig = makeRig();
        const ActingUser user;
        DuplicateFinderModel& m = *rig.model;
        const QStringList mine = writeReports(rig.fx, 40'000);
        QCOMPARE(mine.size(), 3);
        const QString theirs = writeReport(rig.fx, "Documents/from-root", 2025, 40'000);
        const QByteArray photo = content(20'000, 'p');
        const QString theirPhoto = rig.fx.writeText("Documents/from-root/photo.jpg", photo);
        const QString sharedPhoto = rig.fx.writeText("/srv/shared/photo.jpg", photo);
        QVERIFY(loadPane(m));
        QVERIFY(scanHomeAnd(m, rig.fx.path("/srv")));
        QCOMPARE(m.groups().size(), 2);
        QTRY_COMPARE(rowsNamed("groupRow").size(), 2);
        QTRY_COMPARE(rowsNamed("copyRow").size(), 4); // the reports' group is open
        QQuickItem* lockedRow = nullptr;
        for (QQuickItem* row : rowsNamed("copyRow")) {
            if (row->property("path").toString() == theirs)
                lockedRow = row;
        }
        QVERIFY(lockedRow);
        QVERIFY(lockedRow->property("locked").toBool());
        QCOMPARE(nameColor(lockedRow).rgba(), Palette::textSecondary().rgba());
        QQuickItem* tag = lockedRow->findChild<QQuickItem*>("fateTag");
        QStringList tagTexts;
        for (const QQuickItem* text : tag->findChildren<QQuickItem*>()) {
            if (text->inherits("QQuickText"))
                tagTexts << text->property("text").toString();
        }
        QCOMPARE(tagTexts, QStringList{"LOCKED"});
        QCOMPARE(lockedRow->property("tagHelp").toString(), DuplicateFinderTexts::lockedTagHelp());
        QQuickItem* reason = lockedRow->findChild<QQuickItem*>("reasonText");
        QVERIFY(reason && reason->isVisible());
        QCOMPARE(reason->property("text").toString(), RemovalCheck::otherAccountReason());
        click(tag);
        QCOMPARE(m.keeperID(0), std::optional<QUuid>(fileAt(m, mine[0]).id));
        QCOMPARE(rowsNamed("copyRow").first()->property("path").toString(), mine[0]);

        QCOMPARE(text("title"), DuplicateFinderTexts::headerTitle(true, 2 * 40'000));
        QCOMPARE(item("duplicatesFooter")->property("buttonTitle").toString(),
                 DuplicateFinderTexts::deleteButtonTitle(2 * 40'000));
        QCOMPARE(item("duplicatesFooter")->property("explanation").toString(), DuplicateFinderTexts::lockedNotice(3));

        // The photos: none is the user's.
        const int photos = groupIndexOf(m, theirPhoto);
        QCOMPARE(groupIndexOf(m, sharedPhoto), photos);
        QQuickItem* photoRow = nullptr;
        for (QQuickItem* row : rowsNamed("groupRow")) {
            if (row->property("groupIndex").toInt() == photos)
                photoRow = row;
        }
        QVERIFY(photoRow);
        QCOMPARE(photoRow->property("title").toString(), QStringLiteral("photo.jpg"));
        QVERIFY(!photoRow->property("selectable").toBool());
        QCOMPARE(photoRow->findChild<QQuickItem*>("group")->property("selection").toInt(), int(SelectionState::None));
        m_qml->savePng("duplicates-locked");
    }

    // From end to end through the pane's controls: scan, keep another copy by
    // its tag, Delete: the other copies go to the Trash, the chosen one stays.
    void endToEnd()
    {
        FinderRig& rig = makeRig();
        DuplicateFinderModel& m = *rig.model;
        const QByteArray bytes = content(2 << 20, 'e');
        const QString newest = rig.fx.writeText("Documents/newest.bin", bytes);
        const QString middle = rig.fx.writeText("Downloads/middle.bin", bytes);
        const QString oldest = rig.fx.writeText("Desktop/oldest.bin", bytes);
        FixtureHome::setModified(newest, day(2024, 1, 1));
        FixtureHome::setModified(middle, day(2023, 1, 1));
        FixtureHome::setModified(oldest, day(2022, 1, 1));
        QVERIFY(loadPane(m));
        QSignalSpy done(&m, &DuplicateFinderModel::scanFinished);
        click("headerAction");
        QVERIFY(done.wait());
        QTRY_COMPARE(rowsNamed("copyRow").size(), 3);
        // Keep the oldest copy instead: click its DELETE tag.
        QQuickItem* oldestRow = nullptr;
        for (QQuickItem* row : rowsNamed("copyRow")) {
            if (row->property("path").toString() == oldest)
                oldestRow = row;
        }
        QVERIFY(oldestRow);
        click(oldestRow->findChild<QQuickItem*>("fateTag"));
        QTRY_COMPARE(rowsNamed("copyRow").first()->property("path").toString(), oldest);
        QCOMPARE(rowsNamed("copyRow").first()->property("isKeeper").toBool(), true);
        QCOMPARE(rowsNamed("groupRow").first()->property("title").toString(), QStringLiteral("oldest.bin"));
        QSignalSpy removed(&m, &DuplicateFinderModel::deletionFinished);
        click(item("duplicatesFooter")->findChild<QQuickItem*>("removal"));
        QVERIFY(removed.wait());
        QVERIFY(FileFacts::exists(oldest));
        QVERIFY(!FileFacts::exists(newest));
        QVERIFY(!FileFacts::exists(middle));
        QCOMPARE(QDir(rig.fx.trashFiles()).entryList(QDir::Files),
                 (QStringList{"middle.bin", "newest.bin"}));
        QTRY_VERIFY(item("placeholderView"));
        QCOMPARE(item("placeholderView")->property("title").toString(), QStringLiteral("No duplicates"));
        m_qml->savePng("duplicates-after-removal");
    }

    // "Add folder…" pressed by a key asks for folders once: one picker, and
    // none after it is cancelled.
    void addFolderChipAsksOnce_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addRow("Space") << Qt::Key_Space;
        QTest::addRow("Return") << Qt::Key_Return;
        QTest::addRow("Enter") << Qt::Key_Enter;
    }
    void addFolderChipAsksOnce()
    {
        QFETCH(Qt::Key, key);
        FinderRig& rig = makeRig();
        DuplicateFinderModel& m = *rig.model;
        m.applyScanResult({groupOf({copyAt("/h/Documents/a", 100, day(2023, 1, 1)),
                                    copyAt("/h/Documents/b", 100, day(2022, 1, 1))})});
        QVERIFY(loadPane(m, {900, 500}));
        m_qml->window()->requestActivate();
        QTRY_VERIFY(m_qml->window()->isActive());
        const QStringList folders = m.scanDirs();
        int asked = 0;
        FolderPicker::setChooser([&](const FolderPicker::Answer& answer) {
            ++asked;
            answer({}); // cancelled, as by Escape
        });
        QVERIFY(tabTo("addFolderChip"));
        QVERIFY(KeyboardWalk::drawnRing(m_qml->window()->activeFocusItem()));
        QTest::keyClick(m_qml->window(), key);
        QCOMPARE(asked, 1);
        QCOMPARE(m.scanDirs(), folders);
    }

    // Tab reaches the chips, the Keep menu, the header and footer buttons
    // and the list, one stop (its current row, the rows' own controls are no
    // stops); Space, Return and the arrows use them; Up and Down move the
    // list's current row, Space keeps a copy; the list scrolls by its keys.
    void keyboard()
    {
        FinderRig& rig = makeRig();
        DuplicateFinderModel& m = *rig.model;
        QList<DuplicateGroup> groups;
        for (int g = 0; g < 60; ++g)
            groups.append(groupOf({copyAt(QStringLiteral("/h/Documents/%1-a").arg(g), 100, day(2023, 1, 1)),
                                   copyAt(QStringLiteral("/h/Documents/%1-b").arg(g), 100, day(2022, 1, 1))}));
        m.applyScanResult(groups);
        QVERIFY(loadPane(m, {900, 500}));
        m_qml->window()->requestActivate();
        QTRY_VERIFY(m_qml->window()->isActive());
        QStringList order;
        for (int i = 0; i < 30 && !order.contains(QLatin1String("removal")); ++i) {
            QTest::keyClick(m_qml->window(), Qt::Key_Tab);
            QQuickItem* focused = m_qml->window()->activeFocusItem();
            order.append(focused ? focused->objectName() : QString());
        }
        // A folder chip is no stop: its remove button is, one per chip.
        for (const char* name : {"headerAction", "removeButton", "addFolderChip", "keepMenu", "group", "removal"})
            QVERIFY2(order.contains(QLatin1String(name)), qPrintable(order.join(", ")));
        QCOMPARE(order.count(QStringLiteral("group")), 1);
        QCOMPARE(order.count(QStringLiteral("removeButton")), 3);
        for (const char* name : {"rows", "fateTag", "reveal", "copyRow", "folderChip0", "folderChip1", "folderChip2"})
            QVERIFY2(!order.contains(QLatin1String(name)), qPrintable(order.join(", ")));

        // Space on a chip's remove button removes its folder; the focus goes
        // on to the remove button now in its place, its ring drawn.
        QVERIFY(tabTo("removeButton"));
        QTest::keyClick(m_qml->window(), Qt::Key_Tab);
        QQuickItem* second = m_qml->window()->activeFocusItem();
        QCOMPARE(second->parentItem()->objectName(), QStringLiteral("folderChip1"));
        QTest::keyClick(m_qml->window(), Qt::Key_Space);
        QCOMPARE(m.scanDirs().size(), 2);
        QCOMPARE(m_qml->window()->activeFocusItem()->objectName(), QStringLiteral("removeButton"));
        QCOMPARE(m_qml->window()->activeFocusItem()->parentItem()->objectName(), QStringLiteral("folderChip1"));
        QVERIFY(KeyboardWalk::drawnRing(m_qml->window()->activeFocusItem()));

        // The Keep menu: Space opens it on the current rule, Down and Return
        // choose the oldest copy, and the focus is back on the menu button.
        QVERIFY(tabTo("keepMenu"));
        QTest::keyClick(m_qml->window(), Qt::Key_Space);
        QTRY_VERIFY(item("keepMenu")->findChild<QObject*>("keepRules")->property("opened").toBool());
        QCOMPARE(m_qml->window()->activeFocusItem()->objectName(), QStringLiteral("keepRule Newest copy"));
        QTest::keyClick(m_qml->window(), Qt::Key_Down);
        QTest::keyClick(m_qml->window(), Qt::Key_Return);
        QTRY_COMPARE(m.keepRule(), DuplicateSelection::KeepRule::oldest);
        QCOMPARE(text("keepMenu"), QStringLiteral("Oldest copy"));
        QCOMPARE(m_qml->window()->activeFocusItem(), item("keepMenu"));

        // A group row, its ring drawn: Right opens it, Left folds it, Space
        // ticks its copies.
        QVERIFY(tabTo("group"));
        QQuickWindow* window = m_qml->window();
        QVERIFY(KeyboardWalk::drawnRing(window->activeFocusItem()));
        QQuickItem* group = window->activeFocusItem();
        const auto expanded = [group] { return group->property("isExpanded").toBool(); };
        QTest::keyClick(window, Qt::Key_Right);
        QVERIFY(expanded());
        QTest::keyClick(window, Qt::Key_Right);
        QVERIFY(expanded());
        QTest::keyClick(window, Qt::Key_Left);
        QVERIFY(!expanded());
        QTest::keyClick(window, Qt::Key_Left);
        QVERIFY(!expanded());
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(expanded());
        QCOMPARE(window->activeFocusItem(), group);
        const QString before = m.selectionSummary();
        const auto tags = [this] {
            QStringList list;
            for (QQuickItem* row : rowsNamed("copyRow")) {
                const QQuickItem* tag = row->findChild<QQuickItem*>("fateTag");
                for (const QQuickItem* text : tag->findChildren<QQuickItem*>()) {
                    if (text->inherits("QQuickText"))
                        list << text->property("text").toString();
                }
            }
            return list;
        };
        QTRY_COMPARE(tags(), (QStringList{"KEEP", "DELETE"}));
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(m.selectionSummary() != before);
        QTRY_COMPARE(tags(), (QStringList{"KEEP", "KEEP"})); // the group left out deletes nothing
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(m.selectionSummary(), before);
        QTRY_COMPARE(tags(), (QStringList{"KEEP", "DELETE"}));

        // Down enters the open group's copies: Space keeps the one with the
        // ring, Return does nothing; the focus stays in the list.
        QQuickItem* list = item("rows");
        const QString rowKeys = KeyboardWalk::currentRowKeys(window, list);
        QVERIFY2(rowKeys.isEmpty(), qPrintable(rowKeys));
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Down);
        QQuickItem* copy = window->activeFocusItem();
        QCOMPARE(copy->objectName(), QStringLiteral("copyRow"));
        QVERIFY(KeyboardWalk::drawnRing(copy));
        QVERIFY(!copy->property("isKeeper").toBool());
        const QString chosen = copy->property("path").toString();
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(!copy->property("isKeeper").toBool());
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_COMPARE(rowsNamed("copyRow").first()->property("path").toString(), chosen);
        QVERIFY(rowsNamed("copyRow").first()->property("isKeeper").toBool());
        // The ring went with the copy to the top of its group, which is titled by it.
        QTRY_COMPARE(window->activeFocusItem(), rowsNamed("copyRow").first());
        QVERIFY(KeyboardWalk::drawnRing(window->activeFocusItem()));
        QCOMPARE(group->property("title").toString(), DuplicateFinderTexts::fileName(chosen));

        // The list: Page Down and End scroll it, Home back.
        list->forceActiveFocus(Qt::TabFocusReason);
        QCOMPARE(list->property("contentY").toReal(), list->property("originY").toReal());
        QTest::keyClick(m_qml->window(), Qt::Key_PageDown);
        QVERIFY(list->property("contentY").toReal() > list->property("originY").toReal());
        QTest::keyClick(m_qml->window(), Qt::Key_End);
        QVERIFY(list->property("atYEnd").toBool());
        QTest::keyClick(m_qml->window(), Qt::Key_Home);
        QVERIFY(list->property("atYBeginning").toBool());

        // The footer's Delete by Space; every group is down to one copy, so
        // the focus goes on to the header's button (the list had it, were
        // rows left), not back to the window.
        QVERIFY(tabTo("removal"));
        QSignalSpy removed(&m, &DuplicateFinderModel::deletionFinished);
        QTest::keyClick(m_qml->window(), Qt::Key_Space);
        QTRY_COMPARE(removed.size(), 1);
        QTRY_COMPARE(window->activeFocusItem(), item("headerAction"));
        QVERIFY(KeyboardWalk::drawnRing(window->activeFocusItem()));
        QVERIFY(KeyboardWalk::notDrawn(window, window->activeFocusItem()).isEmpty());
    }
};

MORVANE_TEST_MAIN(DuplicateFinderTest)
#include "tst_finder.moc"
