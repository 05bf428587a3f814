// Shows the acceptance act of a generated car, for looking at it and for the screenshots:
//   act_scene pdf OUT.pdf [CARS [WORKS_PER_CAR [PARTS_PER_CAR [CAR]]]]
//   act_scene preview OUT.png [CARS [WORKS_PER_CAR [PARTS_PER_CAR [CAR]]]]
// "pdf" writes the act to a PDF file; "preview" shows it in the page preview widget, fitted to the
// window's width, and saves a picture of the window (run it under Xvfb). The journal is a new
// database in a temporary folder (TMPDIR), made by the init tool with the installation's schema
// and filled by the generator.

#include "TJournalGen.h"
#include "dataaccess/TSaDb.h"
#include "report/TQRPreview.h"
#include "reports/TElCarReport.h"
#include "reports/TElCarReportWCl.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

int ShowPreview(QApplication& app, TElCarReport& report, int car, const QString& picture) {
    TQRPreview preview;
    report.ShowPreview = [&](TQuickRep& act) {
        act.OnPreview = [&](TQRPrinter& printer) { preview.SetQRPrinter(&printer); };
        act.Preview();
    };
    report.Show(car, true);
    preview.setWindowTitle("Просмотр");
    preview.resize(640, 560);
    preview.ZoomToWidth();
    preview.show();
    QTimer::singleShot(300, [&] { app.exit(preview.grab().save(picture) ? 0 : 1); });
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode != "pdf" && mode != "preview") {
        std::cerr << "Использование: act_scene pdf|preview ФАЙЛ [МАШИН [РАБОТ [ДЕТАЛЕЙ [МАШИНА]]]]\n";
        return 2;
    }
    QApplication app(argc, argv);
    auto arg = [&](int i, int fallback) { return argc > i ? std::atoi(argv[i]) : fallback; };
    TJournalGenOptions options;
    options.Cars = arg(3, 30);
    options.WorksPerCar = arg(4, 3);
    options.PartsPerCar = arg(5, 3);
    const int car = arg(6, 1);

    std::string folder = (std::filesystem::temp_directory_path() / "garagio-act-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    const std::string file = folder + "/garagio.data";
    const std::string init = std::string("'") + GARAGIO_TEST_BIN_DIR + "/garagio-dbinit' '" + file + "' --schema '" +
                             GARAGIO_SOURCE_DIR + "/app/garagio.sql' >/dev/null";
    int rc = std::system(init.c_str());
    try {
        if (rc != 0) throw std::runtime_error("garagio-dbinit failed");
        TSaDb db;
        db.SetSaSysDllPath(GARAGIO_TEST_BIN_DIR);
        db.ConnectParams().LoginUid = "DBA";
        db.ConnectParams().LoginPwd = "SQL";
        db.ConnectParams().DatabaseFile = file;
        db.SetActive(true);
        TJournalGen(db).Generate(options);
        TElCarReport report(db);
        if (mode == "pdf") {
            report.ExportToPdf(car, argv[2]);
            rc = 0;
        } else {
            rc = ShowPreview(app, report, car, QString::fromLocal8Bit(argv[2]));
        }
        db.SetActive(false);
    } catch (const std::exception& e) {
        std::cerr << "Ошибка: " << e.what() << "\n";
        rc = 1;
    }
    std::filesystem::remove_all(folder);
    return rc;
}
