/*
 * Walks a dataset for a report, moving it only while it is active; FieldText has no such check, so
 * ask Eof first.
 */
#include "report/TQRDataSetSource.h"

#include "db/TDataSet.h"
#include "db/TField.h"

void TQRDataSetSource::First() {
    if (FDataSet.Active()) FDataSet.First();
}

void TQRDataSetSource::Next() {
    if (FDataSet.Active()) FDataSet.Next();
}

bool TQRDataSetSource::Eof() { return !FDataSet.Active() || FDataSet.Eof(); }

std::string TQRDataSetSource::FieldText(const std::string& fieldName) {
    return FDataSet.FieldByName(fieldName).DisplayText();
}
