/*
 * Checks a DBF file, opens it through shapelib and converts the fields of one current record at a
 * time. Open examines the raw file first, then shapelib's view of the header, and only then takes
 * over the handle and loads record 0. Next and Load move the position and refresh the deletion
 * mark, while field values are fetched from shapelib on demand by Raw. AsString, AsFloat and
 * AsDate all build on Raw and differ in how they treat text that does not parse: AsString returns
 * it, the other two raise.
 */
#include "dbf/TDbf.h"

#include "core/Text.h"
#include "dbf/EDbfError.h"
#include "dbf/TDbfCodec.h"

#include <shapefil.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// The path with its last part matched without regard to case when the path itself is missing.
std::string ResolveCase(const std::string& path) {
    // Errors go into ec instead of being thrown, so an unreadable folder just yields the path as
    // given, and the later open reports the failure.
    std::error_code ec;
    if (fs::exists(path, ec)) return path;
    fs::path p(path);
    fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    std::string want = p.filename().string();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Only the last part is replaced; the folder keeps its spelling and must match exactly.
        if (SameTextAscii(name, want)) return (p.parent_path() / name).string();
    }
    return path;
}

// shapelib opens the table and its .cpg through this, so both are found in any case.
SAFile OpenAnyCase(const char* name, const char* access) {
    // shapelib's default read, seek and close hooks work on a stdio FILE, so the stream can be
    // passed as its opaque handle.
    return reinterpret_cast<SAFile>(std::fopen(ResolveCase(name).c_str(), access));
}

// shapelib would print its complaints; the reader raises its own errors instead.
void IgnoreError(const char*) {}

// First header byte of the dBase, FoxBase and FoxPro table formats.
bool KnownVersion(unsigned char v) {
    // Open refuses a file whose first byte is not listed, before shapelib sees it.
    switch (v) {
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x43:
    case 0x63:
    case 0x83:
    case 0x8B:
    case 0x8E:
    case 0xCB:
    case 0xF5:
    case 0xFB: return true;
    default: return false;
    }
}

bool IsNumeric(char type) { return type == 'N' || type == 'F'; }

// A whole text as a number, "," taken as the decimal point too.
bool ParseNumber(std::string text, double& value) {
    // The text is a copy, so replacing commas leaves the caller's value alone: "12,5" parses as
    // 12.5.
    for (char& c : text)
        if (c == ',') c = '.';
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars accepts a leading minus but not a plus.
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text must be used up: "12a" fails, as does a number out of double's range.
    return ec == std::errc() && ptr == end;
}

// Eight digits are year, month and day, so "20240315" is 15 March 2024, and an impossible date
// returns false. The formatted form is tried only when fromText is set, which AsDate does for text
// fields.
bool ParseDate(const std::string& text, bool fromText, TDateTime& date) {
    if (text.size() == 8 && text.find_first_not_of("0123456789") == std::string::npos)
        return TryEncodeDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)), std::stoi(text.substr(6, 2)),
                             date);
    return fromText && TryStrToDate(text, date);
}

std::string Quoted(const std::string& s) { return "«" + s + "»"; }

} // namespace

// Owns the shapelib handle, so the table is closed on every path that drops it, including an
// exception inside Open.
struct TDbf::THandle {
    explicit THandle(DBFHandle h) : H(h) {}
    ~THandle() { DBFClose(H); }
    DBFHandle H;
};

// Defined here because the unique_ptr members need the complete THandle and TDbfCodec types to
// destroy them.
TDbf::TDbf() = default;
TDbf::~TDbf() = default;

std::string TDbf::FileName() const {
    std::string folder = FFilePath;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // Looks at the disk on each call; Open keeps its result in FOpenedFile so that later messages
    // name the file actually opened.
    return ResolveCase(folder + FTableName);
}

void TDbf::Open() {
    // The previous table goes first, so a file refused by the checks below leaves the object
    // closed.
    Close();
    std::string file = FileName();
    auto notDbf = [&] { return EDbfError("Файл " + Quoted(file) + " не является таблицей DBF."); };
    auto truncated = [&](long long promised, long long present) {
        return EDbfError("Файл " + Quoted(file) + " повреждён (обрезан): записей по заголовку " +
                         std::to_string(promised) + ", в файле " + std::to_string(present) + ".");
    };

    struct stat st {};
    if (stat(file.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) throw EDbfError("Не найден файл " + Quoted(file) + ".");
        throw EDbfError("Не удалось открыть файл " + Quoted(file) + ".");
    }
    // On Linux a folder can be opened for reading by fopen, so anything but a regular file is
    // refused here.
    if (!S_ISREG(st.st_mode)) throw notDbf();
    unsigned char head[32] = {};
    {
        std::FILE* f = std::fopen(file.c_str(), "rb");
        if (!f) {
            if (errno == EACCES) throw EDbfError("Нет доступа к файлу " + Quoted(file) + ".");
            throw EDbfError("Не удалось открыть файл " + Quoted(file) + ".");
        }
        size_t n = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
        // The fixed part of a DBF header takes 32 bytes; a shorter file cannot be a table.
        if (n < sizeof head || !KnownVersion(head[0])) throw notDbf();
    }

    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = OpenAnyCase;
    hooks.Error = IgnoreError;
    DBFHandle h = DBFOpenLL(file.c_str(), "rb", &hooks);
    if (!h) {
        // shapelib refuses a header it cannot read whole.
        long long headLen = head[8] | (head[9] << 8);
        // Header numbers are little-endian: bytes 10 27 00 00 (hex) give 10000 records. They are
        // read by hand because no handle exists to ask, and a file shorter than its own header is
        // reported as truncated with no records present.
        uint32_t promised = head[4] | (head[5] << 8) | (head[6] << 16) | (uint32_t(head[7]) << 24);
        if (st.st_size < headLen) throw truncated(promised, 0);
        throw notDbf();
    }
    // From here a throw closes the table through the local handle.
    auto handle = std::make_unique<THandle>(h);

    // A table has fields, and they fit in its records.
    int fields = DBFGetFieldCount(h);
    // The shortest record is the deletion mark and one byte of field.
    if (fields < 1 || h->nRecordLength < 2 || h->nRecords < 0) throw notDbf();
    for (int i = 0; i < fields; ++i)
        if (h->panFieldSize[i] < 1 || h->panFieldOffset[i] + h->panFieldSize[i] > h->nRecordLength) throw notDbf();
    long long promised = h->nRecords;
    // Counts whole records only: 1330 bytes with a header of 321 and records of 50 hold (1330 -
    // 321) / 50 = 20, so a promise of 21 is refused. Bytes beyond the promised records are
    // accepted.
    long long present = (static_cast<long long>(st.st_size) - h->nHeaderLength) / h->nRecordLength;
    if (present < promised) throw truncated(promised, std::max(0LL, present));

    const char* named = DBFGetCodePage(h);
    std::string codePage = TDbfCodec::CodePageName(named ? named : "");
    try {
        // The codec's constructor throws when iconv lacks the code page; that becomes an EDbfError
        // so callers handle a single type.
        FCodec = std::make_unique<TDbfCodec>(codePage);
    } catch (const std::invalid_argument&) {
        throw EDbfError("Файл " + Quoted(file) + ": неизвестная кодовая страница " + Quoted(named ? named : "") + ".");
    }

    // The handle is taken over only after all the checks, just before the position is reset and
    // the first record loaded.
    FHandle = std::move(handle);
    FOpenedFile = file;
    FRecordCount = h->nRecords;
    FRecNo = 0;
    Load();
}

// With the count at zero Eof() is true. The codec stays, so CodePage() still answers for the last
// table.
void TDbf::Close() {
    FHandle.reset();
    FRecordCount = 0;
    FRecNo = 0;
    FDeleted = false;
}

void TDbf::Next() {
    if (!FHandle || Eof()) return;
    ++FRecNo;
    Load();
}

// Refreshes the deletion mark for FRecNo. Deleted records are not skipped; the caller tests
// IsDeleted().
void TDbf::Load() {
    FDeleted = false;
    // An empty table or the position past the last record has nothing to read, and the mark stays
    // false.
    if (Eof()) return;
    const char* record = DBFReadTuple(FHandle->H, FRecNo);
    if (!record)
        throw EDbfError("Не удалось прочитать запись " + std::to_string(RecNo()) + " файла " + Quoted(FOpenedFile) +
                        ".");
    FDeleted = record[0] != ' ';
}

const std::string& TDbf::CodePage() const {
    // Static because the method returns a reference, which must outlive the call.
    static const std::string none;
    return FCodec ? FCodec->CodePage() : none;
}

int TDbf::FindField(const std::string& name) const {
    if (!FHandle) return -1;
    // shapelib compares field names without regard to case and gives -1 when none matches.
    return DBFGetFieldIndex(FHandle->H, name.c_str());
}

int TDbf::FieldByName(const std::string& name) const {
    int field = FindField(name);
    if (field < 0) throw EDbfError("В файле " + Quoted(FOpenedFile) + " нет поля " + Quoted(name) + ".");
    return field;
}

std::string TDbf::FieldName(int field) const {
    // Zero-filled, so a closed table gives an empty name.
    char name[XBASE_FLDNAME_LEN_READ + 1] = {};
    if (FHandle) DBFGetFieldInfo(FHandle->H, field, name, nullptr, nullptr);
    return name;
}

char TDbf::FieldType(int field) const { return FHandle ? DBFGetNativeFieldType(FHandle->H, field) : '\0'; }

std::string TDbf::Raw(int field) const {
    // A bad field number or the lack of a current record raises std::out_of_range, which a handler
    // for EDbfError does not catch.
    if (!FHandle || Eof() || field < 0 || field >= DBFGetFieldCount(FHandle->H))
        throw std::out_of_range("TDbf: no field " + std::to_string(field) + " in the current record");
    const char* text = DBFReadStringAttribute(FHandle->H, FRecNo, field);
    if (!text)
        throw EDbfError("Не удалось прочитать запись " + std::to_string(RecNo()) + " файла " + Quoted(FOpenedFile) +
                        ".");
    // Returned as a string of its own, because shapelib reuses its buffer for the next field.
    return text;
}

bool TDbf::IsBlank(const std::string& raw, char type) {
    if (raw.empty()) return true;
    // A number too wide for its field is commonly stored as stars, so "****" counts as blank; in a
    // text field the same stars are a value.
    if (IsNumeric(type)) return raw.find_first_not_of('*') == std::string::npos;
    if (type == 'D') return raw == "00000000" || raw == "0";
    return false;
}

void TDbf::FieldFail(int field, const std::string& text, const char* what) const {
    throw EDbfError("Файл " + Quoted(FOpenedFile) + ", запись " + std::to_string(RecNo()) + ", поле " +
                    Quoted(FieldName(field)) + ": " + Quoted(text) + " " + what + ".");
}

std::string TDbf::AsString(int field) const {
    std::string raw = Raw(field);
    char type = FieldType(field);
    if (IsNumeric(type)) {
        double value = 0;
        if (IsBlank(raw, type)) return std::string();
        // A malformed number is shown as stored, where AsFloat would raise.
        if (!ParseNumber(raw, value)) return raw;
        char text[32];
        // Fifteen significant digits hide binary rounding noise and drop trailing zeros: "12.500"
        // becomes "12.5".
        std::snprintf(text, sizeof text, "%.15g", value);
        return text;
    }
    if (type == 'D') {
        TDateTime date = 0;
        if (IsBlank(raw, type)) return std::string();
        return ParseDate(raw, false, date) ? DateToStr(date) : raw;
    }
    return FCodec->ToUtf8(raw);
}

double TDbf::AsFloat(int field) const {
    std::string raw = Raw(field);
    char type = FieldType(field);
    // Blank is tested before the type, so an empty field of any type gives 0.
    if (IsBlank(raw, type)) return 0;
    double value = 0;
    // Text fields may hold numbers as well; dates, logicals and other types raise even if their
    // text would parse.
    if ((type != 'C' && !IsNumeric(type)) || !ParseNumber(raw, value))
        FieldFail(field, FCodec->ToUtf8(raw), "не является числом");
    return value;
}

std::optional<TDateTime> TDbf::AsDate(int field) const {
    std::string raw = Raw(field);
    char type = FieldType(field);
    if (IsBlank(raw, type)) return std::nullopt;
    TDateTime date = 0;
    // A date field must hold the eight digits; the formatted date is accepted only from a text
    // field.
    if ((type != 'C' && type != 'D') || !ParseDate(FCodec->ToUtf8(raw), type == 'C', date))
        FieldFail(field, FCodec->ToUtf8(raw), "не является датой");
    return date;
}
