// Values through parameters and result columns: every type with NULLs, Cyrillic text at its
// full declared length, long values in pieces, and dates against parameters of either kind.
#include "EngineFixture.h"

#include <cstring>
#include <functional>

namespace {

// Takes the month as 1 to 12 but stores it from 0, so March is held as 2. Fields not set here stay
// zero.
sqldatetime Stamp(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int us = 0) {
    sqldatetime t{};
    t.year = (int16_t)y;
    t.month = (uint8_t)(mo - 1);
    t.day = (uint8_t)d;
    t.hour = (uint8_t)h;
    t.minute = (uint8_t)mi;
    t.second = (uint8_t)s;
    t.microsecond = us;
    return t;
}

// Adds the 1 back to the month, so Stamp(2005, 3, 5) reads "2005-03-05 00:00:00.000000".
std::string StampText(const sqldatetime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%06d", t.year, t.month + 1, t.day, t.hour, t.minute,
                  t.second, t.microsecond);
    return buf;
}

// The bytes a variable holds, read by its type, as comparable text.
std::string Show(const sqlvar& v) {
    // The indicator decides first; for a NULL the buffer's content means nothing. A variable
    // without an indicator counts as not NULL.
    if (v.sqlind && *v.sqlind < 0) return "NULL";
    const char* p = static_cast<const char*>(v.sqldata);
    switch (v.sqltype & DT_TYPES) {
    case DT_INT: {
        int32_t x;
        // Copied out rather than read through a cast pointer, so the buffer need not be aligned
        // for the type. The wider types below do the same.
        std::memcpy(&x, p, 4);
        return std::to_string(x);
    }
    case DT_SMALLINT: {
        int16_t x;
        std::memcpy(&x, p, 2);
        return std::to_string(x);
    }
    case DT_TINYINT: return std::to_string((int)(int8_t)p[0]);
    case DT_BIGINT: {
        int64_t x;
        std::memcpy(&x, p, 8);
        return std::to_string(x);
    }
    case DT_DOUBLE: {
        double x;
        std::memcpy(&x, p, 8);
        // to_string prints six decimals, which is why 3.25 is expected as "3.250000".
        return std::to_string(x);
    }
    case DT_BIT: return std::to_string((int)p[0]);
    case DT_STRING: return p;
    case DT_VARCHAR:
    case DT_BINARY: {
        uint16_t n;
        std::memcpy(&n, p, 2);
        // The 16-bit length in front sets the size, so zero bytes inside the value survive.
        return std::string(p + 2, n);
    }
    case DT_TIMESTAMP_STRUCT: {
        sqldatetime t;
        std::memcpy(&t, p, 14);
        return StampText(t);
    }
    case DT_DECIMAL: {
        std::string hex;
        // sqllen packs the precision in its low byte and the scale in the next. Seven digits and a
        // sign take four bytes, shown as raw hex: -12345.67 gives "1234567d".
        for (int i = 0; i < DECIMAL_BYTES(DECIMAL_PRECISION(v.sqllen)); ++i) {
            char b[4];
            std::snprintf(b, sizeof b, "%02x", (unsigned char)p[i]);
            hex += b;
        }
        return hex;
    }
    default: return "?";
    }
}

// One column of the round-trip table: its declaration, the type and sqllen its parameter is bound
// with, and a function that writes the value into the bound buffer in that type's layout.
struct Case {
    const char* decl;
    int type;
    int len;
    std::function<void(void*)> set;
    const char* expect; // as Show gives it after the round trip
};

} // namespace

// Builds a table with one column per case, inserts a row of values and a row of NULLs through one
// prepared INSERT, then reads both back and compares them through Show.
TEST_F(EngineTest, EveryTypeRoundTripsWithNulls) {
    Client c;
    Connect(c);
    const Case cases[] = {
        {"INTEGER", DT_INT, 4,
         [](void* p) {
             int32_t x = -123456;
             std::memcpy(p, &x, 4);
         },
         "-123456"},
        {"SMALLINT", DT_SMALLINT, 2,
         [](void* p) {
             int16_t x = -1234;
             std::memcpy(p, &x, 2);
         },
         "-1234"},
        {"TINYINT", DT_TINYINT, 1, [](void* p) { *(int8_t*)p = 100; }, "100"},
        {"BIGINT", DT_BIGINT, 8,
         [](void* p) {
             int64_t x = 1234567890123LL;
             std::memcpy(p, &x, 8);
         },
         "1234567890123"},
        {"DOUBLE", DT_DOUBLE, 8,
         [](void* p) {
             double x = 3.25;
             std::memcpy(p, &x, 8);
         },
         "3.250000"},
        {"NUMERIC(7,2)", DT_DECIMAL, 7 | 2 << 8, [](void* p) { std::memcpy(p, "\x12\x34\x56\x7d", 4); },
         "1234567d"}, // -12345.67
        {"NUMERIC(6,2)", DT_DECIMAL, 6 | 2 << 8, [](void* p) { std::memcpy(p, "\x00\x00\x05\x0c", 4); },
         "0000050c"}, // 0.50
        {"CHAR(10)", DT_STRING, 31, [](void* p) { std::strcpy((char*)p, "Абвгдеёжзи"); }, "Абвгдеёжзи"},
        {"VARCHAR(13)", DT_VARCHAR, 42,
         [](void* p) {
             // The text has exactly the 13 characters the column declares but 24 bytes in UTF-8,
             // and the length prefix counts bytes, without the terminator.
             const char s[] = "№ Привет, мир";
             uint16_t n = sizeof s - 1;
             std::memcpy(p, &n, 2);
             std::memcpy((char*)p + 2, s, n);
         },
         "№ Привет, мир"},
        {"BINARY(3)", DT_BINARY, 6,
         [](void* p) {
             // A zero byte first and 0xff last show that the value is neither cut at a terminator
             // nor treated as text.
             uint16_t n = 3;
             std::memcpy(p, &n, 2);
             std::memcpy((char*)p + 2, "\x00\x01\xff", 3);
         },
         ""}, // compared below: it holds zero bytes
        {"DATE", DT_TIMESTAMP_STRUCT, 14,
         [](void* p) {
             auto t = Stamp(2005, 3, 5);
             std::memcpy(p, &t, 14);
         },
         "2005-03-05 00:00:00.000000"},
        {"TIME", DT_TIMESTAMP_STRUCT, 14,
         [](void* p) {
             // The structure has no form for a time alone, so the date part is 1899-12-30, and the
             // same date is expected back although the column stores just 13:45:10.
             auto t = Stamp(1899, 12, 30, 13, 45, 10);
             std::memcpy(p, &t, 14);
         },
         "1899-12-30 13:45:10.000000"},
        {"TIMESTAMP", DT_TIMESTAMP_STRUCT, 14,
         [](void* p) {
             // A leap day with a fraction. The structure returns all six digits, while the stored
             // text checked at the end is .12 on the server and .120000 in a file.
             auto t = Stamp(2024, 2, 29, 23, 59, 58, 120000);
             std::memcpy(p, &t, 14);
         },
         "2024-02-29 23:59:58.120000"},
        {"BIT", DT_BIT, 1, [](void* p) { *(char*)p = 1; }, "1"},
    };
    const int n = sizeof cases / sizeof cases[0];
    // The key comes first, so case i is column ci but sits at index i + 1 in both descriptors. The
    // stored-form check at the end relies on this numbering: c10 to c12 are the DATE, TIME and
    // TIMESTAMP cases, so a new case belongs after them.
    std::string create = "CREATE TABLE t (k INTEGER PRIMARY KEY";
    std::string insert = "INSERT INTO t VALUES (?";
    for (int i = 0; i < n; ++i) {
        create += ", c" + std::to_string(i) + " " + cases[i].decl;
        insert += ", ?";
    }
    Exec(c, create + ")");
    db_stmt_no ins = 0;
    dbpp_prepare_describe(&c.ca, nullptr, "esqlgate", &ins, (insert + ")").c_str(), nullptr, nullptr, 3, 0);
    ASSERT_OK(c);
    for (int row = 1; row <= 2; ++row) {
        Descriptor p((unsigned)n + 1);
        // Sets sqld to the number of question marks, 15 for 14 cases and the key. The types are
        // then replaced by those under test; the low bit marks a variable as nullable, which lets
        // the indicator carry a NULL.
        dbpp_describe(&c.ca, nullptr, "esqlgate", &ins, p.da, SQL_DESCRIBE_INPUT);
        ASSERT_EQ(p.da->sqld, n + 1);
        p[0].sqltype = DT_INT | 1;
        p[0].sqllen = 4;
        for (int i = 0; i < n; ++i) {
            p[i + 1].sqltype = (int16_t)(cases[i].type | 1);
            p[i + 1].sqllen = (int16_t)cases[i].len;
        }
        // Allocates data and indicators from the types and lengths just set, so it has to come
        // before any value is written.
        fill_sqlda(p.da);
        *p[0].sqlind = 0;
        std::memcpy(p[0].sqldata, &row, 4);
        for (int i = 0; i < n; ++i) {
            *p[i + 1].sqlind = row == 1 ? 0 : -1;
            // In the second row the buffers are left as they are; the indicator of -1 alone makes
            // the value NULL.
            if (row == 1) cases[i].set(p[i + 1].sqldata);
        }
        dbpp_execute_into(&c.ca, nullptr, "esqlgate", &ins, p.da, nullptr);
        ASSERT_OK(c);
    }
    sqlda* da = nullptr;
    OpenCursor(c, "c1", "SELECT * FROM t ORDER BY k", &da);
    ASSERT_EQ(da->sqld, n + 1);
    for (int row = 1; row <= 2; ++row) {
        dbpp_fetch(&c.ca, "c1", CUR_RELATIVE, 1, da, 0, 0);
        ASSERT_OK(c);
        for (int i = 0; i < n; ++i) {
            // Case 9 is the BINARY one. Its expected bytes start with zero, so the string is built
            // with an explicit length; from a plain char pointer it would come out empty.
            std::string expect = row == 2 ? "NULL" : i == 9 ? std::string("\x00\x01\xff", 3) : cases[i].expect;
            EXPECT_EQ(Show(da->sqlvar[i + 1]), expect) << cases[i].decl << " row " << row;
        }
    }
    free_filled_sqlda(da);
    // Stored forms: dates as ISO text, a midnight timestamp as the bare date.
    EXPECT_EQ(Column(c, "SELECT c10 || '|' || c11 || '|' || c12 FROM t WHERE k = 1"),
              std::vector<std::string>{OnServer() ? "2005-03-05|13:45:10|2024-02-29 23:59:58.12"
                                                  : "2005-03-05|13:45:10|2024-02-29 23:59:58.120000"});
}

// The inserts leave out id, and the rows are numbered 1 to 3 in order. Row 2 holds midnight as a
// bare date and row 3 is one second later, so the probes tell exact equality from a comparison by
// day.
TEST_F(EngineTest, DatesCompareWithDateAndTimestampParameters) {
    Client c;
    Connect(c);
    Exec(c, "CREATE TABLE d (id INTEGER PRIMARY KEY, dDate DATE, tStamp TIMESTAMP)");
    Exec(c, "INSERT INTO d (dDate, tStamp) VALUES ('2005-03-04', '2005-03-04 10:00:00')");
    Exec(c, "INSERT INTO d (dDate, tStamp) VALUES ('2005-03-05', '2005-03-05')");
    Exec(c, "INSERT INTO d (dDate, tStamp) VALUES ('2005-03-06', '2005-03-05 00:00:01')");
    // One condition with its parameter and the ids expected, joined by commas. For "dDate > ?"
    // with noon on 4 March, row 1 counts as midnight of that day and drops out, leaving "2,3".
    struct Probe {
        const char* where;
        int paramType;
        sqldatetime value;
        const char* rows;
    } probes[] = {
        {"dDate = ?", DT_TIMESTAMP_STRUCT, Stamp(2005, 3, 5), "2"},
        {"dDate >= ?", DT_TIMESTAMP_STRUCT, Stamp(2005, 3, 5), "2,3"},
        {"dDate > ?", DT_TIMESTAMP_STRUCT, Stamp(2005, 3, 4, 12), "2,3"},
        {"tStamp = ?", DT_TIMESTAMP_STRUCT, Stamp(2005, 3, 5), "2"},
        {"tStamp < ?", DT_TIMESTAMP_STRUCT, Stamp(2005, 3, 5, 0, 0, 1), "1,2"},
        {"tStamp >= ?", DT_DATE, Stamp(2005, 3, 5), "2,3"},
        {"dDate = ?", DT_TIMESTAMP, Stamp(2005, 3, 5), "2"},
    };
    for (auto& pr : probes) {
        Descriptor p(1);
        // No describe call fills this descriptor, so the count in use is set by hand.
        p.da->sqld = 1;
        p[0].sqltype = (int16_t)(pr.paramType | 1);
        // The structure takes 14 bytes; DT_DATE and DT_TIMESTAMP travel as zero-terminated text,
        // for which 30 bytes leave room.
        p[0].sqllen = pr.paramType == DT_TIMESTAMP_STRUCT ? 14 : 30;
        fill_sqlda(p.da);
        *p[0].sqlind = 0;
        // Only the structure form uses pr.value. The two text forms write a fixed 5 March 2005, so
        // a new probe of those types with another day needs a change here too.
        if (pr.paramType == DT_TIMESTAMP_STRUCT) std::memcpy(p[0].sqldata, &pr.value, 14);
        else if (pr.paramType == DT_DATE) std::strcpy((char*)p[0].sqldata, "2005-03-05");
        else std::strcpy((char*)p[0].sqldata, "2005-03-05 00:00:00.000");
        sqlda* da = nullptr;
        std::string sql = std::string("SELECT id FROM d WHERE ") + pr.where + " ORDER BY id";
        db_stmt_no no = OpenCursor(c, "dc", sql, &da, CUR_NOSCROLL, p.da);
        std::string rows;
        for (;;) {
            dbpp_fetch(&c.ca, "dc", CUR_RELATIVE, 1, da, 0, 0);
            if (c.ca.sqlcode) break;
            rows += (rows.empty() ? "" : ",") + Str(da->sqlvar[0]);
        }
        EXPECT_EQ(rows, pr.rows) << pr.where << " " << StampText(pr.value);
        dbpp_dropstmt(&c.ca, nullptr, "esqlgate", &no);
        free_filled_sqlda(da);
    }
    // Ordering mixes both forms correctly, and typed literals compare as dates.
    EXPECT_EQ(Column(c, "SELECT id FROM d ORDER BY tStamp DESC"), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(Column(c, "SELECT id FROM d WHERE dDate = date('2005-03-05')"), std::vector<std::string>{"2"});
}

// Declared lengths count characters, not bytes: the CHAR(10) value takes 20 bytes in UTF-8 and the
// VARCHAR(5) value 12. Both must come back whole.
TEST_F(EngineTest, CyrillicTextFillsItsDeclaredLengthExactly) {
    Client c;
    Connect(c);
    Exec(c, "CREATE TABLE t (s CHAR(10), v VARCHAR(5))");
    Exec(c, "INSERT INTO t VALUES ('ЁжиковЯЩЮЪ', 'Эхо№—')");
    sqlda* da = nullptr;
    OpenCursor(c, "c1", "SELECT s, v FROM t", &da);
    dbpp_fetch(&c.ca, "c1", CUR_RELATIVE, 1, da, 0, 0);
    ASSERT_OK(c);
    EXPECT_EQ(Str(da->sqlvar[0]), "ЁжиковЯЩЮЪ");
    EXPECT_EQ(Str(da->sqlvar[1]), "Эхо№—");
    // Zero means the value is neither NULL nor truncated.
    EXPECT_EQ(da->sqlvar[0].sqlind[0], 0);
    free_filled_sqlda(da);
    // Eleven characters, one too many. Called directly because Exec would record the expected
    // error as a test failure.
    dbpp_execute_imm(&c.ca, "INSERT INTO t (s) VALUES ('ЁжиковЯЩЮЪж')", 1);
    EXPECT_EQ(c.Error(), "-638: Значение слишком длинное для столбца s");
}

TEST_F(EngineTest, LongValuesAreReadInPieces) {
    Client c;
    Connect(c);
    Exec(c, "CREATE TABLE t (id INTEGER PRIMARY KEY, b LONG BINARY, s LONG VARCHAR)");
    std::string hex7000;
    for (int i = 0; i < 7000; ++i) {
        char h[3];
        // The term i / 256 shifts the pattern from one block of 256 to the next: byte 0 is 00 and
        // byte 256 is 01. Without it the bytes would repeat every 256, and a piece read from a
        // wrong offset could still match.
        std::snprintf(h, sizeof h, "%02X", (i * 7919 + i / 256) & 0xff);
        hex7000 += h;
    }
    Exec(c, "INSERT INTO t (b, s) VALUES (x'" + hex7000 + "', 'Длинный текст')");
    Exec(c, "INSERT INTO t (b, s) VALUES (NULL, NULL)");
    Exec(c, "INSERT INTO t (b, s) VALUES (x'', '')");
    sqlda* da = nullptr;
    OpenCursor(c, "c1", "SELECT id, b, s FROM t ORDER BY id", &da);
    // OpenCursor kept the described type here and set the length to 0, so the fetch has no buffer
    // to fill and the content is read by dbpp_get_data.
    EXPECT_EQ(da->sqlvar[1].sqlname.length, DT_LONGBINARY | 1);
    EXPECT_EQ(da->sqlvar[1].sqldata, nullptr);
    // Still needed, as it puts the cursor on the row that dbpp_get_data reads from.
    dbpp_fetch(&c.ca, "c1", CUR_RELATIVE, 1, da, 0, 0);
    ASSERT_OK(c);
    // The gateway's reading descriptor: nullable binary, 3002 bytes after a 16-bit length.
    std::vector<char> buf(2 + 3002);
    int16_t ind = 0;
    Descriptor piece(1);
    piece.da->sqld = 1;
    piece[0].sqltype = DT_BINARY | 1;
    piece[0].sqllen = 3002;
    piece[0].sqldata = buf.data();
    piece[0].sqlind = &ind;
    std::string all;
    std::vector<std::pair<uint32_t, int>> seen;
    uint32_t offset = 0;
    for (;;) {
        // Columns count from 1, so 2 is b; the offset is in bytes from 0.
        dbpp_get_data(&c.ca, "c1", 2, offset, piece.da, 0);
        ASSERT_OK(c);
        uint16_t n;
        std::memcpy(&n, buf.data(), 2);
        all.append(buf.data() + 2, n);
        seen.push_back({offset, n});
        // Each piece reports the length of the whole value, not of the piece.
        EXPECT_EQ(SQLCOUNT(&c.ca), 7000);
        // A positive indicator means the piece was cut short and more follows; the last piece
        // gives 0.
        if (ind <= 0) break;
        offset += n;
    }
    // Two full pieces and the rest: 7000 - 6004 = 996.
    EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, int>>{{0, 3002}, {3002, 3002}, {6004, 996}}));
    EXPECT_EQ(all.size(), 7000u);
    // Sends the assembled bytes back as a literal, so the database itself confirms that they equal
    // the stored value, not just that the size is right.
    EXPECT_EQ(Column(
                  c, "SELECT count(*) FROM t WHERE b = x'" +
                         [&] {
                             std::string hex;
                             // unsigned char matters: a negative plain char would be widened to
                             // eight hex digits and cut by the small buffer, turning EF into FF.
                             for (unsigned char ch : all) {
                                 char h[3];
                                 std::snprintf(h, sizeof h, "%02X", ch);
                                 hex += h;
                             }
                             return hex;
                         }() +
                         "'"),
              std::vector<std::string>{"1"});
    // Column used a cursor of its own, so c1 is still on the first row. The text is read through
    // the same binary descriptor, and its 13 characters make 25 bytes.
    dbpp_get_data(&c.ca, "c1", 3, 0, piece.da, 0);
    EXPECT_EQ(std::string(buf.data() + 2, 25), "Длинный текст");
    EXPECT_EQ(ind, 0);
    dbpp_fetch(&c.ca, "c1", CUR_RELATIVE, 1, da, 0, 0);
    dbpp_get_data(&c.ca, "c1", 2, 0, piece.da, 0);
    ASSERT_OK(c);
    // A negative indicator marks the NULL of the second row.
    EXPECT_LT(ind, 0);
    dbpp_get_data(&c.ca, "c1", 9, 0, piece.da, 0);
    EXPECT_EQ(c.Error(), "-188: Неверный аргумент: номер столбца");
    // An empty value is no NULL: one empty piece, total length 0.
    dbpp_fetch(&c.ca, "c1", CUR_RELATIVE, 1, da, 0, 0);
    for (unsigned column : {2u, 3u}) {
        // Preset to a value that would mean NULL, so the 0 checked below has to come from the
        // call.
        ind = -5;
        dbpp_get_data(&c.ca, "c1", column, 0, piece.da, 0);
        ASSERT_OK(c);
        uint16_t n = 1;
        std::memcpy(&n, buf.data(), 2);
        EXPECT_EQ(n, 0) << column;
        EXPECT_EQ(ind, 0) << column;
        EXPECT_EQ(SQLCOUNT(&c.ca), 0) << column;
    }
    free_filled_sqlda(da);
}

// Assembles a binary and a text value in variables across several statements, stores them in a
// row, and then checks the errors for missing and duplicate variables.
TEST_F(EngineTest, ServerVariablesHoldValuesAssembledInPieces) {
    Client c;
    Connect(c);
    Exec(c, "CREATE TABLE t (id INTEGER PRIMARY KEY, b LONG BINARY, s LONG VARCHAR)");
    Exec(c, "CREATE VARIABLE vData LONG BINARY");
    Exec(c, "CREATE VARIABLE vText LONG VARCHAR");
    Exec(c, "SET vData = ''");
    Exec(c, "SET vText = 'Начало'");
    // Pieces arrive as parameters of a prepared SET, as the gateway sends them.
    for (const char* piece : {"\x01\x00\x02", "\xff"}) {
        // strlen would stop at the zero byte inside the first piece and give 1 instead of 3, so
        // the length is chosen by the first byte.
        size_t n = piece[0] == '\xff' ? 1 : 3;
        // Created and dropped again in each pass; a leftover from the first would make the second
        // CREATE fail with -261, as checked for vText below.
        Exec(c, "CREATE VARIABLE sUniBuf LONG BINARY");
        db_stmt_no no = 0;
        dbpp_prepare_describe(&c.ca, nullptr, "esqlgate", &no, "SET sUniBuf = :rcPiece", nullptr, nullptr, 2, 0);
        ASSERT_OK(c);
        std::vector<char> buf(2 + 3002);
        uint16_t len = (uint16_t)n;
        std::memcpy(buf.data(), &len, 2);
        std::memcpy(buf.data() + 2, piece, n);
        int16_t ind = 0;
        Descriptor p(1);
        p.da->sqld = 1;
        p[0].sqltype = DT_BINARY;
        p[0].sqllen = 3002;
        p[0].sqldata = buf.data();
        p[0].sqlind = &ind;
        dbpp_execute_into(&c.ca, nullptr, "esqlgate", &no, p.da, nullptr);
        ASSERT_OK(c);
        dbpp_dropstmt(&c.ca, nullptr, "esqlgate", &no);
        // Appends in order: 01 00 02 from the first pass, then FF, giving 010002FF.
        Exec(c, "SET vData = vData || sUniBuf");
        Exec(c, "DROP VARIABLE sUniBuf");
    }
    Exec(c, "SET vText = vText || ' и конец'");
    Exec(c, "INSERT INTO t (b, s) VALUES (vData, vText)");
    // Also asks for the stored type, to show that joining the pieces kept the value binary. The
    // function names differ between the two back ends.
    EXPECT_EQ(Column(c, OnServer() ? "SELECT upper(encode(b, 'hex')) || ' ' || pg_typeof(b) || ' ' || s FROM t"
                                   : "SELECT hex(b) || ' ' || typeof(b) || ' ' || s FROM t"),
              std::vector<std::string>{OnServer() ? "010002FF bytea Начало и конец" : "010002FF blob Начало и конец"});
    Exec(c, "DROP VARIABLE vData");
    // The variable is already gone, so this second drop must fail. vText was not dropped, which is
    // why creating it again fails next.
    dbpp_execute_imm(&c.ca, "DROP VARIABLE vData", 1);
    EXPECT_EQ(c.Error(), "-260: Переменная не найдена: vData");
    dbpp_execute_imm(&c.ca, "CREATE VARIABLE vText LONG VARCHAR", 1);
    EXPECT_EQ(c.Error(), "-261: Переменная уже существует: vText");
    dbpp_execute_imm(&c.ca, "SET nosuch = 1", 1);
    EXPECT_EQ(c.Error(), "-260: Переменная не найдена: nosuch");
}
