// The all-cars window over a journal of 1,000,000 cars (GARAGIO_BENCH_CARS overrides the size), made
// by the journal generator with its usual works and parts; GARAGIO_BENCH_JOURNAL=FILE keeps the
// journal in FILE and uses it again when it exists (the generator's default options and
// GARAGIO_BENCH_CARS must then be those it was made with). The real window, offscreen, its cars
// grid 30 rows high: the joined cars and days ordered by number then date, opened to its first
// paint; Ctrl+End to the repainted last page (the rows the cars dataset fetched for it reported),
// and Ctrl+End until the last car's works and parts are read and painted too; PageDown x100 from
// the top; the peak memory of a process that does all of that. Beside each, in the same run, the
// same keys on a QTableView over a QSqlQueryModel of the same join in the same order on the same
// file, with Qt's own fetch-more behaviour: its Ctrl+End is pressed until the view shows the last
// row. The method is that of the grid benchmark: each key is a QTest key click on the grid
// followed by a repaint of the cars pane it changed. The window's figures are taken five times (the
// Qt view's Ctrl+End, which takes minutes, once); the summary at the end puts the median of each
// beside its rival.
#include "TJournalGen.h"
#include "TJournalSchema.h"
#include "dataaccess/TSaDb.h"
#include "dataaccess/TSaDs.h"
#include "framework/TCvDbGridPanel.h"
#include "journal/TElCarsWCl.h"
#include "journal/TElDetailLink.h"

#include "TDbCollation.h"

#include <QApplication>
#include <QHeaderView>
#include <QSplitter>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int Rows = 30;

std::string BinDir() { return fs::read_symlink("/proc/self/exe").parent_path().string(); }

// A word of a shell command.
std::string Quoted(const std::string& text) { return std::string("'") + text + "'"; }

void Configure(TSaDb& db, const std::string& file) {
    db.SetSaSysDllPath(BinDir());
    db.ConnectParams().LoginUid = "DBA";
    db.ConnectParams().LoginPwd = "SQL";
    db.ConnectParams().DatabaseFile = file;
    db.DbBase().Monitor().SetFileMap("GaragioAllCarsBench-" + std::to_string(getpid()));
}

struct Journal {
    std::string dir, file;
    int64_t cars = 1000000;

    Journal() {
        if (const char* n = std::getenv("GARAGIO_BENCH_CARS")) cars = std::atoll(n);
        if (const char* kept = std::getenv("GARAGIO_BENCH_JOURNAL")) {
            file = fs::absolute(kept).string();
            if (fs::exists(file)) return;
        } else {
            std::string tmpl = (fs::temp_directory_path() / "allcars_bench_XXXXXX").string();
            if (!mkdtemp(tmpl.data())) std::abort();
            dir = tmpl;
            file = dir + "/garagio.data";
        }
        std::string cmd = Quoted(BinDir() + "/garagio-dbinit") + " " + Quoted(file) + " >/dev/null";
        if (std::system(cmd.c_str()) != 0) std::abort();
        TSaDb db;
        Configure(db, file);
        db.SetActive(true);
        CreateJournalSchema(db, GARAGIO_SCHEMA_FILE);
        TJournalGenOptions options;
        options.Cars = cars;
        auto t0 = std::chrono::steady_clock::now();
        TJournalGenCounts c = TJournalGen(db).Generate(options);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::fprintf(stderr, "journal: %lld cars in %.0f s\n", (long long)c.Cars, secs);
    }
    ~Journal() {
        if (!dir.empty()) fs::remove_all(dir);
    }
};

Journal& J() {
    static Journal j;
    return j;
}

// The database file: the child processes get theirs on the command line.
std::string& ChildFile() {
    static std::string file;
    return file;
}
const std::string& DbFile() { return ChildFile().empty() ? J().file : ChildFile(); }

// Figures for the summary, in milliseconds (or MB, or rows): each repetition's value.
std::map<std::string, std::vector<double>>& Figures() {
    static std::map<std::string, std::vector<double>> figures;
    return figures;
}
void Record(const std::string& name, double value) { Figures()[name].push_back(value); }
// The median of the repetitions' values.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// --- The all-cars window ---

struct WindowSide {
    TSaDb db;
    std::unique_ptr<TElCarsWCl> window;

    WindowSide() {
        Configure(db, DbFile());
        db.SetActive(true);
        window = std::make_unique<TElCarsWCl>(db, TElColumnOptions{});
        window->resize(900, 1000);
        window->show();
        Settle();
        // The cars pane as high as 30 rows need.
        auto* splitter = window->findChild<QSplitter*>("oSpltCars");
        auto fit = [&](int step) {
            QList<int> sizes = splitter->sizes();
            splitter->setSizes({sizes[0] + step, sizes[1] - step});
        };
        for (int guard = 0; guard < 1000 && Grid()->VisibleRowCount() < Rows; ++guard) fit(+4);
        for (int guard = 0; guard < 1000 && Grid()->VisibleRowCount() > Rows; ++guard) fit(-1);
        PaintAll();
    }
    ~WindowSide() {
        window->close();
        window.reset();
    }
    TSaDs& Cars() { return window->DataSet(TElCarsWCl::cpCars); }
    TCvDbGridEh* Grid() const { return window->Panel(TElCarsWCl::cpCars)->CvEhGrid(); }
    // The cars pane, which is what a key in its grid changes (the works and parts follow later).
    void Paint() { window->Panel(TElCarsWCl::cpCars)->repaint(); }
    void PaintAll() { window->repaint(); }
    // Until the deferred re-read of the current car's works and parts has run.
    void Settle() {
        while (window->DetailLink().Timer().isActive()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(Grid(), key, mods);
        Paint();
    }
    // The key, then the works and parts of the car it reached.
    void KeyAndDetails(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Key(key, mods);
        Settle();
        PaintAll();
    }
};

// --- QTableView over QSqlQueryModel of the same join ---

const char* const JoinSql =
    "SELECT B.idRec, B.dDate, A.idRec, A.sCarNum, A.sCarFirm, A.sCarOwner, A.iCarRun, A.sCarNote "
    "FROM tblCars A JOIN tblDates B ON A.IdDate = B.idRec "
    "ORDER BY coalesce(A.sCarNum, ' ') COLLATE RU_CI, B.dDate";

struct QtSide {
    QWidget window;
    QSqlDatabase db;
    QSqlQueryModel* model = nullptr;
    QTableView* view;

    QtSide() {
        db = QSqlDatabase::contains("bench") ? QSqlDatabase::database("bench")
                                             : QSqlDatabase::addDatabase("QSQLITE", "bench");
        if (!db.isOpen()) {
            db.setDatabaseName(QString::fromStdString(DbFile()));
            db.open();
            // The journal's text columns are in the engine's order.
            QVariant handle = db.driver()->handle();
            if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
                dblib::TDbCollation::Register(*static_cast<sqlite3**>(handle.data()));
        }
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new QTableView(&window);
        layout->addWidget(view);
        window.show();
    }
    ~QtSide() {
        view->setModel(nullptr);
        delete model;
    }
    // False when the query failed.
    bool Open() {
        model = new QSqlQueryModel;
        model->setQuery(QSqlQuery(JoinSql, db));
        if (model->lastError().isValid()) {
            std::fprintf(stderr, "Qt side: %s\n", model->lastError().text().toUtf8().constData());
            return false;
        }
        view->setModel(model);
        view->setCurrentIndex(model->index(0, 0));
        view->setFocus();
        const int rowHeight = view->verticalHeader()->defaultSectionSize();
        window.resize(800, 200);
        auto fits = [&] { return view->viewport()->height() / rowHeight; };
        for (int guard = 0; guard < 200 && fits() < Rows; ++guard) window.resize(800, window.height() + rowHeight / 2);
        for (int guard = 0; guard < 200 && fits() > Rows; ++guard) window.resize(800, window.height() - 1);
        Paint();
        return model->rowCount() > 0;
    }
    void Paint() { window.repaint(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(view, key, mods);
        Paint();
    }
    // Ctrl+End until the view shows the join's last row; the presses it took.
    int ToLastRow() {
        int presses = 0;
        do {
            Key(Qt::Key_End, Qt::ControlModifier);
            ++presses;
        } while (model->canFetchMore() || view->currentIndex().row() != model->rowCount() - 1);
        return presses;
    }
};

// --- The window's figures ---

void BM_Window_OpenToFirstPaint(benchmark::State& state) {
    WindowSide w;
    int64_t fetched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.window->close(); // hides the window and closes its datasets
        state.ResumeTiming();
        const int64_t before = w.Cars().FetchedRows();
        w.window->show(); // opens the cars
        w.PaintAll();
        state.PauseTiming();
        fetched = w.Cars().FetchedRows() - before;
        w.Settle();
        state.ResumeTiming();
    }
    state.counters["rows_fetched"] = double(fetched);
}

void BM_Window_CtrlEnd(benchmark::State& state) {
    WindowSide w;
    double total = 0;
    int64_t fetched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.KeyAndDetails(Qt::Key_Home, Qt::ControlModifier);
        const int64_t before = w.Cars().FetchedRows();
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        w.Key(Qt::Key_End, Qt::ControlModifier);
        total += Ms(std::chrono::steady_clock::now() - t0);
        state.PauseTiming();
        fetched = w.Cars().FetchedRows() - before;
        w.Settle();
        state.ResumeTiming();
    }
    if (w.Grid()->VisibleRowCount() != Rows) state.SkipWithError("the cars grid does not show 30 rows");
    if (!w.Cars().Eof()) state.SkipWithError("Ctrl+End did not reach the last car");
    state.counters["rows_fetched"] = double(fetched);
    state.counters["rows_in_view"] = w.Grid()->VisibleRowCount();
    Record("window Ctrl+End", total / double(state.iterations()));
    Record("window Ctrl+End rows", double(fetched));
}

void BM_Window_CtrlEndWithDetails(benchmark::State& state) {
    WindowSide w;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.KeyAndDetails(Qt::Key_Home, Qt::ControlModifier);
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        w.KeyAndDetails(Qt::Key_End, Qt::ControlModifier);
        total += Ms(std::chrono::steady_clock::now() - t0);
    }
    Record("window Ctrl+End with details", total / double(state.iterations()));
}

void BM_Window_PageDownX100(benchmark::State& state) {
    WindowSide w;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.KeyAndDetails(Qt::Key_Home, Qt::ControlModifier);
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i) w.Key(Qt::Key_PageDown);
        w.Settle();
        total += Ms(std::chrono::steady_clock::now() - t0);
    }
    state.counters["ms_per_PageDown"] = total / double(state.iterations()) / 100.0;
    Record("window PageDown", total / double(state.iterations()) / 100.0);
}

// --- The same keys on the Qt view ---

void BM_QtView_OpenToFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        QtSide q;
        if (!q.Open()) state.SkipWithError("the Qt side's query failed");
    }
}

void BM_QtView_CtrlEndToLastRow(benchmark::State& state) {
    int presses = 0;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QtSide q;
        if (!q.Open()) {
            state.SkipWithError("the Qt side's query failed");
            break;
        }
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        presses = q.ToLastRow();
        total += Ms(std::chrono::steady_clock::now() - t0);
        state.PauseTiming();
        state.counters["rows"] = q.model->rowCount();
        Record("qt Ctrl+End rows", q.model->rowCount());
        state.ResumeTiming();
    }
    state.counters["presses"] = presses;
    Record("qt Ctrl+End", total / double(state.iterations()));
}

void BM_QtView_PageDownX100(benchmark::State& state) {
    QtSide q;
    if (!q.Open()) {
        state.SkipWithError("the Qt side's query failed");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        q.Key(Qt::Key_Home, Qt::ControlModifier);
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i) q.Key(Qt::Key_PageDown);
        total += Ms(std::chrono::steady_clock::now() - t0);
    }
    state.counters["ms_per_PageDown"] = total / double(state.iterations()) / 100.0;
    Record("qt PageDown", total / double(state.iterations()) / 100.0);
}

// --- Peak memory of a process doing all the keys ---

double ChildPeakMb(benchmark::State& state, const char* kind) {
    std::string cmd = Quoted(BinDir() + "/allcars_bench") + " --child " + kind + " " + Quoted(J().file);
    FILE* p = popen(cmd.c_str(), "r");
    long kb = 0;
    if (!p || std::fscanf(p, "%ld", &kb) != 1) state.SkipWithError("the child process failed");
    if (p) pclose(p);
    return double(kb) / 1024.0;
}

void BM_Window_ProcessPeakMemory(benchmark::State& state) {
    double mb = 0;
    for (auto _ : state) mb = ChildPeakMb(state, "window");
    state.counters["peak_MB"] = mb;
    Record("window peak MB", mb);
}

void BM_QtView_ProcessPeakMemory(benchmark::State& state) {
    double mb = 0;
    for (auto _ : state) mb = ChildPeakMb(state, "qt");
    state.counters["peak_MB"] = mb;
    Record("qt peak MB", mb);
}

int Child(const std::string& kind, const std::string& file) {
    ChildFile() = file;
    if (kind == "window") {
        WindowSide w;
        w.KeyAndDetails(Qt::Key_End, Qt::ControlModifier);
        w.KeyAndDetails(Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 100; ++i) w.Key(Qt::Key_PageDown);
        w.Settle();
        w.KeyAndDetails(Qt::Key_End, Qt::ControlModifier);
        w.KeyAndDetails(Qt::Key_Home, Qt::ControlModifier);
    } else {
        QtSide q;
        if (!q.Open()) return 1;
        q.ToLastRow();
        q.Key(Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 100; ++i) q.Key(Qt::Key_PageDown);
        q.Key(Qt::Key_Home, Qt::ControlModifier);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}

void Summary() {
    std::map<std::string, double> f;
    for (const auto& [name, values] : Figures()) f[name] = Median(values);
    std::fprintf(stderr, "\nsummary at %lld cars, %d rows in view (medians of the repetitions):\n", (long long)J().cars,
                 Rows);
    if (f.count("window Ctrl+End") && f.count("qt Ctrl+End"))
        std::fprintf(stderr,
                     "  Ctrl+End to the last page: all-cars window %.2f ms (%.0f rows fetched); QTableView over "
                     "QSqlQueryModel %.0f ms (%.0f rows read); ratio 1/%.0f\n",
                     f["window Ctrl+End"], f["window Ctrl+End rows"], f["qt Ctrl+End"], f["qt Ctrl+End rows"],
                     f["qt Ctrl+End"] / std::max(f["window Ctrl+End"], 1e-6));
    if (f.count("window Ctrl+End with details"))
        std::fprintf(stderr, "  Ctrl+End with the last car's works and parts read: %.2f ms\n",
                     f["window Ctrl+End with details"]);
    if (f.count("window PageDown") && f.count("qt PageDown"))
        std::fprintf(stderr, "  PageDown: window %.2f ms per key; Qt view %.2f ms\n", f["window PageDown"],
                     f["qt PageDown"]);
    if (f.count("window peak MB") && f.count("qt peak MB"))
        std::fprintf(stderr, "  peak memory: window process %.1f MB; Qt view process %.1f MB\n", f["window peak MB"],
                     f["qt peak MB"]);
}

} // namespace

BENCHMARK(BM_Window_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_QtView_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Window_CtrlEnd)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Window_CtrlEndWithDetails)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_QtView_CtrlEndToLastRow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Window_PageDownX100)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_QtView_PageDownX100)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);
BENCHMARK(BM_Window_ProcessPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QtView_ProcessPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // The window is closed and shown again between runs.
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc == 4 && std::string(argv[1]) == "--child") return Child(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    J();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Summary();
    return 0;
}
