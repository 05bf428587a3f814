/*
 * Builds a sub-detail band, which owns at most one group header and one group footer, made on
 * request for the same report.
 */
#include "report/TQRSubDetail.h"

#include <utility>

TQRSubDetail::TQRSubDetail(TQuickRep& report, std::string name, double height)
    : TQRBand(report, rbSubDetail, std::move(name), height) {}

TQRSubDetail::~TQRSubDetail() = default;

TQRBand& TQRSubDetail::AddHeader(std::string name, double height) {
    // A second call destroys the earlier header, invalidating references to it.
    FHeader = std::make_unique<TQRBand>(Report(), rbGroupHeader, std::move(name), height);
    return *FHeader;
}

TQRBand& TQRSubDetail::AddFooter(std::string name, double height) {
    FFooter = std::make_unique<TQRBand>(Report(), rbGroupFooter, std::move(name), height);
    return *FFooter;
}
