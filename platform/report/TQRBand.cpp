/*
 * Builds the content of a band: labels that start in the report's font and at most one child,
 * which the band owns and which points back to it.
 */
#include "report/TQRBand.h"

#include "report/TQuickRep.h"

#include <stdexcept>
#include <utility>

TQRBand::TQRBand(TQuickRep& report, TQRBandType type, std::string name, double height)
    : Height(height), FReport(report), FType(type), FName(std::move(name)) {}

TQRBand::~TQRBand() = default;

TQRLabel& TQRBand::AddLabel(std::string name, double left, double top, double width, double height,
                            std::string caption) {
    // Labels are held by pointer, so the returned reference stays valid as more are added.
    FLabels.push_back(std::make_unique<TQRLabel>(std::move(name), left, top, width, height, FReport.Font));
    FLabels.back()->Caption = std::move(caption);
    return *FLabels.back();
}

// Names are not checked for duplicates; the first label added wins.
TQRLabel* TQRBand::FindLabel(const std::string& name) const {
    for (const auto& label : FLabels)
        if (label->Name == name) return label.get();
    return nullptr;
}

TQRBand& TQRBand::AddChild(std::string name, double height) {
    if (FChild) throw std::logic_error("band " + FName + " already has a child");
    FChild = std::make_unique<TQRBand>(FReport, rbChild, std::move(name), height);
    FChild->FParent = this;
    return *FChild;
}
