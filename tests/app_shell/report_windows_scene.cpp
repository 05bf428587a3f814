// Shows the program's report windows over a generated journal, for looking at them and for the
// screenshots (shoot_report_windows.sh):
//   report_windows_scene preview|stat|isql OUT.png
// "preview" is the acceptance act of a two-page car in the report preview, "stat" the statistics
// of the whole database, "isql" the interactive SQL window with a query run. Each window is shown
// as the program shows it (modally, in its own host window) and grabbed. The journal is a new
// database in a temporary folder (TMPDIR), made by the init tool with the installation's schema
// and filled by the generator.

#include "TJournalGen.h"
#include "dataaccess/TSaDb.h"
#include "framework/TCVDBPreview.h"
#include "framework/TCVDBPreviewWCl.h"
#include "framework/TCVDBSAISQL.h"
#include "framework/TCVSAISQLWCl.h"
#include "report/TQRPreview.h"
#include "reports/TElCarReport.h"
#include "shell/TElDBPreviewWCl.h"
#include "shell/TElISQLWCl.h"
#include "shell/TElStatWCl.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// Once a modal window is up and painted: runs `prepare`, waits a moment, saves a picture of it and
// closes it.
void GrabModal(const QString& picture, int& rc, std::function<void(QWidget*)> prepare = {}) {
    auto* timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [=, &rc] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        if (prepare) prepare(modal);
        QTimer::singleShot(400, modal, [=, &rc] {
            rc = modal->grab().save(picture) ? 0 : 1;
            modal->close();
        });
    });
    timer->start();
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode != "preview" && mode != "stat" && mode != "isql") {
        std::cerr << "Использование: report_windows_scene preview|stat|isql ФАЙЛ\n";
        return 2;
    }
    QApplication app(argc, argv);
    const QString picture = QString::fromLocal8Bit(argv[2]);

    std::string folder = (std::filesystem::temp_directory_path() / "garagio-scene-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    const std::string file = folder + "/garagio.data";
    const std::string init = std::string("'") + GARAGIO_TEST_BIN_DIR + "/garagio-dbinit' '" + file + "' --schema '" +
                             GARAGIO_SOURCE_DIR + "/app/garagio.sql' >/dev/null";
    int rc = std::system(init.c_str()) == 0 ? 1 : 2;
    try {
        if (rc == 2) throw std::runtime_error("garagio-dbinit failed");
        TSaDb db;
        db.SetSaSysDllPath(GARAGIO_TEST_BIN_DIR);
        db.ConnectParams().LoginUid = "DBA";
        db.ConnectParams().LoginPwd = "SQL";
        db.ConnectParams().DatabaseFile = file;
        db.SetActive(true);
        TJournalGenOptions options;
        options.Cars = 12;
        options.WorksPerCar = 40;
        options.PartsPerCar = 30;
        TJournalGen(db).Generate(options);
        if (mode == "preview") {
            TCVDBPreview preview;
            preview.HostClass = [](const QString&) { return std::unique_ptr<QDialog>(new TElDBPreviewWCl); };
            TElCarReport report(db);
            report.ShowPreview = [&](TQuickRep& act) { preview.ShowReport(&act); };
            GrabModal(picture, rc, [&](QWidget* host) {
                host->resize(900, 760);
                preview.Window()->Preview()->ZoomToWidth();
            });
            report.Show(3, true);
        } else if (mode == "stat") {
            TElStatWCl stat(db);
            GrabModal(picture, rc);
            stat.ShowAll();
        } else {
            TCVDBSAISQL isql(&db);
            isql.HostClass = [](const QString&) { return std::unique_ptr<QDialog>(new TElISQLWCl); };
            GrabModal(picture, rc, [&](QWidget* host) {
                host->resize(760, 520);
                QPlainTextEdit* memo = isql.Window()->Memo();
                memo->setPlainText("SELECT sCarNum, sCarFirm, sCarOwner, iCarRun\n  FROM tblCars\n ORDER BY sCarNum");
                isql.Window()->findChild<QAction*>("oActOpen")->trigger();
            });
            isql.ShowIsqlWindow();
        }
        db.SetActive(false);
    } catch (const std::exception& e) {
        std::cerr << "Ошибка: " << e.what() << "\n";
        rc = 1;
    }
    std::filesystem::remove_all(folder);
    return rc;
}
