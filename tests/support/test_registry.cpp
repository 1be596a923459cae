#include "test_registry.h"

#include "core/app/app_shutdown.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {
std::map<std::string, TestRegistry::Entry> &registeredTests()
{
    static std::map<std::string, TestRegistry::Entry> tests;
    return tests;
}

std::string testNameOf(const char *sourceFile)
{
    std::string name(sourceFile);
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

// A fresh home, config, data, cache and temporary folder under KESTROVA_TEST_HOME, set before Qt
// reads them, so tests run side by side and never touch the user's own: what run_isolated.sh does
// for the tests run under a keyring, here without a shell and two programs for each test.
bool isolateTestHome()
{
    const char *home = std::getenv("KESTROVA_TEST_HOME");
    if (!home || !*home)
        return true;
    namespace fs = std::filesystem;
    const fs::path root(home);
    std::error_code error;
    fs::remove_all(root, error);
    for (const char *folder : {"config", "data", "cache", "tmp"})
        if (!fs::create_directories(root / folder, error) && error)
            return false;
    fs::permissions(root / "tmp", fs::perms::owner_all, error);
    const std::pair<const char *, fs::path> variables[] = {
        {"HOME", root}, {"XDG_CONFIG_HOME", root / "config"}, {"XDG_DATA_HOME", root / "data"},
        {"XDG_CACHE_HOME", root / "cache"}, {"TMPDIR", root / "tmp"}, {"XDG_RUNTIME_DIR", root / "tmp"}};
    for (const auto &[name, value] : variables)
        setenv(name, value.c_str(), 1);
    return true;
}
} // namespace

bool TestRegistry::add(const char *sourceFile, Entry entry)
{
    return registeredTests().emplace(testNameOf(sourceFile), entry).second;
}

int TestRegistry::run(int argc, char **argv)
{
    const auto &tests = registeredTests();
    const auto found = argc >= 2 ? tests.find(argv[1]) : tests.end();
    if (found == tests.end()) {
        std::fprintf(stderr, "usage: %s TEST [Qt Test options]\ntests:\n", argv[0]);
        for (const auto &[name, entry] : tests)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    if (!isolateTestHome()) {
        std::fprintf(stderr, "cannot make the test's home under %s\n", std::getenv("KESTROVA_TEST_HOME"));
        return 2;
    }
    // Qt Test sees the program and the options, as if the test were a program of its own.
    std::vector<char *> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    return found->second(argc - 1, arguments.data());
}

void TestRegistry::quitApplication()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QTimer::singleShot(0, app, &QCoreApplication::quit);
    QCoreApplication::exec();
    AppShutdown::finish();
}
