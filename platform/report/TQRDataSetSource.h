#pragma once
// A report data source over a dataset of the program: it walks the records from the first and
// reads fields by name as their display text. A closed dataset is an empty source.

#include "report/TQRDataSource.h"

class TDataSet;

class TQRDataSetSource : public TQRDataSource {
public:
    explicit TQRDataSetSource(TDataSet& dataSet) : FDataSet(dataSet) {}

    void First() override;
    void Next() override;
    bool Eof() override;
    std::string FieldText(const std::string& fieldName) override;

    TDataSet& DataSet() const { return FDataSet; }

private:
    TDataSet& FDataSet;
};
