// Garagio: the program's entry. It makes the application system object, runs it and frees it; the
// shutdown writes the settings and the clean-end marker.

#include "controls/base/CmdLine.h"
#include "controls/base/TRegEx.h"
#include "importwin/TElConvWCl.h"
#include "journal/JournalProgram.h"
#include "journal/TElMainWCl.h"
#include "shell/TElApplication.h"
#include "shell/TElArt.h"
#include "shell/TElSys.h"

#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// For the startup benchmark (GARAGIO_REPORT_IDLE=1): once the main window is shown and the event
// loop has nothing left to do, print "idle" and end the run as if the window had been closed.
void ReportIdle(QWidget* mainWindow) {
    QTimer::singleShot(0, mainWindow, [] {
        std::printf("idle\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

} // namespace

int main(int argc, char** argv) {
    TElApplication app(argc, argv);
    app.setWindowIcon(QIcon(ProgramIcon(64)));
    QGuiApplication::setDesktopFileName("garagio");
    SetCmdLineArgs(argc, argv);

    auto sys = std::make_unique<TElSys>();
    // The main window is the journal window; the books are the journal's.
    SetUpJournal(*sys);
    // The journal re-reads its days after an import.
    sys->ImportWindowFactory = [s = sys.get()] {
        auto window = std::make_unique<TElConvWCl>(*s->Db(), *s->ExceptCatcher(), s->Settings(), s->MainWindow());
        QObject::connect(window.get(), &QDialog::finished, window.get(), [s] {
            if (auto* journal = dynamic_cast<TElMainWCl*>(s->MainWindow())) journal->RereadJournal();
        });
        return window;
    };
    if (sys->Startup()) {
        if (const char* report = std::getenv("GARAGIO_REPORT_IDLE"); report && *report == '1')
            ReportIdle(sys->MainWindow());
        sys->RunMessageLoop();
    }
    sys.reset();
    return 0;
}
