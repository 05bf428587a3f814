#pragma once
// Small pieces the report engine tests share: a data source over rows in memory and look-ups of
// the texts of generated pages.

#include "report/QRTypes.h"
#include "report/TQRDataSource.h"
#include "report/TQRPrinter.h"

#include <map>
#include <string>
#include <vector>

class TRowsSource : public TQRDataSource {
public:
    void First() override { Pos = 0; }
    void Next() override { ++Pos; }
    bool Eof() override { return Pos >= Rows.size(); }
    int RecordCount() override { return int(Rows.size()); }
    std::string FieldText(const std::string& field) override { return Rows.at(Pos).at(field); }

    // Rows with one field "n" holding 1..count.
    static TRowsSource Numbered(int count) {
        TRowsSource source;
        for (int i = 1; i <= count; ++i) source.Rows.push_back({{"n", std::to_string(i)}});
        return source;
    }

    std::vector<std::map<std::string, std::string>> Rows;
    size_t Pos = 0;
};

// The texts of a page, top to bottom, left to right.
inline std::vector<const TQRText*> PageTexts(const TQRPrinter& printer, int page) {
    std::vector<const TQRText*> texts;
    for (const TQRText& text : printer.Page(page).Texts) texts.push_back(&text);
    std::stable_sort(texts.begin(), texts.end(), [](auto* a, auto* b) {
        return a->Baseline.y() != b->Baseline.y() ? a->Baseline.y() < b->Baseline.y()
                                                  : a->Baseline.x() < b->Baseline.x();
    });
    return texts;
}

inline const TQRText* FindText(const TQRPrinter& printer, int page, const QString& text) {
    for (const TQRText& item : printer.Page(page).Texts)
        if (item.Text == text) return &item;
    return nullptr;
}

inline int CountText(const TQRPrinter& printer, const QString& text) {
    int n = 0;
    for (int page = 1; page <= printer.AvailablePages(); ++page)
        for (const TQRText& item : printer.Page(page).Texts) n += item.Text == text;
    return n;
}
