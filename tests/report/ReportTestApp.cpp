/*
 * Creates the QApplication that the report tests share and reads PDF text back through command
 * line tools. A global test environment, registered while static objects are built, makes the
 * application before the first test and destroys it after the last. PdfPages gets its text through
 * CommandOutput and asks Squeeze whether what follows the last page break is blank.
 */
#include "ReportTestApp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

std::unique_ptr<QApplication> App;
// QApplication keeps a reference to the count, so it has to outlive the application, as do the
// arguments.
int Argc = 1;
char Arg0[] = "report_tests";
char* Argv[] = {Arg0, nullptr};

class TQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The 0 leaves a platform already set in the environment in force.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        App = std::make_unique<QApplication>(Argc, Argv);
    }
    void TearDown() override { App.reset(); }
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

} // namespace

QApplication& ReportTestApp() { return *App; }

std::string CommandOutput(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) throw std::runtime_error("popen failed: " + command);
    std::string out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe.get())) > 0;) out.append(buf, n);
    return out;
}

std::vector<std::string> PdfPages(const std::string& file, bool layout) {
    std::string text =
        CommandOutput(std::string("pdftotext -enc UTF-8 ") + (layout ? "-layout " : "") + "'" + file + "' - 2>&1");
    std::vector<std::string> pages;
    size_t start = 0;
    for (size_t ff; (ff = text.find('\f', start)) != std::string::npos; start = ff + 1)
        pages.push_back(text.substr(start, ff - start));
    // pdftotext ends a page with a form feed, so a blank tail is no page of its own.
    if (start < text.size() && !Squeeze(text.substr(start)).empty()) pages.push_back(text.substr(start));
    return pages;
}

std::string Squeeze(const std::string& text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f') {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}
