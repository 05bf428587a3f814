/*
 * Registers a global test environment during static initialisation; its SetUp builds the
 * application from the fixed arguments below and its TearDown destroys it. TestApp() dereferences
 * that pointer, so it may be called only between the two.
 */
#include "ShellTestApp.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<TElApplication> App;
// Qt keeps using the argument count and array, so they must outlive the application.
int Argc = 3;
char Arg0[] = "app_shell_test";
char Arg1[] = "-platform";
// A desktop of 1024 x 768 (offscreen).
char Arg2[] = "offscreen:configfile=" GARAGIO_SOURCE_DIR "/tests/app_shell/screen1024.json";
char* Argv[] = {Arg0, Arg1, Arg2, nullptr};

class TShellEnvironment : public ::testing::Environment {
public:
    void SetUp() override { App = std::make_unique<TElApplication>(Argc, Argv); }
    void TearDown() override { App.reset(); }
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new TShellEnvironment);

} // namespace

TElApplication& TestApp() { return *App; }
