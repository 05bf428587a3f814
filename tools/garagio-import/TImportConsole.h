#pragma once
// The importer's host in a terminal: the command line has already answered the questions, notices
// go to standard output, the file being read and its progress to standard error (one line per
// file, rewritten in place on a terminal), and Ctrl+C cancels the run.

#include "import/TElImportHost.h"

#include <ostream>
#include <string>

class TImportConsole : public TElImportHost {
public:
    TImportConsole(std::ostream& out, std::ostream& progress, bool terminal);

    bool Ask(const std::string& question) override;
    void Inform(const std::string& message) override;
    void ShowWork(const std::string&) override {}
    void HideWork() override {}
    void ShowFile(const std::string& label) override;
    void ShowProgress(int percent) override;
    bool Cancelled() override;

    // Ends the progress line, so that what follows starts on a line of its own.
    void EndLine();
    // Makes Ctrl+C ask for a cancel instead of killing the program.
    static void CatchInterrupt();

private:
    std::ostream& FOut;
    std::ostream& FProgress;
    bool FTerminal;
    bool FLineOpen = false;
    std::string FLabel;
    int FPercent = -1;
};
