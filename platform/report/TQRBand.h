#pragma once
// A band of a report: a strip across the printable width, of a height in millimetres, holding
// labels and lines along its edges. Before a band prints, its BeforePrint event may fill its labels
// and may veto the printing. A band may carry one child band, printed right after it; the child asks
// its own BeforePrint whether it prints, whatever its parent did, so a page header that stays away
// from the first page can still carry a title block that prints only there.

#include "report/QRTypes.h"
#include "report/TQRLabel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TQuickRep;

class TQRBand {
public:
    TQRBand(TQuickRep& report, TQRBandType type, std::string name, double height);
    virtual ~TQRBand();
    TQRBand(const TQRBand&) = delete;
    TQRBand& operator=(const TQRBand&) = delete;

    TQuickRep& Report() const { return FReport; }
    TQRBandType BandType() const { return FType; }
    const std::string& Name() const { return FName; }

    // A label in the report's font; the band owns it.
    TQRLabel& AddLabel(std::string name, double left, double top, double width, double height,
                       std::string caption = std::string());
    const std::vector<std::unique_ptr<TQRLabel>>& Labels() const { return FLabels; }
    TQRLabel* FindLabel(const std::string& name) const;

    // Gives the band its child (a band can have one; a second call is a programming error).
    TQRBand& AddChild(std::string name, double height);
    TQRBand* ChildBand() const { return FChild.get(); }
    TQRBand* ParentBand() const { return FParent; }

    double Height; // millimetres
    TQRFrame Frame;
    std::function<void(TQRBand& sender, bool& printBand)> BeforePrint;

private:
    TQuickRep& FReport;
    TQRBandType FType;
    std::string FName;
    std::vector<std::unique_ptr<TQRLabel>> FLabels;
    std::unique_ptr<TQRBand> FChild;
    TQRBand* FParent = nullptr;
};
