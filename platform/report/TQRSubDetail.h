#pragma once
// A sub-detail band: printed once for each record of its own data source, for each record of the
// report. Its group header prints before the records and its group footer after them, also when the
// source is empty unless PrintIfEmpty is off. The source is read from its first record each time.

#include "report/TQRBand.h"

class TQRDataSource;

class TQRSubDetail : public TQRBand {
public:
    TQRSubDetail(TQuickRep& report, std::string name, double height);
    ~TQRSubDetail() override;

    TQRBand& AddHeader(std::string name, double height);
    TQRBand& AddFooter(std::string name, double height);
    TQRBand* Header() const { return FHeader.get(); }
    TQRBand* Footer() const { return FFooter.get(); }

    TQRDataSource* DataSource = nullptr;
    bool PrintIfEmpty = true;

private:
    std::unique_ptr<TQRBand> FHeader;
    std::unique_ptr<TQRBand> FFooter;
};
