// The grid panel over a journal of 1,000,000 cars (GARAGIO_BENCH_CARS overrides the size), made at
// start by the journal generator, 30 rows in view, offscreen: the keyed cars table ordered by
// number opened to its first paint, Ctrl+End to the repainted last page, PageDown x100 from the
// top (reported per key), Ctrl+Home back from the end; the peak memory of a process that does all
// of that. Beside each, in the same run, the same keys on a QTableView over QSqlTableModel on the
// same file with its own fetch-more behaviour: its Ctrl+End is pressed until the view shows the
// table's last row. The summary at the end puts each figure beside its floor or rival.
#include "TDbCollation.h"
#include "TJournalGen.h"
#include "TJournalSchema.h"
#include "dataaccess/TSaDb.h"
#include "dataaccess/TSaDs.h"
#include "db/TDataSource.h"
#include "framework/TCVGridModel.h"
#include "framework/TCvDbGridPanel.h"

#include <QApplication>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// SizeFor brings both windows to this many rows, so that a PageDown or a repaint means a
// comparable amount of work on the two sides.
constexpr int Rows = 30;

// Resolves the running executable through /proc, so the tools beside it are found whatever the
// current folder is.
std::string BinDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

void Configure(TSaDb& db, const std::string& file) {
    db.SetSaSysDllPath(BinDir());
    db.ConnectParams().LoginUid = "DBA";
    db.ConnectParams().LoginPwd = "SQL";
    db.ConnectParams().DatabaseFile = file;
    // The process id keeps the name apart from that of a child process, which runs this same code
    // while the parent is still alive.
    db.DbBase().Monitor().SetFileMap("GaragioGridBench-" + std::to_string(getpid()));
}

struct Journal {
    std::string dir, file;
    int64_t cars = 1000000;

    Journal() {
        if (const char* n = std::getenv("GARAGIO_BENCH_CARS")) cars = std::atoll(n);
        std::string tmpl = (std::filesystem::temp_directory_path() / "grid_bench_XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        file = dir + "/garagio.data";
        // The single quotes keep paths with spaces whole for the shell, and the redirection keeps
        // the tool's output out of the benchmark report on stdout.
        std::string cmd = "'" + BinDir() + "/garagio-dbinit' '" + file + "' >/dev/null";
        if (std::system(cmd.c_str()) != 0) std::abort();
        TSaDb db;
        Configure(db, file);
        db.SetActive(true);
        // The schema has to be there before Generate runs, because the generator fills its tables.
        CreateJournalSchema(db, GARAGIO_SCHEMA_FILE);
        TJournalGenOptions options;
        // The benchmarks show only the cars table, so each car gets a single work and no parts,
        // which keeps the generation short.
        options.Cars = cars;
        options.WorksPerCar = 1;
        options.PartsPerCar = 0;
        auto t0 = std::chrono::steady_clock::now();
        TJournalGenCounts c = TJournalGen(db).Generate(options);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::fprintf(stderr, "journal: %lld cars in %.0f s\n", (long long)c.Cars, secs);
    }
    ~Journal() { std::filesystem::remove_all(dir); }
};

Journal& J() {
    static Journal j;
    return j;
}

// The database file: the child processes get theirs on the command line.
std::string& ChildFile() {
    // Empty in the parent process. Child sets it before it builds either side, because both
    // constructors read DbFile().
    static std::string file;
    return file;
}
// Only the chosen branch is evaluated, so a child with a file name never calls J() and never
// generates a journal of its own.
const std::string& DbFile() { return ChildFile().empty() ? J().file : ChildFile(); }

// Figures for the summary, in milliseconds (or MB).
std::map<std::string, double>& Figures() {
    // A benchmark overwrites its own entry. The library may call a function several times with
    // growing iteration counts, and the figure of the last call is the one that stays.
    static std::map<std::string, double> figures;
    return figures;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Grows or shrinks the window until `fits()` says it shows the rows.
template <typename Fits> void SizeFor(QWidget& window, int rowHeight, Fits fits) {
    window.resize(800, 200);
    for (int guard = 0; guard < 200 && fits() < Rows; ++guard) window.resize(800, window.height() + rowHeight / 2);
    for (int guard = 0; guard < 200 && fits() > Rows; ++guard) window.resize(800, window.height() - 1);
}

// --- The grid panel ---

struct GridSide {
    QWidget window;
    TSaDb db;
    TSaDs ds;
    TDataSource source;
    TCvDbGridPanel* panel;

    GridSide() {
        Configure(db, DbFile());
        db.SetActive(true);
        ds.SetSaDb(&db);
        ds.SetDsType(dsTable);
        ds.SetTblNames("tblCars");
        // The table is ordered by car number, while idRec is given separately as the key that
        // identifies a record.
        ds.SetTblKeys("idRec");
        ds.SetTblOrder("sCarNum");
        source.SetDataSet(&ds);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        panel = new TCvDbGridPanel(&window);
        layout->addWidget(panel);
        panel->SetDataSource(&source);
        window.show();
        // Runs after show(), when the layout has given the grid its real size; before that the
        // visible row count would not describe the window.
        SizeFor(window, Grid()->DefaultRowHeight(), [this] { return Grid()->VisibleRowCount(); });
    }
    // Members are destroyed in reverse order, so source and ds go before window, which owns the
    // panel. Detaching first keeps the panel from holding a pointer to a destroyed source.
    ~GridSide() { panel->SetDataSource(nullptr); }
    TCvDbGridEh* Grid() const { return panel->CvEhGrid(); }
    // repaint() paints before it returns, whereas update() would only queue the work and leave it
    // outside the measured time.
    void Paint() { window.repaint(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // keyClick delivers the press and the release to the grid before it returns, so the key's
        // handling and the repaint both fall within the caller's clock.
        QTest::keyClick(Grid(), key, mods);
        Paint();
    }
    std::string Active() { return ds.FieldByName("SCARNUM").AsString(); }
};

// --- QTableView over QSqlTableModel ---

struct QtSide {
    QWidget window;
    QSqlDatabase db;
    QSqlTableModel* model = nullptr;
    QTableView* view;

    QtSide() {
        // The named connection outlives each QtSide. Adding the same name again would replace the
        // open connection, so later objects pick up the existing one and skip the setup below.
        db = QSqlDatabase::contains("bench") ? QSqlDatabase::database("bench")
                                             : QSqlDatabase::addDatabase("QSQLITE", "bench");
        if (!db.isOpen()) {
            db.setDatabaseName(QString::fromStdString(DbFile()));
            db.open();
            // The journal's text columns are in the engine's order: without it the ordered
            // select fails and the view shows nothing.
            QVariant handle = db.driver()->handle();
            // The driver's handle is a QVariant holding a sqlite3*; the type name is checked
            // before the cast, since another driver would hold a different type. SQLite keeps
            // collations per connection, so registering once after open() is enough.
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
        // The view belongs to window and outlives this body, so it lets go of the model before the
        // model is deleted.
        view->setModel(nullptr);
        delete model;
    }
    // False when the select failed or found nothing.
    bool Open() {
        // Meant to be called once for each object: every call allocates a model, and the
        // destructor deletes the one that model points to last.
        model = new QSqlTableModel(nullptr, db);
        model->setTable("tblCars");
        // The field index comes from record(), which is filled by setTable, and the sort must be
        // set before select() to become part of the query.
        model->setSort(model->record().indexOf("sCarNum"), Qt::AscendingOrder);
        if (!model->select()) std::fprintf(stderr, "Qt side: %s\n", model->lastError().text().toUtf8().constData());
        view->setModel(model);
        view->setCurrentIndex(model->index(0, 0));
        view->setFocus();
        // Counts whole rows by integer division: with sections of 30 pixels, a viewport of 900 to
        // 929 pixels counts as 30 rows.
        SizeFor(window, view->verticalHeader()->defaultSectionSize(),
                [this] { return view->viewport()->height() / view->verticalHeader()->defaultSectionSize(); });
        Paint();
        return model->rowCount() > 0;
    }
    void Paint() { window.repaint(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(view, key, mods);
        Paint();
    }
    // Ctrl+End until the view shows the table's last row; the presses it took.
    int ToLastRow() {
        int presses = 0;
        do {
            Key(Qt::Key_End, Qt::ControlModifier);
            ++presses;
        } while (model->canFetchMore() || view->currentIndex().row() != model->rowCount() - 1);
        return presses;
    }
};

// --- The grid panel's figures ---

void BM_Grid_OpenToFirstPaint(benchmark::State& state) {
    // The window and the connection are made once, outside the loop; only Open, the paint and the
    // read of the active record are timed, with Close paused.
    GridSide g;
    for (auto _ : state) {
        g.ds.Open();
        g.Paint();
        benchmark::DoNotOptimize(g.Active());
        state.PauseTiming();
        g.ds.Close();
        state.ResumeTiming();
    }
}

void BM_Grid_CtrlEnd(benchmark::State& state) {
    GridSide g;
    g.ds.Open();
    g.Paint();
    double total = 0;
    int64_t fetched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Goes back to the top untimed, so that every Ctrl+End covers the whole way. The fetch
        // counter is read after this key and therefore counts only the rows that Ctrl+End brings
        // in.
        g.Key(Qt::Key_Home, Qt::ControlModifier);
        const int64_t before = g.ds.FetchedRows();
        state.ResumeTiming();
        // A clock of its own runs beside the library's timer, because the summary needs the figure
        // after the benchmark has ended.
        auto t0 = std::chrono::steady_clock::now();
        g.Key(Qt::Key_End, Qt::ControlModifier);
        total += Ms(std::chrono::steady_clock::now() - t0);
        fetched = g.ds.FetchedRows() - before;
    }
    // A window that could not be sized to the target would make the figures incomparable, so the
    // benchmark reports an error.
    if (g.Grid()->VisibleRowCount() != Rows) state.SkipWithError("the grid does not show 30 rows");
    state.counters["rows_fetched"] = double(fetched);
    state.counters["rows_shown"] = g.Grid()->GridModel().DataRows();
    Figures()["grid Ctrl+End"] = total / double(state.iterations());
}

void BM_Grid_PageDownX100(benchmark::State& state) {
    GridSide g;
    g.ds.Open();
    g.Paint();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass starts from the first row, so all passes page through the same part of the
        // table.
        g.Key(Qt::Key_Home, Qt::ControlModifier);
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i) g.Key(Qt::Key_PageDown);
        total += Ms(std::chrono::steady_clock::now() - t0);
    }
    // Averages over passes and then over keys: 4000 ms in 5 passes is 800 ms a pass, or 8 ms a
    // key.
    state.counters["ms_per_PageDown"] = total / double(state.iterations()) / 100.0;
    Figures()["grid PageDown"] = total / double(state.iterations()) / 100.0;
}

void BM_Grid_CtrlHomeFromTheEnd(benchmark::State& state) {
    GridSide g;
    g.ds.Open();
    g.Paint();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The way to the end is untimed; only the return to the first row and its repaint are
        // measured.
        g.Key(Qt::Key_End, Qt::ControlModifier);
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        g.Key(Qt::Key_Home, Qt::ControlModifier);
        total += Ms(std::chrono::steady_clock::now() - t0);
    }
    Figures()["grid Ctrl+Home"] = total / double(state.iterations());
}

// --- The same keys on the Qt view ---

void BM_QtView_OpenToFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        // The window, the model and the sizing are all made inside the timed loop here, and the
        // first pass also opens the shared connection.
        QtSide q;
        if (!q.Open()) state.SkipWithError("the Qt side shows no rows");
        benchmark::DoNotOptimize(q.model->rowCount());
    }
}

void BM_QtView_CtrlEndToLastRow(benchmark::State& state) {
    int presses = 0;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new object for each pass, because the fetched rows stay in the model and a second run
        // on it would find them already loaded.
        QtSide q;
        if (!q.Open()) {
            state.SkipWithError("the Qt side shows no rows");
            break;
        }
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        presses = q.ToLastRow();
        total += Ms(std::chrono::steady_clock::now() - t0);
        state.PauseTiming();
        state.counters["rows"] = q.model->rowCount();
        state.ResumeTiming();
    }
    state.counters["presses"] = presses;
    Figures()["qt Ctrl+End"] = total / double(state.iterations());
}

void BM_QtView_PageDownX100(benchmark::State& state) {
    QtSide q;
    if (!q.Open()) {
        state.SkipWithError("the Qt side shows no rows");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The model is kept between passes, so rows fetched during the first pass are already
        // loaded in the later ones.
        q.Key(Qt::Key_Home, Qt::ControlModifier);
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i) q.Key(Qt::Key_PageDown);
        total += Ms(std::chrono::steady_clock::now() - t0);
    }
    state.counters["ms_per_PageDown"] = total / double(state.iterations()) / 100.0;
    Figures()["qt PageDown"] = total / double(state.iterations()) / 100.0;
}

void BM_QtView_CtrlHomeFromTheEnd(benchmark::State& state) {
    QtSide q;
    if (!q.Open()) {
        state.SkipWithError("the Qt side shows no rows");
        return;
    }
    // Loads the whole table before timing starts, so that the single Ctrl+End in the loop reaches
    // the table's real last row.
    q.ToLastRow();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        q.Key(Qt::Key_End, Qt::ControlModifier);
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        q.Key(Qt::Key_Home, Qt::ControlModifier);
        total += Ms(std::chrono::steady_clock::now() - t0);
    }
    Figures()["qt Ctrl+Home"] = total / double(state.iterations());
}

// --- Peak memory of a process doing all the keys ---

double ChildPeakMb(benchmark::State& state, const char* kind) {
    std::string cmd = "'" + BinDir() + "/grid_bench' --child " + kind + " '" + J().file + "'";
    FILE* p = popen(cmd.c_str(), "r");
    long kb = 0;
    if (!p || std::fscanf(p, "%ld", &kb) != 1) state.SkipWithError("the child process failed");
    if (p) pclose(p);
    // On Linux ru_maxrss is in kilobytes, so 81920 becomes 80 MB.
    return double(kb) / 1024.0;
}

void BM_Grid_ProcessPeakMemory(benchmark::State& state) {
    double mb = 0;
    for (auto _ : state) mb = ChildPeakMb(state, "grid");
    state.counters["peak_MB"] = mb;
    Figures()["grid peak MB"] = mb;
}

void BM_QtView_ProcessPeakMemory(benchmark::State& state) {
    double mb = 0;
    for (auto _ : state) mb = ChildPeakMb(state, "qt");
    state.counters["peak_MB"] = mb;
    Figures()["qt peak MB"] = mb;
}

// Does the work of one side and prints its peak. The sides read DbFile() in their constructors, so
// the file name is stored first. When the Qt side shows no rows nothing is printed, and the
// parent's fscanf then reports the failure.
int Child(const std::string& kind, const std::string& file) {
    ChildFile() = file;
    if (kind == "grid") {
        GridSide g;
        g.ds.Open();
        g.Paint();
        g.Key(Qt::Key_End, Qt::ControlModifier);
        g.Key(Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 100; ++i) g.Key(Qt::Key_PageDown);
        g.Key(Qt::Key_End, Qt::ControlModifier);
        g.Key(Qt::Key_Home, Qt::ControlModifier);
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
    // The parent takes the first number on stdout, so nothing else may be printed before this
    // line.
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}

void Summary() {
    std::map<std::string, double>& f = Figures();
    std::fprintf(stderr, "\nsummary at %lld cars, %d rows in view:\n", (long long)J().cars, Rows);
    // A line appears only when both of its figures exist, as a filter on the command line may
    // leave some benchmarks out; testing with count also avoids the zero entries that [] would
    // add. A grid time of 20 ms against 4000 ms prints as 1/200, and the 1e-6 floor prevents a
    // division by zero.
    if (f.count("grid Ctrl+End") && f.count("qt Ctrl+End"))
        std::fprintf(stderr,
                     "  Ctrl+End to the last page: grid %.2f ms (target under 30 ms); QTableView over "
                     "QSqlTableModel %.0f ms; ratio 1/%.0f (target at least 1/100)\n",
                     f["grid Ctrl+End"], f["qt Ctrl+End"], f["qt Ctrl+End"] / std::max(f["grid Ctrl+End"], 1e-6));
    if (f.count("grid PageDown") && f.count("qt PageDown"))
        std::fprintf(stderr, "  PageDown: grid %.2f ms per key (target under 10 ms); Qt view %.2f ms\n",
                     f["grid PageDown"], f["qt PageDown"]);
    if (f.count("grid Ctrl+Home") && f.count("qt Ctrl+Home"))
        std::fprintf(stderr, "  Ctrl+Home from the end: grid %.2f ms; Qt view %.2f ms\n", f["grid Ctrl+Home"],
                     f["qt Ctrl+Home"]);
    if (f.count("grid peak MB") && f.count("qt peak MB"))
        std::fprintf(stderr, "  peak memory: grid process %.1f MB (target under 80 MB); Qt view process %.1f MB\n",
                     f["grid peak MB"], f["qt peak MB"]);
}

} // namespace

BENCHMARK(BM_Grid_OpenToFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtView_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Grid_CtrlEnd)->Unit(benchmark::kMillisecond);
// One iteration is fixed, because a single pass already loads the entire table into the model.
BENCHMARK(BM_QtView_CtrlEndToLastRow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Grid_PageDownX100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtView_PageDownX100)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Grid_CtrlHomeFromTheEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtView_CtrlHomeFromTheEnd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Grid_ProcessPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QtView_ProcessPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already set in the environment. This has to come before
    // QApplication, which picks its platform when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Checked before the benchmark library parses the arguments and before J(), so a child neither
    // runs benchmarks nor builds a journal; it still needs the QApplication above for its widgets.
    if (argc == 4 && std::string(argv[1]) == "--child") return Child(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    // Builds the journal now, so that its generation does not fall inside the first benchmark that
    // asks for the file.
    J();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Summary();
    return 0;
}
