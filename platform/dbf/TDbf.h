#pragma once
// One dBase table of the old version, read record by record through shapelib.
//
// The table is named by a folder and a file name; on Linux the name is matched without regard to
// case, as the DOS program wrote DATES.DBF where the import asks for dates.dbf. Open checks that
// the file is a DBF table and holds every record its header promises, and positions on the first
// record; Next moves on until Eof. Fields are found by name (any case) and read as text (UTF-8,
// converted from the table's code page, blanks at both ends removed), as a number or as a date.
// Every failure raises EDbfError with a Russian message naming the file, and the record and the
// field where they apply.
//
// States: closed -> open (Open) -> closed (Close, or destruction).

#include "core/DateTime.h"

#include <memory>
#include <optional>
#include <string>

class TDbfCodec;

class TDbf {
public:
    TDbf();
    ~TDbf();
    TDbf(const TDbf&) = delete;
    TDbf& operator=(const TDbf&) = delete;

    // The folder of the tables; a trailing "/" may be given or not.
    void SetFilePath(const std::string& folder) { FFilePath = folder; }
    const std::string& FilePath() const { return FFilePath; }
    void SetTableName(const std::string& name) { FTableName = name; }
    const std::string& TableName() const { return FTableName; }
    // The path of the table: the file found in the folder under the table name in any case, else
    // the name as given.
    std::string FileName() const;

    void Open();
    void Close();
    bool Active() const { return FHandle != nullptr; }

    int RecordCount() const { return FRecordCount; }
    bool Eof() const { return FRecNo >= FRecordCount; }
    void Next();
    // 1 for the first record.
    int RecNo() const { return FRecNo + 1; }
    // Whether the current record carries the deletion mark (its first byte is not a blank).
    bool IsDeleted() const { return FDeleted; }
    // The iconv name of the code page the texts are read in.
    const std::string& CodePage() const;

    // Number of the field of that name, or -1.
    int FindField(const std::string& name) const;
    // As FindField; raises "В файле … нет поля …" when the table lacks it.
    int FieldByName(const std::string& name) const;
    std::string FieldName(int field) const;
    // 'C', 'N', 'F', 'D', 'L'...
    char FieldType(int field) const;

    // Numbers come as their shortest text ("12.5", "" when blank), dates as "dd.mm.yyyy".
    std::string AsString(int field) const;
    // A blank number is 0; a text that is no number raises.
    double AsFloat(int field) const;
    // None for a blank date; a text that is no date raises. Dates are "yyyymmdd"; a text field
    // may also hold "dd.mm.yyyy".
    std::optional<TDateTime> AsDate(int field) const;

    std::string AsString(const std::string& name) const { return AsString(FieldByName(name)); }
    double AsFloat(const std::string& name) const { return AsFloat(FieldByName(name)); }
    std::optional<TDateTime> AsDate(const std::string& name) const { return AsDate(FieldByName(name)); }

private:
    struct THandle;
    void Load();
    // The field's text as stored, without the blanks around it.
    std::string Raw(int field) const;
    // No value: an empty text, a number of stars or a zero date.
    static bool IsBlank(const std::string& raw, char type);
    [[noreturn]] void FieldFail(int field, const std::string& text, const char* what) const;

    std::string FFilePath, FTableName, FOpenedFile;
    std::unique_ptr<THandle> FHandle;
    std::unique_ptr<TDbfCodec> FCodec;
    int FRecordCount = 0;
    int FRecNo = 0;
    bool FDeleted = false;
};
