// The hot list of a works book of 100,000 names (GARAGIO_BENCH_WORKS overrides the size), offscreen:
// for typed prefixes of 1 to 6 letters, the time from the search step (which runs when the user
// has paused typing for 300 ms; that pause is by design and not counted) until the list has read
// its first page into its grid's rows, beside SQLite reading the same rows by itself through its
// C API: the names that begin with the prefix, in the book's order, as many as the list shows (the
// floor). A third series adds the repaint of the list's window to each step.
// Each iteration searches the other of two prefixes of the same length, so that every step
// searches (the list skips a text it searched last).
#include "TDbCollation.h"
#include "TJournalSchema.h"
#include "dataaccess/TSaDb.h"
#include "framework/TCVDBBookHotList.h"
#include "framework/TCVDBGrid.h"
#include "framework/TCVGridModel.h"
#include "framework/TCVHotListWnd.h"

#include "controls/TCVEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string BinDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

void Configure(TSaDb& db, const std::string& file) {
    db.SetSaSysDllPath(BinDir());
    db.ConnectParams().LoginUid = "DBA";
    db.ConnectParams().LoginPwd = "SQL";
    db.ConnectParams().DatabaseFile = file;
    db.DbBase().Monitor().SetFileMap("GaragioBooksBench-" + std::to_string(getpid()));
}

const char* const Actions[] = {"Замена",       "Ремонт",   "Регулировка", "Диагностика", "Покраска", "Снятие",
                               "Установка",    "Проверка", "Промывка",    "Чистка",      "Сварка",   "Рихтовка",
                               "Балансировка", "Смазка",   "Подтяжка",    "Шлифовка",    "Прокачка", "Заправка"};
const char* const Objects[] = {"масла двигателя",    "тормозных колодок", "ремня ГРМ",     "свечей зажигания",
                               "воздушного фильтра", "амортизаторов",     "сцепления",     "генератора",
                               "стартера",           "радиатора",         "глушителя",     "ступичного подшипника",
                               "карбюратора",        "форсунок",          "рулевой рейки", "кузова"};

// Two prefixes of each length, 1 to 6 letters: the first of each pair is common, the second rarer.
const char* const Prefixes[][2] = {{"З", "Р"},       {"За", "Ре"},       {"Зам", "Рег"},
                                   {"Заме", "Регу"}, {"Замен", "Регул"}, {"Замена", "Регули"}};

struct Book {
    std::string dir, file;
    int works = 100000;

    Book() {
        if (const char* n = std::getenv("GARAGIO_BENCH_WORKS")) works = std::atoi(n);
        std::string tmpl = (std::filesystem::temp_directory_path() / "books_bench_XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        file = dir + "/garagio.data";
        const std::string cmd = "'" + BinDir() + "/garagio-dbinit' '" + file + "' >/dev/null";
        if (std::system(cmd.c_str()) != 0) std::abort();
        {
            TSaDb db;
            Configure(db, file);
            db.SetActive(true);
            CreateJournalSchema(db, GARAGIO_SCHEMA_FILE);
        }
        Fill();
    }
    ~Book() { std::filesystem::remove_all(dir); }

    // The names: an action, an object and a number, in no particular order of their keys.
    void Fill() const {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        dblib::TDbCollation::Register(db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO tblSprWorks (IdRec, sWorkName, fWorkRubleCost, fWorkDollarCost) "
                           "VALUES (?1, ?2, ?3, ?4)",
                           -1, &st, nullptr);
        const int actions = int(std::size(Actions));
        const int objects = int(std::size(Objects));
        for (int i = 0; i < works; ++i) {
            const int k = int((uint32_t(i) * 2654435761u) % uint32_t(works));
            const std::string name = std::string(Actions[k % actions]) + " " + Objects[(k / actions) % objects] + " " +
                                     std::to_string(k / (actions * objects) + 1);
            sqlite3_bind_int(st, 1, i + 1);
            sqlite3_bind_text(st, 2, name.data(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 3, 100 + k % 5000);
            sqlite3_bind_double(st, 4, (100 + k % 5000) / 30.0);
            if (sqlite3_step(st) != SQLITE_DONE) std::abort();
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        std::fprintf(stderr, "works book: %d names\n", works);
    }
};

Book& B() {
    static Book book;
    return book;
}

const char* Identity = "works";

void SetUpWorks(TSaDs* ds, TCVDSCenter* center) {
    ds->Close();
    ds->Filter().Clear();
    ds->SetTblNames("tblSprWorks");
    ds->SetTblKeys("IdRec");
    ds->SetTblFields("");
    ds->SetTblWhere("");
    ds->SetTblOrder("sWorkName '  '");
    ds->SetCursorType(cDynScroll);
    center->FieldProps().Clear();
    center->FieldProps().AddProp("IdRec")->SetFlags(fpHidden);
}

// The hot list under an edit box, as the journal opens it for a work name; with `paint` each step
// also includes the window's repaint.
void HotListSteps(benchmark::State& state, bool paint) {
    const auto& pair = Prefixes[state.range(0) - 1];
    TSaDb db;
    Configure(db, B().file);
    db.SetActive(true);
    TCVDBBookHotList list;
    list.SetDb(&db);
    QWidget form;
    TCVEdit edit(&form);
    edit.setGeometry(10, 10, 300, 24);
    form.resize(800, 400);
    form.show();
    QApplication::setActiveWindow(&form);
    edit.setFocus();
    while (!edit.hasFocus()) QApplication::processEvents();
    edit.setText(pair[1]);
    int rows = 0;
    QTimer poll; // the steps run once the list is up
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!list.Window()->isVisible()) return;
        poll.stop();
        int i = 0;
        for (auto _ : state) {
            edit.setText(pair[i++ % 2]);
            list.SearchNow();
            rows = list.Grid()->GridModel().DataRows();
            if (paint) QApplication::processEvents();
        }
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&edit, &escape);
    });
    poll.start();
    list.Run(&edit, Identity, SetUpWorks, hlFilter | hlBookBtn | hlPrefix, "sWorkName");
    state.counters["rows"] = rows;
    if (rows != TCVHotListWnd::GridRows)
        state.SkipWithError(("the first page is not full: " + std::to_string(rows)).c_str());
}

// From the search step to the first page in the grid's rows.
void BM_HotList_FirstPage(benchmark::State& state) { HotListSteps(state, false); }
// The same with the list's window painted again.
void BM_HotList_FirstPagePainted(benchmark::State& state) { HotListSteps(state, true); }

// SQLite by itself: the same first page of names that begin with the prefix, in the book's order,
// seeking the range of the prefix in the order's index.
void BM_RawSqlite_FirstPage(benchmark::State& state) {
    const auto& pair = Prefixes[state.range(0) - 1];
    sqlite3* db = nullptr;
    sqlite3_open_v2(B().file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    dblib::TDbCollation::Register(db);
    const std::string key = std::string("(coalesce(sWorkName, '  ') COLLATE ") + dblib::TDbCollation::Name + ")";
    const std::string sql = "SELECT * FROM tblSprWorks WHERE " + key + " >= ?1 AND " + key + " < ?2 ORDER BY " + key +
                            ", IdRec LIMIT " + std::to_string(TCVHotListWnd::GridRows);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    const std::string top(dblib::TDbCollation::Top);
    int i = 0;
    int rows = 0;
    for (auto _ : state) {
        const std::string from = pair[i++ % 2];
        const std::string to = from + top;
        sqlite3_bind_text(st, 1, from.data(), int(from.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, to.data(), int(to.size()), SQLITE_TRANSIENT);
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            ++rows;
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK(BM_HotList_FirstPage)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqlite_FirstPage)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HotList_FirstPagePainted)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    B();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
