// Model-based test of TSaDs. Random operations from a printed seed run against the dataset over
// the table tblM (idRec, sName, iVal) and against a reference model of the same rows (DsModel.h):
// moves, bookmarks, searches, posts, inserts, deletes, refreshes, filter and order changes, data
// links of several sizes and another connection changing rows. After every operation the active
// record and its values, Bof, Eof, IsEmpty and the rows of every data link are compared, and after
// every change the table itself. A failing sequence is cut down to the shortest one that still
// fails, which is printed with the seed.
//
// The ordinary run takes a fixed set of shapes and seeds and lasts seconds.
//   GARAGIO_DS_MODEL_SEEDS=n   n more seeds (from 1000), each drawing its own shape and rows
//   GARAGIO_DS_MODEL_SEED=s    seed s alone (as in a failure's report)
//   GARAGIO_DS_MODEL_OPS=k     operations per drawn seed (default 3000)
#include "DsFixture.h"
#include "DsModel.h"

#include "core/Text.h"
#include "db/DbConsts.h"
#include "db/TDataLink.h"
#include "db/TDataSource.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <sstream>

namespace {

// NULL and short texts of which some begin others, "A" and "AB" or "B" and "BA". With so few
// values, ties in the order and several hits for one search are common.
const std::optional<std::string> kNames[] = {std::nullopt, "A", "AB", "B", "BA", "C"};
// Orders that the kOrder operation switches between. The last one is empty and leaves the keys
// alone to order the records.
const std::vector<std::string> kKeyedOrders = {
    "sName", "sName desc", "sName ' '", "sName desc ' '", "iVal desc, sName", "iVal 0, sName desc", ""};

// Words of shapes that order text as a dictionary: mixed-case Cyrillic and Latin, "ё" beside
// "е", blanks and digits, so that many differ only in case or in "ё" (from the number r, one
// of 1000; NULL for some).
std::optional<std::string> WordName(int r) {
    static const char* const kPieces[] = {"е", "ё", "Е", "Ё", "ж", "Ж", "ва", "ВА", "Ваз", "з",
                                          "a", "A", "b", "B", " ", "1", "9",  "0",  "я",   "й"};
    // Every thirteenth number gives NULL, 0 included.
    if (r % 13 == 0) return std::nullopt;
    std::string name;
    // One to three pieces, picked by the base-20 digits of r / 3. For r = 100 there are 2 pieces
    // and x is 33: piece 13 is "B", then x is 1 and piece 1 is "ё", giving "Bё".
    for (int n = 1 + r % 3, x = r / 3; n > 0; --n, x /= 20) name += kPieces[x % 20];
    return name;
}

// A text with its letters turned to capitals, to small letters, or left (by r).
std::string Recased(const std::string& s, int r) {
    // Used on search and filter texts, so that they often differ from the stored name in case
    // alone.
    return r % 3 == 0 ? AnsiUpperCase(s) : r % 3 == 1 ? AnsiLowerCase(s) : s;
}

// The first n characters of a UTF-8 text.
std::string Leading(const std::string& s, size_t n) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so they are taken along with the byte
    // before them and the cut never splits a letter. For "ёA" and n = 1, k goes to 1, then over
    // the second byte of "ё" to 2. A text shorter than n characters comes back whole.
    size_t k = 0;
    for (; k < s.size() && n > 0; --n)
        for (++k; k < s.size() && ((unsigned char)s[k] & 0xC0) == 0x80;) ++k;
    return s.substr(0, k);
}

// Everything that sets one run apart from another: how the dataset is set up, what is attached to
// it and what the table holds. The operations themselves come from MakeOps.
struct TShape {
    std::string Name;
    bool Keyed = true;  // dsTable, cDynScroll, TblKeys idRec: every operation
    bool Query = false; // otherwise dsQuery, else dsTable without keys: reading operations only
    TSaCursorType Cursor = cDynScroll;
    bool PrimaryKey = true;
    // kOrder picks among these, while a shape without keys keeps its only one throughout.
    std::vector<std::string> Orders = {"sName"}; // the first is the starting one
    int InitBufSize = 0;
    // One data link per entry, the number being its buffer count.
    std::vector<int> Links;
    int Rows = 0;
    // When set, a filter event hides the records whose iVal is a multiple of 3, zero included. A
    // NULL stays visible.
    bool EventFilter = false;
    // When false, soInsertInToCursor is taken out of the options.
    bool InsertInToCursor = true;
    bool Words = false; // names from WordName, searches and filters by text

    // Names for edits and inserts made through the dataset, from the same set as the initial rows.
    std::optional<std::string> NameOf(int r) const { return Words ? WordName(r) : kNames[r % 6]; }

    std::string Describe() const {
        std::ostringstream out;
        out << Name << ": "
            << (Keyed   ? "keyed"
                : Query ? "query"
                        : "table without keys")
            << " cursor " << int(Cursor) << (PrimaryKey ? ", primary key" : ", no primary key") << ", order \""
            << Orders[0] << "\", InitBufSize " << InitBufSize << ", links";
        for (int n : Links) out << " " << n;
        out << ", " << Rows << " rows" << (EventFilter ? ", record filter event" : "")
            << (InsertInToCursor ? "" : ", inserts by statement") << (Words ? ", dictionary words" : "");
        return out.str();
    }
};

// One operation with raw random numbers, read against the model when it runs, so that an
// operation stays meaningful when others are cut from the sequence.
struct TOp {
    // The order matters: MakeOps matches its weights to these kinds by position, and shapes
    // without keys draw only from those before kEditPost. A new kind needs a weight at the same
    // place.
    enum TKind {
        kFirst,
        kLast,
        kMoveBy,
        kBookmark,
        kGoto,
        kLocateId,
        kLocateName,
        kLocateNext,
        kRefresh,
        kLinkSize,
        kReopen,
        // Keyed shapes only.
        kEditPost,
        kInsertPost,
        kDelete,
        kExternal,
        kFilter,
        kOrder,
    } Kind;
    // Raw numbers from 0 to 999, reduced by each operation to the range it needs. Only kMoveBy
    // differs: MakeOps replaces its A with the signed step.
    int A = 0, B = 0, C = 0, D = 0;
};

// A type of its own, so that Run can tell a failed comparison from an exception thrown by the
// dataset.
struct TMismatch : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A link that reads the ids of its rows as a grid paints them.
class TRowLink : public TDataLink {
public:
    std::vector<int> Ids() {
        std::vector<int> ids;
        // Fields read from the link's active row, so painting moves that row through all the
        // others. It has to be put back, or later reads of the dataset would come from the wrong
        // record.
        int saved = ActiveRecord();
        for (int row = 0; row < RecordCount(); ++row) {
            SetActiveRecord(row);
            ids.push_back(DataSet()->FieldByName("IDREC").AsInteger());
        }
        SetActiveRecord(saved);
        return ids;
    }
};

// The text goes between the quotes as it is, so a name must not contain a quote. Those from kNames
// and WordName have none.
std::string Lit(const std::optional<std::string>& s) { return s ? "'" + *s + "'" : "NULL"; }
std::string Lit(const std::optional<int>& v) { return v ? std::to_string(*v) : "NULL"; }
// Multiples of 6 give NULL, other numbers their last digit: 12 gives NULL, 13 gives 3.
std::optional<int> ValueOf(int r) { return r % 6 == 0 ? std::nullopt : std::optional<int>(r % 10); }

} // namespace

// Uses two connections. The dataset under test runs on Db, while Other creates the table, makes
// the changes of another user and reads the rows back, so that the check does not depend on the
// dataset. RunSeed leads the work: rows and operations are drawn, Run plays them, and after a
// failure Shrink plays shorter versions until the report can be written.
class TSaDsModel : public DsFixture {
protected:
    void SetUp() override {
        DsFixture::SetUp();
        Configure(Other);
        Other.SetActive(true);
    }

    // Runs a text on the other connection.
    void OtherExec(const std::string& sql) { TSaDsBase(&Other.DbBase()).ExecImmediate(sql); }

    void ResetTable(const TShape& shape, const std::vector<TModelRow>& rows) {
        OtherExec("DROP TABLE IF EXISTS tblM");
        OtherExec(std::string("CREATE TABLE tblM (idRec INTEGER") + (shape.PrimaryKey ? " PRIMARY KEY" : "") +
                  ", sName VARCHAR(20), iVal INTEGER)");
        // Rows go in batches of 500 per statement: 1200 rows take three, the last with 200. An
        // empty list sends no INSERT at all.
        for (size_t at = 0; at < rows.size(); at += 500) {
            std::string sql = "INSERT INTO tblM (idRec, sName, iVal) VALUES ";
            for (size_t i = at; i < std::min(rows.size(), at + 500); ++i)
                sql += (i > at ? ", (" : "(") + std::to_string(rows[i].Id) + ", " + Lit(rows[i].Name) + ", " +
                       Lit(rows[i].Val) + ")";
            OtherExec(sql);
        }
    }

    std::vector<TModelRow> TableRows() {
        TSaDsBase ds(&Other.DbBase());
        // Ordered by idRec because Check sorts the model's rows the same way before it compares
        // the two lists.
        ds.OpenCursor("SELECT idRec, sName, iVal FROM tblM ORDER BY idRec", TSaDsBase::cfNoScroll, nullptr);
        std::vector<TModelRow> rows;
        while (ds.Fetch(true, false, 1) == TSaDsBase::fsOk) {
            TVariant id, name, val;
            ds.ReadColumn(true, 0, Other.Translator(), id);
            ds.ReadColumn(true, 1, Other.Translator(), name);
            ds.ReadColumn(true, 2, Other.Translator(), val);
            TModelRow row{id.AsInteger(), std::nullopt, std::nullopt};
            // NULL stays an empty optional, so it is never taken for an empty text or a zero.
            if (!name.IsNull()) row.Name = name.AsString();
            if (!val.IsNull()) row.Val = val.AsInteger();
            rows.push_back(row);
        }
        return rows;
    }

    static std::vector<TModelRow> MakeRows(std::mt19937& rng, const TShape& shape) {
        std::vector<TModelRow> rows;
        int id = 0;
        for (int i = 0; i < shape.Rows; ++i) {
            // Ids grow by 1 to 3, so they are unique but leave gaps.
            id += 1 + int(rng() % 3);
            auto name = shape.Words ? WordName(int(rng() % 1000)) : kNames[rng() % 6];
            rows.push_back({id, name, ValueOf(int(rng() % 60))});
        }
        // The rows are inserted in random order. An order that the dataset fails to ask for then
        // does not come out right by accident.
        std::shuffle(rows.begin(), rows.end(), rng);
        return rows;
    }

    static std::vector<TOp> MakeOps(std::mt19937& rng, const TShape& shape, int count) {
        // Weights per kind; editing kinds only on keyed shapes.
        const int weights[] = {4, 4, 30, 5, 6, 4, 3, 3, 3, 2, 1, 6, 5, 4, 3, 2, 2};
        // The enumerators before kEditPost are the reading kinds, so that one serves as their
        // count. The distribution then takes just the first weights.
        int kinds = shape.Keyed ? TOp::kOrder + 1 : TOp::kEditPost;
        std::discrete_distribution<int> pick(weights, weights + kinds);
        std::vector<TOp> ops;
        for (int i = 0; i < count; ++i) {
            // Braces evaluate the draws from left to right, so a seed gives the same operation
            // everywhere. Function arguments would not promise that order.
            TOp op{TOp::TKind(pick(rng)), int(rng() % 1000), int(rng() % 1000), int(rng() % 1000), int(rng() % 1000)};
            if (op.Kind == TOp::kMoveBy) {
                // Mostly Next and Prior, sometimes a page, now and then further.
                int r = op.A % 10;
                // For A = 7, B = 30 and an even C, the middle case gives 1 + 30 % 12 = 7 and the
                // direction makes it -7. The furthest step is 40.
                int step = r < 6 ? 1 : r < 9 ? 1 + op.B % 12 : 1 + op.B % 40;
                op.A = op.C % 2 ? step : -step;
            }
            ops.push_back(op);
        }
        return ops;
    }

    // Draws everything from the seed alone, so the number in a report is enough to rebuild the
    // shape. The order of the draws is part of that: a draw added in between changes what every
    // seed means.
    static TShape ShapeFromSeed(uint32_t seed) {
        std::mt19937 rng(seed);
        TShape s;
        s.Name = "seed " + std::to_string(seed);
        int mode = int(rng() % 10);
        // Seven modes in ten are keyed tables, two are queries, and the one left over is a table
        // without keys.
        s.Keyed = mode < 7;
        s.Query = mode == 7 || mode == 8;
        const int bufSizes[] = {0, 2, 3, 4, 5, 7, 30, 40};
        s.InitBufSize = bufSizes[rng() % 8];
        const int linkSizes[] = {1, 10, 25};
        for (int n = int(rng() % 3); n > 0; --n) s.Links.push_back(linkSizes[rng() % 3]);
        const int rowCounts[] = {0, 1, 2, 3, 5, 10, 30, 200, 1000, 3000};
        s.Rows = rowCounts[rng() % 10];
        s.PrimaryKey = rng() % 2;
        s.EventFilter = rng() % 5 == 0;
        s.InsertInToCursor = rng() % 3 != 0;
        if (s.Keyed) {
            // Window searches (under a record filter event) fold Latin letters only: words need SQL searches.
            s.Words = seed % 2 == 0 && !s.EventFilter;
            s.Orders = kKeyedOrders;
            // The drawn order goes to the front as the starting one. The others stay in the list
            // for kOrder to switch to.
            std::swap(s.Orders[0], s.Orders[rng() % s.Orders.size()]);
        } else {
            // Each of these ends in idRec, so no two records tie. Without TblKeys nothing else
            // would fix the sequence in which equal names come back, and the model could not
            // predict it.
            const char* orders[] = {"sName, idRec", "sName desc, idRec", "iVal desc, sName, idRec"};
            s.Orders = {orders[rng() % 3]};
            if (s.Query) s.Cursor = TSaCursorType(rng() % 3);
        }
        return s;
    }

    // Runs a sequence on a fresh table; "" when it passes, else what went wrong, with the index of
    // the failing operation and the trace of what ran.
    std::string Run(const TShape& shape, const std::vector<TModelRow>& initial, const std::vector<TOp>& ops,
                    size_t* failedAt, std::string* trace);

    // The shortest sequence (cut from ops, which fails) that still fails.
    std::vector<TOp> Shrink(const TShape& shape, const std::vector<TModelRow>& initial, std::vector<TOp> ops);

    // Plays one seed and reports a failure without ending the test, so the seeds after it still
    // run.
    void RunSeed(uint32_t seed, const TShape& shape, int opCount);

    TSaDb Other;
};

namespace {

// Drives the dataset and the model side by side. Apply performs an operation on both, works out
// from the model what the dataset should have answered, and ends in Check, which compares what
// both show. The first difference is thrown as a TMismatch and ends the run. The shape is held by
// reference and has to outlive the object.
class TModelRun {
public:
    TModelRun(TSaDb& db, const TShape& shape, std::function<std::vector<TModelRow>()> tableRows,
              std::function<void(const std::string&)> otherExec)
        : S(shape), TableRows(std::move(tableRows)), OtherExec(std::move(otherExec)) {
        Ds.SetSaDb(&db);
        if (shape.Keyed || !shape.Query) {
            Ds.SetDsType(dsTable);
            Ds.SetTblNames("tblM");
            if (shape.Keyed) Ds.SetTblKeys("idRec");
            Ds.SetTblOrder(shape.Orders[0]);
        } else {
            Ds.SetQuerySql("SELECT idRec, sName, iVal FROM tblM ORDER BY " + shape.Orders[0]);
        }
        Ds.SetCursorType(shape.Cursor);
        Ds.InitBufSize = shape.InitBufSize;
        if (!shape.InsertInToCursor) Ds.Options.Exclude(soInsertInToCursor);
        if (shape.EventFilter) {
            Ds.OnFilterRecord = [](TDataSet& ds, bool& accept) {
                TField& val = ds.FieldByName("IVAL");
                // Keeps a NULL and values such as 1 or 5, and hides 0, 3, 6 and 9. The model's
                // filter has to follow the same rule, or every comparison would fail.
                accept = val.IsNull() || val.AsInteger() % 3 != 0;
            };
        }
        Source.SetDataSet(&Ds);
        for (int n : shape.Links) {
            // Each link is allocated separately so that its address stays the same while the
            // vector grows: the data source knows it by then.
            Links.push_back(std::make_unique<TRowLink>());
            Links.back()->SetBufferCount(n);
            Links.back()->SetDataSource(&Source);
        }
        M.Order = ParseModelOrder(shape.Orders[0]);
        M.EventFilter = shape.EventFilter;
    }

    // The model is given the rows just written, and both sides start on the first visible record.
    // The table needs no check yet.
    void Start(const std::vector<TModelRow>& rows) {
        M.Rows = rows;
        Ds.Open();
        M.First();
        Check(false);
    }

    void Apply(const TOp& op);
    void Check(bool withTable);
    std::string Trace;

private:
    void Expect(bool ok, const std::string& what) {
        if (!ok) throw TMismatch(what);
    }
    // Returns a copy, so callers can keep the row as it was while the operation changes the
    // model's rows.
    std::optional<TModelRow> ActiveRow() const {
        if (!M.Active) return std::nullopt;
        return *M.Find(*M.Active);
    }
    // An id above all present ones. With 40 as the highest and a gap of 5 it is 40 + 1 + 2 = 43,
    // and an empty table gives 1 to 3.
    int NewId(int gap) const {
        int id = 0;
        for (const TModelRow& r : M.Rows) id = std::max(id, r.Id);
        return id + 1 + gap % 3;
    }
    // Writes both fields, clearing those that are NULL in the row. The dataset must already be in
    // edit or insert state.
    void SetValues(const TModelRow& row) {
        if (row.Name) Ds.FieldByName("SNAME").SetAsString(*row.Name);
        else Ds.FieldByName("SNAME").Clear();
        if (row.Val) Ds.FieldByName("IVAL").SetAsInteger(*row.Val);
        else Ds.FieldByName("IVAL").Clear();
    }
    // Where a keyed dataset stands after repositioning on the record it stood on (the first
    // visible record when there was none).
    std::optional<int> Reseek(const std::optional<TModelRow>& old) const {
        if (old) return M.SeekFrom(*old);
        std::vector<int> ids = M.VisibleIds();
        return ids.empty() ? std::nullopt : std::optional<int>(ids.front());
    }
    void Log(const std::string& text) { Trace += "  " + text + "\n"; }

    const TShape& S;
    std::function<std::vector<TModelRow>()> TableRows;
    std::function<void(const std::string&)> OtherExec;
    // Members are destroyed in reverse order: the links go before the source and the source before
    // the dataset, so nothing is left attached to an object already gone.
    TSaDs Ds;
    TDataSource Source;
    std::vector<std::unique_ptr<TRowLink>> Links;
    TDsModel M;
    // Each bookmark with the id it was taken on. They are kept for the whole run, so old ones get
    // used after refreshes, deletes and a reopening.
    std::vector<std::pair<TBookmark, int>> Marks;
};

void TModelRun::Check(bool withTable) {
    std::vector<int> ids = M.VisibleIds();
    Expect(Ds.IsEmpty() == ids.empty(), "IsEmpty " + std::to_string(Ds.IsEmpty()));
    Expect(Ds.Bof() == M.Bof, "Bof " + std::to_string(Ds.Bof()));
    Expect(Ds.Eof() == M.Eof, "Eof " + std::to_string(Ds.Eof()));
    // With nothing visible there are no values to compare; the flags above have covered that case.
    if (!ids.empty()) {
        TModelRow shown{Ds.FieldByName("IDREC").AsInteger(), std::nullopt, std::nullopt};
        if (!Ds.FieldByName("SNAME").IsNull()) shown.Name = Ds.FieldByName("SNAME").AsString();
        if (!Ds.FieldByName("IVAL").IsNull()) shown.Val = Ds.FieldByName("IVAL").AsInteger();
        Expect(M.Active && shown == *M.Find(*M.Active),
               "active record " + Describe(shown) + ", expected " + (M.Active ? Describe(*ActiveRow()) : "none"));
    }
    for (size_t k = 0; k < Links.size(); ++k) {
        TRowLink& link = *Links[k];
        std::vector<int> rows = link.Ids();
        std::string name = "link " + std::to_string(k) + " (" + std::to_string(link.BufferCount()) + " rows)";
        // A link must show as many rows as it can: with room for 25 and 3 visible records it shows
        // 3.
        size_t wanted = std::min(size_t(link.BufferCount()), ids.size());
        Expect(rows.size() == wanted,
               name + " shows " + std::to_string(rows.size()) + " rows, expected " + std::to_string(wanted));
        if (rows.empty()) continue;
        auto at = std::find(ids.begin(), ids.end(), rows[0]);
        // The rows must be an unbroken stretch of the visible ids, wherever it starts. With ids 4
        // 7 9 12, a link showing 7 9 passes and one showing 7 12 fails. The length test comes
        // first so that equal does not read past the end.
        bool run = at != ids.end() && size_t(ids.end() - at) >= rows.size() && std::equal(rows.begin(), rows.end(), at);
        std::string shown;
        for (int id : rows) shown += " " + std::to_string(id);
        Expect(run, name + " shows rows that do not follow each other:" + shown);
        int active = link.ActiveRecord();
        // The link's own active row has to hold the record the model stands on, not just some row
        // of the right stretch.
        Expect(active >= 0 && active < int(rows.size()) && rows[size_t(active)] == *M.Active,
               name + " has the active record on row " + std::to_string(active) + " of" + shown);
    }
    if (withTable) {
        std::vector<TModelRow> expected = M.Rows;
        std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.Id < b.Id; });
        std::vector<TModelRow> actual = TableRows();
        if (actual != expected) {
            std::string diff;
            // Only the rows that differ are listed, first those found in the table, then those
            // expected in their place.
            for (const TModelRow& r : actual)
                if (std::find(expected.begin(), expected.end(), r) == expected.end()) diff += " " + Describe(r);
            diff += " instead of";
            for (const TModelRow& r : expected)
                if (std::find(actual.begin(), actual.end(), r) == actual.end()) diff += " " + Describe(r);
            Expect(false, "the table holds" + diff);
        }
    }
}

void TModelRun::Apply(const TOp& op) {
    // The visible ids before the operation. Positions for moves, searches and deletes are worked
    // out from this list, also after the dataset has changed.
    std::vector<int> ids = M.VisibleIds();
    bool table = false;
    switch (op.Kind) {
    case TOp::kFirst:
        Log("First");
        Ds.First();
        M.First();
        break;
    case TOp::kLast:
        Log("Last");
        Ds.Last();
        M.Last();
        break;
    case TOp::kMoveBy: {
        Log("MoveBy(" + std::to_string(op.A) + ")");
        // MoveBy returns the signed distance really covered. From the third of ten records, a move
        // by -5 has to return -2.
        int moved = Ds.MoveBy(op.A);
        std::optional<int> before = M.Active;
        M.MoveBy(op.A);
        auto pos = [&](const std::optional<int>& id) {
            return id ? int(std::find(ids.begin(), ids.end(), *id) - ids.begin()) : 0;
        };
        Expect(moved == pos(M.Active) - pos(before), "MoveBy moved " + std::to_string(moved));
        break;
    }
    case TOp::kBookmark:
        // An operation that makes no sense in the current state is passed over without a log line
        // or a check. This happens often once others have been cut from the sequence.
        if (ids.empty()) return;
        Log("bookmark #" + std::to_string(Marks.size()) + " on " + std::to_string(*M.Active));
        Marks.emplace_back(Ds.GetBookmark(), *M.Active);
        break;
    case TOp::kGoto: {
        if (Marks.empty()) return;
        size_t slot = size_t(op.A) % Marks.size();
        int id = Marks[slot].second;
        Log("GotoBookmark #" + std::to_string(slot) + " (record " + std::to_string(id) + ")");
        const TModelRow* row = M.Find(id);
        bool there = row && M.Visible(*row);
        bool valid = Ds.BookmarkValid(Marks[slot].first);
        // With keys, a bookmark must be valid exactly when its record is visible. Without keys it
        // may also be refused for a record that is there, so only the agreement with GotoBookmark
        // is tested below.
        if (S.Keyed) Expect(valid == there, "BookmarkValid " + std::to_string(valid));
        // Checked before the jump: asking whether a bookmark is valid must not move the dataset.
        Check(false);
        bool went = true;
        try {
            Ds.GotoBookmark(Marks[slot].first);
        } catch (const EDatabaseError& e) {
            // The only refusal accepted is that the record was not found. Any other message is a
            // mismatch.
            Expect(std::string(e.what()) == DbConsts::SRecordNotFound, std::string("GotoBookmark failed: ") + e.what());
            went = false;
        }
        Expect(went == valid, "GotoBookmark " + std::string(went ? "went" : "failed") + " though BookmarkValid said " +
                                  std::to_string(valid));
        if (went) {
            Expect(there, "GotoBookmark went to a record that is not there");
            // Only a jump that went moves the model. After a refusal the final Check thus demands
            // that the current record has stayed.
            M.Settle(id);
        }
        break;
    }
    case TOp::kLocateId: {
        // One time in five, or with no rows left, the id starts from 100000. MakeRows gives at
        // most 3 per row, so such an id stands for a missing record.
        int id = op.A % 5 == 0 || M.Rows.empty() ? 100000 + op.B : M.Rows[size_t(op.B) % M.Rows.size()].Id;
        Log("Locate idRec " + std::to_string(id));
        const TModelRow* row = M.Find(id);
        bool expected = row && M.Visible(*row);
        bool found = Ds.Locate("idRec", {TVariant(int32_t(id))}, 0);
        Expect(found == expected, "Locate found " + std::to_string(found));
        if (found) M.Settle(id);
        break;
    }
    case TOp::kLocateName:
    case TOp::kLocateNext: {
        bool next = op.Kind == TOp::kLocateNext;
        if (next && ids.empty()) return;
        std::string value = next ? std::string(1, "ABC"[op.A % 3]) : kNames[op.A % 6].value_or("");
        if (S.Words) {
            value = Recased(WordName(op.A).value_or(""), op.D);
            // Cut to one or two characters so that the prefix has a fair chance of fitting further
            // names.
            if (next) value = Leading(value, 1 + size_t(op.D % 2));
        }
        bool partial = next || op.B % 2;
        bool backward = next && op.C % 2;
        auto matches = [&](int id) {
            const std::optional<std::string>& name = M.Find(id)->Name;
            // A NULL name is found by an empty text and by no other.
            if (!name) return value.empty();
            return partial ? StartsWithText(*name, value) : CompareText(*name, value) == 0;
        };
        std::optional<int> expected;
        int pos = M.Active ? int(std::find(ids.begin(), ids.end(), *M.Active) - ids.begin()) : 0;
        // Locate looks from the first visible record on and takes the first hit. ExLocate starts
        // beside the current one and leaves it out: backward from position 4 it tries 3, 2, 1, 0.
        if (!next) {
            for (int id : ids)
                if (!expected && matches(id)) expected = id;
        } else {
            for (int i = backward ? pos - 1 : pos + 1; i >= 0 && i < int(ids.size()) && !expected;
                 i += backward ? -1 : 1)
                if (matches(ids[size_t(i)])) expected = ids[size_t(i)];
        }
        bool found;
        if (next) {
            Log(std::string("ExLocate ") + (backward ? "backward" : "forward") + " sName '" + value + "%'");
            found = Ds.ExLocate((backward ? 4 : 8) | 1, "sName", nullptr, {TVariant(value)});
        } else {
            Log("Locate sName '" + value + (partial ? "%'" : "'"));
            found = Ds.Locate("sName", {TVariant(value)}, partial ? TLocateOptions(loPartialKey) : 0);
        }
        Expect(found == bool(expected), "search found " + std::to_string(found));
        // After a search without a hit the model stays where it is, so Check also proves that the
        // dataset did not move.
        if (found) M.Settle(expected);
        break;
    }
    case TOp::kRefresh: {
        Log("Refresh");
        std::optional<TModelRow> old = ActiveRow();
        Ds.Refresh();
        // Keyed datasets look for their place again from the old row. For the other shapes no
        // operation changes rows, so the same record simply stays current.
        M.Settle(S.Keyed ? Reseek(old) : M.Active);
        break;
    }
    case TOp::kLinkSize: {
        if (Links.empty()) return;
        const int sizes[] = {1, 3, 10, 25};
        TRowLink& link = *Links[size_t(op.A) % Links.size()];
        int size = sizes[op.B % 4];
        Log("link " + std::to_string(size_t(op.A) % Links.size()) + " to " + std::to_string(size) + " rows");
        // The model has nothing to update: the Check that follows demands the new number of rows
        // and the unchanged active record.
        link.SetBufferCount(size);
        break;
    }
    case TOp::kReopen:
        Log("Close, Open");
        // Order and filter are not reset in the model, so the dataset has to keep them across the
        // reopening.
        Ds.Close();
        Ds.Open();
        M.First();
        break;
    case TOp::kEditPost: {
        if (ids.empty()) return;
        TModelRow row = *ActiveRow();
        // 0 changes the name, 1 the value, 2 both. With 3 the record is posted with no field
        // touched.
        int what = op.A % 4;
        if (what == 0 || what == 2) row.Name = S.NameOf(op.B);
        if (what == 1 || what == 2) row.Val = ValueOf(op.C);
        Log("Edit " + Describe(*ActiveRow()) + " to " + Describe(row) + ", Post");
        Ds.Edit();
        if (what != 3) SetValues(row);
        Ds.Post();
        // At its new place; when the filters hide it now, the record after that place.
        *M.Find(row.Id) = row;
        M.Settle(M.SeekFrom(row));
        table = true;
        break;
    }
    case TOp::kInsertPost: {
        TModelRow row{NewId(op.D), S.NameOf(op.B), ValueOf(op.C)};
        bool append = op.A % 3 == 0;
        Log(std::string(append ? "Append " : "Insert ") + Describe(row) + ", Post");
        // Both calls must end alike: once posted, the record stands where the order puts it, not
        // where it was inserted.
        if (append) Ds.Append();
        else Ds.Insert();
        Ds.FieldByName("IDREC").SetAsInteger(row.Id);
        SetValues(row);
        Ds.Post();
        M.Rows.push_back(row);
        M.Settle(M.SeekFrom(row));
        table = true;
        break;
    }
    case TOp::kDelete: {
        if (ids.empty()) return;
        Log("Delete " + Describe(*ActiveRow()));
        int pos = int(std::find(ids.begin(), ids.end(), *M.Active) - ids.begin());
        Ds.Delete();
        M.Erase(*M.Active);
        // The record after the deleted one becomes current, or the one before it at the end. With
        // 3 5 9, deleting 5 leads to 9 and deleting 9 leads to 5. Ids start at 1, so -1 can mean
        // that none is left.
        int near = pos + 1 < int(ids.size()) ? ids[size_t(pos) + 1] : pos > 0 ? ids[size_t(pos) - 1] : -1;
        M.Settle(near < 0 ? std::nullopt : std::optional<int>(near));
        table = true;
        break;
    }
    case TOp::kExternal: {
        std::optional<TModelRow> old = ActiveRow();
        // A generator of its own, seeded from the operation, keeps these choices independent of
        // how many draws other operations made.
        std::mt19937 rng(uint32_t(op.B));
        // One to three changes pile up before a single refresh, so the current record itself may
        // have moved or gone by then.
        for (int n = 1 + op.A % 3; n > 0; --n) {
            int kind = int(rng() % 3);
            if (kind == 0 || M.Rows.empty()) {
                TModelRow row{NewId(int(rng() % 3)), kNames[rng() % 6], ValueOf(int(rng() % 60))};
                Log("other connection: insert " + Describe(row));
                OtherExec("INSERT INTO tblM (idRec, sName, iVal) VALUES (" + std::to_string(row.Id) + ", " +
                          Lit(row.Name) + ", " + Lit(row.Val) + ")");
                M.Rows.push_back(row);
            } else if (kind == 1) {
                TModelRow& row = M.Rows[rng() % M.Rows.size()];
                row.Name = kNames[rng() % 6];
                row.Val = ValueOf(int(rng() % 60));
                Log("other connection: update to " + Describe(row));
                OtherExec("UPDATE tblM SET sName = " + Lit(row.Name) + ", iVal = " + Lit(row.Val) +
                          " WHERE idRec = " + std::to_string(row.Id));
            } else {
                int id = M.Rows[rng() % M.Rows.size()].Id;
                Log("other connection: delete " + std::to_string(id));
                OtherExec("DELETE FROM tblM WHERE idRec = " + std::to_string(id));
                M.Erase(id);
            }
        }
        Log("Refresh");
        Ds.Refresh();
        // Reseek gets the row as the dataset last knew it, not with the values the other
        // connection has written since.
        M.Settle(Reseek(old));
        table = true;
        break;
    }
    case TOp::kFilter: {
        std::optional<TModelRow> old = ActiveRow();
        Ds.Filter().Clear();
        M.FilterMin.reset();
        M.FilterName.reset();
        if (S.Words && op.A % 4 == 1) {
            // Text filters come up for word shapes only, one time in four. Another quarter leaves
            // no filter, and the rest filter by number: A = 10 gives iVal >= 3.
            M.FilterName = Recased(WordName(op.B).value_or(""), op.C);
            Ds.Filter().AddCond(nullptr, TSaFlt::ckGreaterEqual, TVariant(*M.FilterName), "sName");
        } else if (op.A % 4 != 0) {
            M.FilterMin = op.A % 7;
            Ds.Filter().AddCond(nullptr, 4, TVariant(int32_t(*M.FilterMin)), "iVal");
        }
        Log(M.FilterName  ? "filter sName >= '" + *M.FilterName + "', Refresh"
            : M.FilterMin ? "filter iVal >= " + std::to_string(*M.FilterMin) + ", Refresh"
                          : "no filter, Refresh");
        Ds.Refresh();
        M.Settle(Reseek(old));
        break;
    }
    case TOp::kOrder: {
        const std::string& order = S.Orders[size_t(op.A) % S.Orders.size()];
        if (order == Ds.TblOrder()) return;
        Log("TblOrder \"" + order + "\"");
        std::optional<TModelRow> old = ActiveRow();
        // No refresh follows, so setting the order on an open dataset must by itself sort the
        // records anew and find the current one again.
        Ds.SetTblOrder(order);
        M.Order = ParseModelOrder(order);
        M.Settle(Reseek(old));
        break;
    }
    }
    // Reading the whole table back is left to small ones. Above 300 rows a wrong write shows only
    // through the records the dataset and its links display.
    Check(table && M.Rows.size() <= 300);
}

} // namespace

std::string TSaDsModel::Run(const TShape& shape, const std::vector<TModelRow>& initial, const std::vector<TOp>& ops,
                            size_t* failedAt, std::string* trace) {
    // The table is rebuilt before the dataset exists, so each replay starts from the same rows
    // whatever the one before it did.
    ResetTable(shape, initial);
    TModelRun run(
        Db, shape, [this] { return TableRows(); }, [this](const std::string& sql) { OtherExec(sql); });
    // Declared outside the try block so that it still holds the failing operation's index
    // afterwards. It is 0 when opening failed, and the number of operations when all passed.
    size_t i = 0;
    std::string failure;
    try {
        run.Start(initial);
        for (; i < ops.size(); ++i) run.Apply(ops[i]);
    } catch (const TMismatch& e) {
        failure = e.what();
    } catch (const std::exception& e) {
        // Any exception out of the dataset counts as a failure too, which lets Shrink work on it
        // in the same way.
        failure = std::string("exception: ") + e.what();
    }
    if (failedAt) *failedAt = i;
    // Apply logs an operation before it runs it, so the last line of the trace is the one that
    // failed.
    if (trace) *trace = run.Trace;
    return failure;
}

std::vector<TOp> TSaDsModel::Shrink(const TShape& shape, const std::vector<TModelRow>& initial, std::vector<TOp> ops) {
    auto start = std::chrono::steady_clock::now();
    // Plays a candidate and, when it fails, also drops the operations after the failing one. Any
    // failure is accepted, even with another message than the first.
    auto fails = [&](std::vector<TOp>& candidate) {
        size_t at = 0;
        if (Run(shape, initial, candidate, &at, nullptr).empty()) return false;
        candidate.resize(std::min(candidate.size(), at + 1));
        return true;
    };
    size_t parts = 2;
    // The time limit is looked at between rounds, so a round already begun is finished.
    while (ops.size() >= 2 && std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
        // Rounded up so that the chunks cover everything: 10 operations in 4 parts give chunks of
        // 3, 3, 3 and 1.
        size_t chunk = (ops.size() + parts - 1) / parts;
        bool cut = false;
        for (size_t from = 0; from < ops.size(); from += chunk) {
            std::vector<TOp> candidate(ops.begin(), ops.begin() + long(from));
            candidate.insert(candidate.end(), ops.begin() + long(std::min(ops.size(), from + chunk)), ops.end());
            if (fails(candidate)) {
                ops = std::move(candidate);
                // With one chunk gone, one part fewer keeps the chunk size about the same for the
                // next round.
                parts = std::max<size_t>(parts - 1, 2);
                cut = true;
                break;
            }
        }
        if (!cut) {
            // At this point the chunks were single operations and none could be left out, so the
            // sequence cannot be cut further this way. Otherwise the chunks are halved and tried
            // again.
            if (parts >= ops.size()) break;
            parts = std::min(ops.size(), parts * 2);
        }
    }
    return ops;
}

void TSaDsModel::RunSeed(uint32_t seed, const TShape& shape, int opCount) {
    // One generator makes the rows first and the operations after them. Swapping the two would
    // give every seed another meaning.
    std::mt19937 rng(seed);
    std::vector<TModelRow> initial = MakeRows(rng, shape);
    std::vector<TOp> ops = MakeOps(rng, shape, opCount);
    size_t at = 0;
    std::string failure = Run(shape, initial, ops, &at, nullptr);
    if (failure.empty()) return;
    // Operations after the failing one never ran, so they are dropped before the slow part begins.
    ops.resize(at + 1);
    ops = Shrink(shape, initial, ops);
    std::string trace;
    // Played once more for the trace and the message: the shortened sequence may fail differently
    // from the first run, and the report shows both.
    std::string last = Run(shape, initial, ops, &at, &trace);
    ADD_FAILURE() << "seed " << seed << ", " << shape.Describe() << "\nfirst failure: " << failure
                  << "\nshortest failing sequence (" << ops.size() << " operations), failing with: " << last
                  << "\n  Open\n"
                  << trace;
}

TEST_F(TSaDsModel, FixedSeedsOverEveryShape) {
    std::vector<TShape> shapes;
    auto keyed = [&](std::string name, std::string order, bool pk, int bufSize, std::vector<int> links, int rows) {
        TShape s;
        s.Name = std::move(name);
        s.PrimaryKey = pk;
        s.Orders = kKeyedOrders;
        // The starting order goes in front of the common list, so it can occur twice and be drawn
        // a little more often by kOrder.
        s.Orders.insert(s.Orders.begin(), order);
        s.InitBufSize = bufSize;
        s.Links = std::move(links);
        s.Rows = rows;
        shapes.push_back(s);
        // The pointer is good only until the next shape is added, as the vector may then move its
        // elements. Callers use it in the same statement.
        return &shapes.back();
    };
    keyed("nullable order", "sName", true, 7, {25, 10}, 200);
    keyed("descending, no primary key", "sName desc", false, 0, {10}, 30);
    keyed("substitute", "sName ' '", true, 30, {1}, 3);
    keyed("descending numbers with a substitute", "iVal desc 0, sName", true, 5, {25}, 60)->EventFilter = true;
    keyed("keys only, from empty", "", false, 2, {}, 0)->InsertInToCursor = false;
    keyed("large", "iVal, sName desc", true, 0, {25}, 2000);
    auto reading = [&](std::string name, bool query, TSaCursorType cursor, std::string order, int bufSize,
                       std::vector<int> links, int rows) {
        TShape s;
        s.Name = std::move(name);
        s.Keyed = false;
        s.Query = query;
        s.Cursor = cursor;
        // A single order, ending in idRec as the model needs for shapes without keys.
        s.Orders = {std::move(order)};
        s.InitBufSize = bufSize;
        s.Links = std::move(links);
        s.Rows = rows;
        shapes.push_back(s);
    };
    reading("query", true, cDynScroll, "sName desc, idRec", 4, {10}, 50);
    reading("query without scrolling", true, cNoScroll, "iVal desc, sName, idRec", 0, {25, 1}, 40);
    reading("insensitive query", true, cInsensitive, "sName, idRec", 40, {10}, 100);
    reading("table without keys", false, cDynScroll, "iVal, sName, idRec", 3, {10}, 40);
    // Text in the engine's dictionary order: thousands of names, many equal but for case or "ё".
    keyed("dictionary words", "sName", true, 0, {25, 3}, 3000)->Words = true;
    keyed("dictionary words, descending with a substitute", "sName desc ' '", false, 4, {10}, 300)->Words = true;

    const char* only = std::getenv("GARAGIO_DS_MODEL_SEED");
    for (size_t i = 0; i < shapes.size(); ++i) {
        // The seed is the shape's place in the list, so a shape inserted in the middle changes the
        // runs of all that follow.
        uint32_t seed = uint32_t(i + 1);
        // A seed of 1000 or more matches no shape here and leaves the work to the other test.
        if (only && std::strtoul(only, nullptr, 10) != seed) continue;
        // Large tables get half the operations to keep the ordinary run short.
        RunSeed(seed, shapes[i], shapes[i].Rows > 1000 ? 150 : 300);
    }
}

// Seeds drawn from the environment: each draws its shape and rows.
TEST_F(TSaDsModel, SeedsFromTheEnvironment) {
    const char* count = std::getenv("GARAGIO_DS_MODEL_SEEDS");
    const char* only = std::getenv("GARAGIO_DS_MODEL_SEED");
    // Runs when a number of seeds is given, or a single seed from 1000 up. Lower ones belong to
    // the fixed shapes.
    if (!count && !(only && std::strtoul(only, nullptr, 10) >= 1000)) GTEST_SKIP() << "GARAGIO_DS_MODEL_SEEDS not set";
    int ops = std::getenv("GARAGIO_DS_MODEL_OPS") ? std::atoi(std::getenv("GARAGIO_DS_MODEL_OPS")) : 3000;
    std::vector<uint32_t> seeds;
    // A single seed takes precedence, and the count is then ignored.
    if (only) seeds.push_back(uint32_t(std::strtoul(only, nullptr, 10)));
    else
        for (int i = 0; i < std::atoi(count); ++i) seeds.push_back(uint32_t(1000 + i));
    for (uint32_t seed : seeds) {
        TShape shape = ShapeFromSeed(seed);
        // Printed and flushed before the run, so that a crash or a hang still tells which seed
        // caused it.
        std::printf("%s\n", shape.Describe().c_str());
        std::fflush(stdout);
        RunSeed(seed, shape, ops);
    }
    std::printf("%zu seeds, %lld operations\n", seeds.size(), (long long)seeds.size() * ops);
}
