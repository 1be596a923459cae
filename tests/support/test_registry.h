#pragma once

#include <QtTest/QTest>

// Every test class under tests/ui (or tests/core) is linked into one program; a test is run by
// naming it: `tests_ui tst_home_shell [Qt Test options]`. One class runs per process, as before,
// so each keeps its own application object, environment and singletons.
namespace TestRegistry {
using Entry = int (*)(int argc, char **argv);
// Registers a test under the base name of its source file (tst_home_shell.cpp -> tst_home_shell).
bool add(const char *sourceFile, Entry entry);
int run(int argc, char **argv);
// Quits the test's application as the app quits (its quit handlers end the requests still
// running, then AppShutdown ends the rest), so nothing it started is left suspended or running
// when it goes.
void quitApplication();
} // namespace TestRegistry

#define KESTROVA_TEST_ENTRY(TestObject, ...)                                                      \
    [[maybe_unused]] static const bool kestrovaTestRegistered_##TestObject = TestRegistry::add(                    \
        __FILE__, [](int argc, char **argv) -> int {                                              \
            QTest::Internal::callInitMain<TestObject>();                                          \
            __VA_ARGS__                                                                           \
            TestObject tc;                                                                        \
            const int failed = QTest::qExec(&tc, argc, argv);                                     \
            TestRegistry::quitApplication();                                                      \
            return failed;                                                                        \
        });

// What QTEST_MAIN and QTEST_GUILESS_MAIN set up, without defining main().
#define KESTROVA_TEST_MAIN(TestObject) KESTROVA_TEST_ENTRY(TestObject, QTEST_MAIN_SETUP())
#define KESTROVA_TEST_GUILESS_MAIN(TestObject)                                                   \
    KESTROVA_TEST_ENTRY(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
// A test that needs a main of its own: `int name(int argc, char **argv)`.
#define KESTROVA_TEST_CUSTOM_MAIN(function)                                                      \
    [[maybe_unused]] static const bool kestrovaTestRegistered_##function = TestRegistry::add(__FILE__, &function);
