#pragma once

#include <QApplication>
#include <QRegularExpression>
#include <QtTest>

// The shared main of every test executable.
//
// - Runs on the offscreen platform (one 1440 × 900 screen) with the software
//   Quick backend, in a fresh 0700 XDG_RUNTIME_DIR, with the application's
//   fonts, under the US English locale (the default QLocale).
// - Any Qt or QML warning or critical message that the test did not announce
//   with MorvaneTest::expectWarning() fails the run: QtTest logs it where it
//   happened, and the executable exits non-zero at the end. Use
//   expectWarning() instead of QTest::ignoreMessage().
namespace MorvaneTest {

void prepareEnvironment();
void prepareApplication();
// Installs the warning watcher; call after QTest::qInit().
void watchWarnings();
// Number of unexpected warnings seen so far.
int unexpectedWarnings();
// The next message matching `pattern` is expected: it is neither logged nor
// counted. Each call consumes one matching message.
void expectWarning(const QRegularExpression& pattern);
// From now on, messages matching `pattern` that no expectWarning() claims are
// neither logged nor counted: for the offscreen platform's notes on window
// requests it cannot carry out ("does not support propagateSizeHints") in
// tests whose windows change their size limits while shown.
void tolerateWarnings(const QRegularExpression& pattern);
// Fails the current test when an expected warning has not appeared.
bool allExpectedWarningsSeen();

// A test skipped because mounts cannot be made here (MountNamespace). When
// nothing failed, the executable then exits with kSkipped, which CTest reports
// as skipped rather than passed.
void noteMountsMissing();
// A test skipped because what it needs cannot run here (`why`, one sentence).
// When nothing failed, the executable then exits with kSkipped too; the
// build registers such a program with CTest's skip code.
void noteSkipped(const char* why);
inline constexpr int kSkipped = 77;

int run(QObject* testObject, int argc, char** argv);

} // namespace MorvaneTest

#define MORVANE_TEST_MAIN(TestObject)                                                                   \
    int main(int argc, char** argv)                                                                     \
    {                                                                                                   \
        MorvaneTest::prepareEnvironment();                                                              \
        QApplication app(argc, argv);                                                                   \
        MorvaneTest::prepareApplication();                                                              \
        TestObject tc;                                                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                                                      \
        return MorvaneTest::run(&tc, argc, argv);                                                       \
    }
