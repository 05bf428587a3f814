#pragma once
// Shared types and units of the report engine. Reports are laid out in millimetres; generated pages
// hold positions in dots of 1/1200 inch (the PDF writer's resolution), and every font is set by its
// pixel size in those dots, without hinting, so text measured while the pages are made keeps its
// width on the screen, on paper and in a PDF.

#include <QFont>

#include <cstdint>

constexpr double QRDotsPerInch = 1200;
inline double MmToDots(double mm) { return mm * QRDotsPerInch / 25.4; }
inline double DotsToMm(double dots) { return dots * 25.4 / QRDotsPerInch; }

// The families that stand in for the classic Windows fonts Arial and Times New Roman.
inline constexpr const char* QRSansFamily = "Liberation Sans";
inline constexpr const char* QRSerifFamily = "Liberation Serif";

// A report font of the family in points.
QFont QRFont(const char* family, double pointSize, bool bold = false);
// The font as pages use it: its point size turned into a pixel size in dots.
QFont QRLayoutFont(const QFont& font);

enum TQRBandType : uint8_t {
    rbTitle,        // once, on the first page, under the page header
    rbPageHeader,   // at the top of every page (of the first only with the first-page-header option)
    rbColumnHeader, // on every page, under the page header and the title
    rbDetail,       // once per record of the report's data source (once when it has none)
    rbPageFooter,   // at the bottom of every page (of the last only with the last-page-footer option)
    rbSummary,      // once, after everything else
    rbGroupHeader,  // before the records of a sub-detail
    rbGroupFooter,  // after the records of a sub-detail
    rbSubDetail,    // once per record of its own data source, for each record of the report
    rbChild         // right after its parent band
};

enum TQRAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

// Lines along the edges of a band or a label.
struct TQRFrame {
    bool DrawTop = false;
    bool DrawBottom = false;
    bool DrawLeft = false;
    bool DrawRight = false;
    double Width = 0.2; // millimetres
};
