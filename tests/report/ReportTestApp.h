#pragma once
// The report tests run with one QApplication (offscreen), made before the first test, and read
// PDF files back with poppler's pdftotext.

#include <QApplication>

#include <string>
#include <vector>

QApplication& ReportTestApp();

// The text of a PDF file as pdftotext gives it (with -layout when asked), one string per page.
std::vector<std::string> PdfPages(const std::string& file, bool layout = true);
// The text with every run of white space made one blank, without blanks at the ends.
std::string Squeeze(const std::string& text);
// The output of a shell command.
std::string CommandOutput(const std::string& command);
