// Shows the import window for a screenshot, at rest or in the middle of an import:
//   import_gallery FOLDER [idle|run]
// It makes a journal database with the init tool and an old journal of DBF files in FOLDER, starts
// the import as a user would (the button, "Да" to the question) and, once a third of cars.dbf is
// read, prints "ready X Y W H" (the area worth capturing, in screen coordinates) and holds the run
// there, painting, until it is killed. shoot_import.sh takes the picture under Xvfb.

#include "DbfWriter.h"

#include "controls/TCVWork.h"
#include "controls/WindowHelpers.h"
#include "dataaccess/TSaDb.h"
#include "importwin/TElConvWCl.h"
#include "shell/TElApplication.h"
#include "shell/TElExceptCatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Writes a journal long enough to be caught in mid-run, then drives the window from timers,
// because the start click blocks first in the question and then in the import. One timer presses
// start, another answers, and the progress handler holds the import simply by not returning. The
// handler sits on the import's own call stack, so it has to pump events itself to keep the windows
// painted.
void WriteJournal(const std::string& folder) {
    {
        DbfWriter w(folder + "/dates.dbf", "LDID/38");
        w.Field("DATING", 'D', 8);
        for (int d = 1; d <= 28; ++d) w.Row({"199903" + std::string(d < 10 ? "0" : "") + std::to_string(d)});
    }
    DbfWriter cars(folder + "/cars.dbf", "LDID/38");
    cars.Field("DATING", 'D', 8).Field("CARNUMB", 'C', 12).Field("CARNAME", 'C', 25).Field("CARRES", 'N', 9, 1);
    cars.Field("CARNOTE", 'C', 40).Field("WORKING", 'N', 8);
    const char* makes[] = {"ВАЗ 2107", "Москвич 412", "ГАЗ 3110", "Нива"};
    for (int i = 1; i <= 20000; ++i) {
        // The day runs from 1 to 28, so each car finds its day in dates.dbf: row 1 gets day 2,
        // number А101ВС and makes[1], and row 28 gets day 1.
        const int d = 1 + i % 28;
        cars.Row({"199903" + std::string(d < 10 ? "0" : "") + std::to_string(d),
                  "А" + std::to_string(100 + i % 900) + "ВС", makes[i % 4], std::to_string(1000 + i), "",
                  std::to_string(i)});
    }
    // These tables get columns but no rows. They only have to exist, because an import stops with
    // an error when a file is missing.
    for (const char* name : {"works", "details"}) {
        DbfWriter w(folder + "/" + name + ".dbf", "LDID/38");
        if (std::string(name) == "works")
            w.Field("WORKING", 'N', 8)
                .Field("WORKNAME", 'C', 40)
                .Field("WORKRUBLE", 'N', 12, 4)
                .Field("WORKDOLLAR", 'N', 12, 4)
                .Field("DETAILS", 'N', 8);
        else
            w.Field("DETAILS", 'N', 8)
                .Field("DETNAME", 'C', 40)
                .Field("DETRUBLE", 'N', 12, 4)
                .Field("DETDOLLAR", 'N', 12, 4);
    }
}

void Ready(const QRect& r) {
    std::printf("ready %d %d %d %d\n", r.x(), r.y(), r.width(), r.height());
    // Output to a pipe is buffered, and the program then stays until it is killed, so without the
    // flush the reader might never get the line.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    TElApplication app(argc, argv);
    if (argc < 2) return 2;
    const std::string folder = argv[1];
    const std::string db = folder + "/garagio.data";
    // The quotes keep paths with spaces in one piece, and the tool's output is dropped so that
    // standard output carries just the ready line.
    const std::string init = std::string("'") + GARAGIO_TEST_BIN_DIR + "/garagio-dbinit' '" + db + "' --schema '" +
                             GARAGIO_SOURCE_DIR + "/app/garagio.sql' >/dev/null";
    if (std::system(init.c_str()) != 0) return 1;
    WriteJournal(folder);

    TSaDb sa;
    sa.SetSaSysDllPath(GARAGIO_TEST_BIN_DIR);
    sa.ConnectParams().LoginUid = "DBA";
    sa.ConnectParams().LoginPwd = "SQL";
    sa.ConnectParams().DatabaseFile = db;
    sa.SetActive(true);
    TElExceptCatcher catcher;
    // No settings store is passed, so both modes put the folder into the field themselves.
    TElConvWCl window(sa, catcher, nullptr);
    if (argc > 2 && std::string(argv[2]) == "idle") {
        window.findChild<QLineEdit*>("CVEdit1")->setText("/home/master/AUTO/WORKS");
        window.show();
        window.activateWindow();
        // The delay gives the window time to appear and paint before its place is announced. The
        // frame includes the title bar, with 8 pixels added on each side.
        QTimer::singleShot(300, &window, [&] { Ready(window.frameGeometry().adjusted(-8, -8, 8, 8)); });
        return app.exec();
    }
    window.findChild<QLineEdit*>("CVEdit1")->setText(QString::fromStdString(folder));
    window.show();
    bool held = false;
    QObject::connect(window.findChild<QProgressBar*>("oProgress"), &QProgressBar::valueChanged, &window,
                     [&](int value) {
                         auto* label = window.findChild<QLabel*>("oCVLCurrFile");
                         if (held || value < 35 || !label->text().endsWith("cars.dbf")) return;
                         // Set before any events are pumped, so a progress signal arriving
                         // meanwhile cannot enter the hold a second time.
                         held = true;
                         QRect area = window.frameGeometry();
                         for (QWidget* w : QApplication::topLevelWidgets())
                             if (w->objectName() == "CVWorkWndName" && w->isVisible())
                                 area = area.united(w->frameGeometry());
                         // Twenty rounds of 20 ms, about 400 ms, let both windows finish painting
                         // before the area is printed.
                         for (int i = 0; i < 20; ++i) {
                             PumpWorkEvents();
                             QThread::msleep(20);
                         }
                         Ready(area.adjusted(-8, -8, 8, 8));
                         for (;;) {
                             PumpWorkEvents();
                             QThread::msleep(20);
                         }
                     });
    // "Да" to the question.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        // The timer goes on ticking inside the modal loop of the question. With no modal window,
        // or one of another type, the cast gives null and the tick does nothing.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            for (QAbstractButton* b : box->buttons())
                if (b->text() == "Да") b->click();
    });
    answer.start(50);
    // This click returns only when the question and the import are over, so the answering timer
    // has to be running already.
    QTimer::singleShot(500, &window, [&] { window.findChild<QPushButton*>("oBtnStart")->click(); });
    return app.exec();
}
