/*
 * Turns the grid's shown columns into text, as tab-separated lines or as a semicolon-separated
 * file. Both ways collect the fields once, then move the dataset itself from record to record and
 * read the same field objects at each stop, so a row's text depends on where the dataset stands. A
 * guard object made before the first move notes the starting record and switches the dataset's
 * controls off; its destructor undoes both. The file goes through QSaveFile, so the target changes
 * only at the final commit.
 */
#include "framework/TCvDbGridExport.h"

#include "framework/TCvDbGridEh.h"

#include "controls/TCVWork.h"
#include "db/TDataSet.h"

#include <QSaveFile>

namespace {

// Rows between two looks at the work window.
constexpr long long ProgressStep = 200;

// A column without a field gives an empty cell, which keeps the cells after it under their own
// captions.
QString CellText(const TField* field) { return field ? QString::fromStdString(field->DisplayText()) : QString(); }

std::vector<const TField*> ShownFields(const TCVCustomDBGrid& grid) {
    std::vector<const TField*> fields;
    for (int i : grid.ShownColumns()) fields.push_back(grid.Column(i).Field);
    return fields;
}

QString TabRow(const std::vector<const TField*>& fields) {
    QStringList cells;
    for (const TField* field : fields) {
        QString text = CellText(field);
        // A tab or line break inside a value would split the cell or the row, so each such
        // character becomes one blank: "a\r\nb" ends up with two blanks between a and b.
        text.replace('\t', ' ').replace('\r', ' ').replace('\n', ' ');
        cells << text;
    }
    return cells.join('\t');
}

QString CsvRow(const QStringList& cells) {
    QStringList out;
    for (const QString& cell : cells) out << CsvField(cell);
    return out.join(';') + "\r\n";
}

// Puts the dataset back on its record and lets its controls show it, whatever happened between.
class TDataSetReturn {
public:
    explicit TDataSetReturn(TDataSet& dataSet) : DataSet(dataSet) {
        // The bookmark comes before DisableControls: if taking it throws, the destructor never
        // runs, and controls already disabled would stay so.
        if (!dataSet.IsEmpty()) Mark = dataSet.GetBookmark();
        dataSet.DisableControls();
    }
    ~TDataSetReturn() {
        // An exception leaving a destructor would end the program, so it is swallowed here and
        // EnableControls still runs.
        try {
            if (!Mark.empty() && DataSet.BookmarkValid(Mark)) DataSet.GotoBookmark(Mark);
        } catch (...) {
            // The record is gone: the dataset stays where the reading ended.
        }
        DataSet.EnableControls();
    }
    TDataSetReturn(const TDataSetReturn&) = delete;
    TDataSetReturn& operator=(const TDataSetReturn&) = delete;

private:
    TDataSet& DataSet;
    TBookmark Mark;
};

class TWorkScope {
public:
    TWorkScope() { ShowWork("Экспорт списка", true, false); }
    ~TWorkScope() { HideWork(); }
    TWorkScope(const TWorkScope&) = delete;
    TWorkScope& operator=(const TWorkScope&) = delete;
};

} // namespace

QString CsvField(const QString& text) {
    // The isEmpty test protects front() and back(), which need at least one character. Quotes are
    // doubled before the text is wrapped: a "b" becomes "a ""b""".
    const bool quote = text.contains(';') || text.contains('"') || text.contains('\n') || text.contains('\r') ||
                       (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quote) return text;
    return '"' + QString(text).replace("\"", "\"\"") + '"';
}

QString SelectedRowsText(TCvDbGridEh& grid) {
    TDataSet* ds = grid.DataSet();
    if (!grid.DataActive() || !ds || ds->IsEmpty()) return {};
    const std::vector<const TField*> fields = ShownFields(grid);
    const std::vector<TBookmark> marks =
        grid.MultiSelect() ? grid.SelectedRows().Sorted(*ds) : std::vector<TBookmark>();
    // Without marks the row comes from the record the dataset already stands on, so nothing moves
    // and no guard is needed.
    if (marks.empty()) return TabRow(fields) + '\n';
    QString text;
    TDataSetReturn back(*ds);
    for (const TBookmark& mark : marks) {
        ds->GotoBookmark(mark);
        text += TabRow(fields) + '\n';
    }
    return text;
}

TCsvExport ExportCsv(TCVCustomDBGrid& grid, const QString& path) {
    TCsvExport result;
    TDataSet* ds = grid.DataSet();
    if (!grid.DataActive() || !ds) {
        result.Result = cerFailed;
        result.Error = "Список не открыт";
        return result;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.Result = cerFailed;
        result.Error = file.errorString();
        return result;
    }
    const std::vector<const TField*> fields = ShownFields(grid);
    QStringList titles;
    // The caption "Sum| Net" becomes "Sum Net": the bar turns into a blank, and simplified() then
    // folds the two blanks into one.
    for (int i : grid.ShownColumns()) titles << grid.Column(i).Title().replace('|', ' ').simplified();
    QByteArray head("\xEF\xBB\xBF");
    head += CsvRow(titles).toUtf8();
    file.write(head);
    {
        // The two guards go in reverse order, also on an exception: the dataset is back on its
        // record before the work window closes.
        TWorkScope work;
        TDataSetReturn back(*ds);
        ds->First();
        while (!ds->Eof()) {
            QStringList cells;
            for (const TField* field : fields) cells << CellText(field);
            file.write(CsvRow(cells).toUtf8());
            ++result.Rows;
            // With 450 records this runs after 200 and 400. Pumping the events lets a click on
            // Cancel arrive; the record just written is already in Rows then.
            if (result.Rows % ProgressStep == 0) {
                SetWorkText("Экспорт списка: " + std::to_string(result.Rows) + " записей");
                PumpWorkEvents();
                if (WorkCancelled()) {
                    result.Result = cerCancelled;
                    break;
                }
            }
            ds->Next();
        }
    }
    if (result.Result == cerCancelled) {
        file.cancelWriting();
        return result;
    }
    // The writes above go unchecked because QSaveFile remembers a write error and makes commit
    // fail.
    if (!file.commit()) {
        result.Result = cerFailed;
        result.Error = file.errorString();
    }
    return result;
}
