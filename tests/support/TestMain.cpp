/*
 * Prepares the shared test environment and runs a QtTest object under a message handler. The
 * handler counts every warning or critical message that no expected or tolerated pattern claims.
 * prepareEnvironment() must run before QApplication is built, because it sets the platform
 * variables the application reads; prepareApplication() runs after it. run() installs the handler
 * after qInit(), runs the tests and restores the previous handler. Unexpected messages turn into a
 * failure. When nothing failed, noted missing mounts or skip reasons give the skip exit code
 * instead.
 */
#include "TestMain.h"

#include "ui/components/ButtonKeys.h"
#include "ui/components/Fonts.h"

#include <QDir>
#include <QMutex>
#include <QQmlEngineExtensionPlugin>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(MorvanePlugin)

namespace MorvaneTest {
namespace {

// Guards the expected, tolerated and skipped lists and the unexpected count, which the handler may
// touch from any thread that logs.
QMutex g_mutex;
QList<QRegularExpression> g_expected;
QList<QRegularExpression> g_tolerated;
int g_unexpected = 0;
QtMessageHandler g_previous = nullptr;
QTemporaryDir* g_runtimeDir = nullptr;
std::atomic_bool g_mountsMissing{false};
QStringList g_skipped; // under g_mutex

// An expected pattern is consumed by its first match, so two expectWarning() calls with one
// pattern cover two messages; tolerated patterns stay. Claimed or tolerated messages return before
// the previous handler, so QtTest never logs them; every other message of any type is passed on.
void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        QMutexLocker lock(&g_mutex);
        for (qsizetype i = 0; i < g_expected.size(); ++i) {
            if (g_expected.at(i).match(message).hasMatch()) {
                g_expected.removeAt(i);
                return;
            }
        }
        for (const QRegularExpression& pattern : std::as_const(g_tolerated)) {
            if (pattern.match(message).hasMatch())
                return;
        }
        ++g_unexpected;
    }
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

void prepareEnvironment()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Lives until run() ends, so the runtime folder outlives every test; its access is cut to the
    // owner before it is published.
    g_runtimeDir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/morvane-run-XXXXXX"));
    QFile::setPermissions(g_runtimeDir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(g_runtimeDir->path()));
    // A desktop-sized screen (the offscreen default is 800 × 600, smaller
    // than the main window, which windows are fitted to).
    const QString screen = g_runtimeDir->path() + QStringLiteral("/screen.json");
    QFile config(screen);
    if (config.open(QIODevice::WriteOnly)) {
        config.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1440, "height": 900,)"
                     R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        config.close();
        // The platform gets the screen config only when the file was written; otherwise the plain
        // offscreen platform set above stays.
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screen));
    }
}

void prepareApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Morvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Morvane"));
    // Dates are written in the user's locale: every test runs under US English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Fonts::install();
    ButtonKeys::install();
}

void watchWarnings() { g_previous = qInstallMessageHandler(handler); }

int unexpectedWarnings()
{
    QMutexLocker lock(&g_mutex);
    return g_unexpected;
}

void expectWarning(const QRegularExpression& pattern)
{
    QMutexLocker lock(&g_mutex);
    g_expected << pattern;
}

void tolerateWarnings(const QRegularExpression& pattern)
{
    QMutexLocker lock(&g_mutex);
    g_tolerated << pattern;
}

bool allExpectedWarningsSeen()
{
    QMutexLocker lock(&g_mutex);
    const bool seen = g_expected.isEmpty();
    g_expected.clear();
    return seen;
}

void noteMountsMissing() { g_mountsMissing.store(true); }

void noteSkipped(const char* why)
{
    QMutexLocker lock(&g_mutex);
    if (!g_skipped.contains(QString::fromUtf8(why)))
        g_skipped << QString::fromUtf8(why);
}

int run(QObject* testObject, int argc, char** argv)
{
    // watchWarnings() must follow qInit(), since the handler it saves as previous is the one
    // QtTest has just installed.
    QTest::qInit(testObject, argc, argv);
    watchWarnings();
    int failures = QTest::qRun();
    QTest::qCleanup();
    qInstallMessageHandler(g_previous);
    const int unexpected = unexpectedWarnings();
    if (unexpected > 0) {
        std::fprintf(stderr, "FAIL: %d unexpected Qt/QML warning(s) were printed (see QWARN lines above).\n",
                     unexpected);
        // Test failures keep their count; unexpected warnings alone make the result at least one.
        failures = std::max(failures, 1);
    }
    delete g_runtimeDir;
    g_runtimeDir = nullptr;
    // Skips are reported only when nothing failed, so a failure is never hidden behind the skip
    // code.
    if (failures == 0 && g_mountsMissing.load()) {
        std::fprintf(stderr, "SKIPPED: mounts cannot be made here (root and a mount namespace of its own are"
                             " needed); the tests that need them did not run.\n");
        return kSkipped;
    }
    if (failures == 0 && !g_skipped.isEmpty()) {
        for (const QString& why : std::as_const(g_skipped))
            std::fprintf(stderr, "SKIPPED: %s\n", qPrintable(why));
        return kSkipped;
    }
    return failures;
}

} // namespace MorvaneTest
