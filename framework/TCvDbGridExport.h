#pragma once
// What a grid panel's list gives away: the picked rows as text for the clipboard, and the whole
// list as a CSV file.
//
// Both use the grid's shown columns in their order and the fields' display texts. The export reads
// the dataset forward from its first record in one pass, with the work window showing how many
// records are written and offering Cancel; afterwards the dataset is back on the record it was on.
// The file is written completely or not at all (a cancelled or failed export leaves an existing
// file as it was): UTF-8 with a byte-order mark, fields separated by ";" and quoted where they hold
// a ";", a quote, a line break or blanks at their ends, lines ended by CR LF, the column captions
// as the first row - the form spreadsheet programs open in a Russian setting.

#include <QString>

class TCVCustomDBGrid;
class TCvDbGridEh;

// Tab-separated lines, one per picked record in the dataset's order (the active record when none
// is picked); empty without an open dataset.
QString SelectedRowsText(TCvDbGridEh& grid);

enum TCsvExportResult { cerDone, cerCancelled, cerFailed };
struct TCsvExport {
    TCsvExportResult Result = cerDone;
    // Records written.
    long long Rows = 0;
    // Why it failed.
    QString Error;
};

TCsvExport ExportCsv(TCVCustomDBGrid& grid, const QString& path);
// One field as the CSV file holds it.
QString CsvField(const QString& text);
