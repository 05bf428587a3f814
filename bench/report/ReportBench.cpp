// The acceptance act of a car with enough works and parts for two pages, from its three queries to
// the finished PDF file (the target is under 200 ms), beside its parts measured in the same run:
//   - the queries alone, every row read (the floor of the data);
//   - the generation of the pages (queries, events, text measuring and layout);
//   - the PDF of the pages already made (the floor of writing);
//   - Qt's PDF writer drawing the same texts straight from a list (the rival for writing).
// The journal is a new database in a temporary folder, made by the init tool with the
// installation's schema and filled by the journal generator.
#include "TJournalGen.h"
#include "dataaccess/TSaDb.h"
#include "dataaccess/TSaDs.h"
#include "db/TField.h"
#include "report/TQRPrinter.h"
#include "report/TQuickRep.h"
#include "reports/TElCarReport.h"
#include "reports/TElCarReportWCl.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string BinDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

struct Journal {
    std::string dir, file, pdf;
    TSaDb db;
    int car = 0;

    Journal() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/report_bench_XXXXXX";
        dir = mkdtemp(pattern.data());
        file = dir + "/garagio.data";
        pdf = dir + "/act.pdf";
        std::string cmd =
            "'" + BinDir() + "/garagio-dbinit' '" + file + "' --schema '" GARAGIO_SCHEMA_FILE "' >/dev/null";
        if (std::system(cmd.c_str()) != 0) std::abort();
        db.SetSaSysDllPath(BinDir());
        db.ConnectParams().LoginUid = "DBA";
        db.ConnectParams().LoginPwd = "SQL";
        db.ConnectParams().DatabaseFile = file;
        db.DbBase().Monitor().SetFileMap("GaragioReportBench-" + std::to_string(getpid()));
        db.SetActive(true);
        TJournalGenOptions options;
        options.Cars = 200;
        options.WorksPerCar = 40;
        options.PartsPerCar = 30;
        TJournalGen(db).Generate(options);
        // The car with the most rows.
        TSaDs ds;
        ds.SetSaDb(&db);
        ds.SetQuerySql(
            "SELECT c.idRec, (SELECT COUNT(*) FROM tblWorks w WHERE w.IdCar = c.idRec) + "
            "(SELECT COUNT(*) FROM tblDetails d WHERE d.IdCar = c.idRec) AS n FROM tblCars c ORDER BY 2 DESC");
        ds.Open();
        car = ds.Fields(0).AsInteger();
        std::fprintf(stderr, "car %d with %d works and parts\n", car, ds.Fields(1).AsInteger());
    }
    ~Journal() {
        db.SetActive(false);
        std::filesystem::remove_all(dir);
    }
};

Journal& J() {
    static Journal j;
    return j;
}

void Pages(benchmark::State& state, TQuickRep& report) {
    state.counters["pages"] = report.QRPrinter().AvailablePages();
}

void BM_ActFromQueryToPdf(benchmark::State& state) {
    TElCarReport act(J().db);
    for (auto _ : state) act.ExportToPdf(J().car, J().pdf);
    Pages(state, act.Report().oQR);
    state.counters["bytes"] = double(std::filesystem::file_size(J().pdf));
}

void BM_QueriesAlone(benchmark::State& state) {
    TSaDs ds;
    ds.SetSaDb(&J().db);
    const char* queries[] = {"SELECT A.sCarFirm, A.sCarNum, A.iCarRun, A.sCarOwner, B.dDate FROM tblCars A, "
                             "tblDates B WHERE A.idRec = :i1 AND A.IdDate = B.idRec",
                             "SELECT * FROM tblWorks WHERE IdCar = :i1 ORDER BY IdRec",
                             "SELECT * FROM tblDetails WHERE IdCar = :i1 ORDER BY IdRec"};
    for (auto _ : state) {
        int64_t cells = 0;
        for (const char* sql : queries) {
            ds.Close();
            ds.SetQuerySql(sql);
            ds.SetParam(0, TVariant(int32_t(J().car)));
            ds.Open();
            for (; !ds.Eof(); ds.Next())
                for (int i = 0; i < ds.FieldCount(); ++i, ++cells) benchmark::DoNotOptimize(ds.Fields(i).AsString());
        }
        ds.Close();
        benchmark::DoNotOptimize(cells);
    }
}

void BM_GenerateThePages(benchmark::State& state) {
    TElCarReport act(J().db);
    TElCarReportWCl& report = act.Report();
    report.SetCarId(J().car);
    for (auto _ : state) {
        report.oQR.Prepare();
        report.oSA.Close();
    }
    Pages(state, report.oQR);
}

void BM_PdfOfMadePages(benchmark::State& state) {
    TElCarReport act(J().db);
    TElCarReportWCl& report = act.Report();
    report.SetCarId(J().car);
    report.oQR.Prepare();
    report.oSA.Close();
    for (auto _ : state) report.oQR.QRPrinter().ExportToPdf(J().pdf);
    Pages(state, report.oQR);
}

// The same texts and lines drawn by Qt's PDF writer straight from the made pages: what writing
// costs without the report engine's own drawing path.
void BM_QtPdfWriterRival(benchmark::State& state) {
    TElCarReport act(J().db);
    TElCarReportWCl& report = act.Report();
    report.SetCarId(J().car);
    report.oQR.Prepare();
    report.oSA.Close();
    const TQRPrinter& pages = report.oQR.QRPrinter();
    for (auto _ : state) {
        QPdfWriter writer(QString::fromStdString(J().pdf));
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        for (int page = 1; page <= pages.AvailablePages(); ++page) {
            if (page > 1) writer.newPage();
            for (const TQRLine& line : pages.Page(page).Lines) painter.drawLine(line.Line);
            for (const TQRText& text : pages.Page(page).Texts) {
                painter.setFont(text.Font);
                painter.drawText(text.Baseline, text.Text);
            }
        }
    }
    Pages(state, report.oQR);
}

} // namespace

BENCHMARK(BM_ActFromQueryToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueriesAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateThePages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfOfMadePages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtPdfWriterRival)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    J();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
