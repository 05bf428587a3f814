/*
 * Ties the shared QApplication to GoogleTest's global environment, so TestApp's reference is valid
 * only between SetUp and TearDown.
 */
#include "QtTestApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QApplication> App;
// QApplication keeps references to these, so they must outlive it.
int Argc = 1;
char Arg0[] = "controls_widgets_test";
char* Argv[] = {Arg0, nullptr};

class TQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        App = std::make_unique<QApplication>(Argc, Argv);
    }
    void TearDown() override { App.reset(); }
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

} // namespace

QApplication& TestApp() { return *App; }
