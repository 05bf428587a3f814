#pragma once
// What a report reads its records from: a cursor over rows whose fields it asks for as text. The
// report never runs statements of its own; the program hands it a source over its datasets.

#include <string>

class TQRDataSource {
public:
    virtual ~TQRDataSource() = default;

    virtual void First() = 0;
    virtual void Next() = 0;
    // Past the last record; true at once for an empty or closed source.
    virtual bool Eof() = 0;
    // The number of records when known cheaply, else -1 (for the progress of a preview).
    virtual int RecordCount() { return -1; }
    // The display text of a field of the current record.
    virtual std::string FieldText(const std::string& fieldName) = 0;
};
