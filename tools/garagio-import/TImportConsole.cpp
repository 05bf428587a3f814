/*
 * Writes import notices to one stream and the current file with its percentage to another.
 * FLineOpen records that the progress line still lacks its newline, and EndLine supplies it before
 * other text is written. The signal handler only sets a flag, which Cancelled reports when asked.
 */
#include "TImportConsole.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t Interrupted = 0;

void OnInterrupt(int) { Interrupted = 1; }

} // namespace

TImportConsole::TImportConsole(std::ostream& out, std::ostream& progress, bool terminal)
    : FOut(out), FProgress(progress), FTerminal(terminal) {}

void TImportConsole::CatchInterrupt() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool TImportConsole::Ask(const std::string&) { return true; }

void TImportConsole::Inform(const std::string& message) {
    EndLine();
    FOut << message << "\n" << std::flush;
}

void TImportConsole::ShowFile(const std::string& label) {
    EndLine();
    FLabel = label;
    FPercent = -1;
    if (label.empty()) return;
    FProgress << "Перекачка: " << label;
    FLineOpen = true;
    if (!FTerminal) EndLine();
    FProgress << std::flush;
}

void TImportConsole::ShowProgress(int percent) {
    // Repeated percentages are not redrawn. ShowFile resets FPercent to -1, so a new file's 0%
    // still appears.
    if (!FTerminal || FLabel.empty() || percent == FPercent) return;
    FPercent = percent;
    FProgress << "\rПерекачка: " << FLabel << " " << percent << "%" << std::flush;
    FLineOpen = true;
}

bool TImportConsole::Cancelled() { return Interrupted != 0; }

void TImportConsole::EndLine() {
    if (!FLineOpen) return;
    FProgress << "\n" << std::flush;
    FLineOpen = false;
}
