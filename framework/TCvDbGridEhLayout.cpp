// TCvDbGridEh: the column layout as it is saved and restored, and the fitting of column widths.
#include "framework/TCvDbGridEh.h"

#include "framework/TCVGridModel.h"
#include "framework/TCustomIniFile.h"

#include <QHeaderView>

#include <optional>

namespace {

// The value split at blanks and commas.
std::vector<std::string> SplitValue(const std::string& value) {
    // Empty parts are dropped, so "10, 20" gives two parts. "5,,7" gives two as well, which moves
    // the 7 to index 1.
    std::vector<std::string> parts;
    std::string part;
    for (char ch : value) {
        if (ch == ',' || ch == ' ') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += ch;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// Part `index` as a whole number; none when it is missing or not a number.
std::optional<int> Part(const std::vector<std::string>& parts, size_t index) {
    if (index >= parts.size()) return std::nullopt;
    const std::string& text = parts[index];
    size_t pos = 0;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
    // Catches an empty text as well as a lone sign.
    if (pos == text.size()) return std::nullopt;
    long long value = 0;
    for (; pos < text.size(); ++pos) {
        if (text[pos] < '0' || text[pos] > '9') return std::nullopt;
        value = value * 10 + (text[pos] - '0');
        // Checked after each digit, so `value` can't overflow however long the text is: 2147483647
        // passes, 2147483648 gives none.
        if (value > 0x7FFFFFFF) return std::nullopt;
    }
    return int(text[0] == '-' ? -value : value);
}

// The numbers separated by commas, as "%d,%d,..." writes them.
std::string JoinNumbers(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += (out.empty() ? "" : ",") + std::to_string(v);
    return out;
}

} // namespace

void TCvDbGridEh::SaveColumnsLayout(TCustomIniFile& ini, const std::string& section) const {
    const std::string prefix = objectName().toStdString() + ".";
    for (int i = 0; i < ColumnCount(); ++i) {
        const TCVGridColumn& c = Column(i);
        // RestoreColumnsLayout picks these numbers by position, so their order is the stored
        // format and must stay the same on both sides.
        ini.WriteString(section, prefix + c.FieldName,
                        JoinNumbers({i, c.Width, int(c.SortMarker), c.Shown() ? 1 : 0, c.SortIndex, c.DropDownRows,
                                     c.DropDownWidth}));
    }
    ini.WriteString(section, "(Default)", JoinNumbers({RowHeightPx, Lines}));
}

void TCvDbGridEh::RestoreColumnsLayout(TCustomIniFile& ini, const std::string& section, TDBGridEhRestoreParams params) {
    // Autofit is off while the stored widths and order are applied, or resizes on the way would
    // fit the columns and overwrite them. It is put back at the end and followed by a single fit.
    const bool fit = AutoFit;
    AutoFit = false;
    const std::string prefix = objectName().toStdString() + ".";
    // The position each column asks for, moved along with the columns.
    std::vector<std::pair<std::string, int>> wanted;
    for (int i = 0; i < ColumnCount(); ++i) {
        TCVGridColumn& c = MutableColumn(i);
        // A column without an entry yields no parts: it keeps its width, marker and visibility,
        // but its sort number becomes 0 and it asks for no position.
        const std::vector<std::string> parts = SplitValue(ini.ReadString(section, prefix + c.FieldName, ""));
        int position = -1;
        if (params & grpColIndexEh) position = Part(parts, 0).value_or(-1);
        if (params & grpColWidthsEh) c.Width = std::max(2, Part(parts, 1).value_or(c.Width));
        if (params & grpSortMarkerEh) {
            const int marker = Part(parts, 2).value_or(int(c.SortMarker));
            // A number outside the enum's range leaves the present marker.
            if (marker >= smNoneEh && marker <= smUpEh) c.SortMarker = TSortMarkerEh(marker);
            c.SortIndex = Part(parts, 4).value_or(0);
        }
        if (params & grpColVisibleEh) {
            if (std::optional<int> visible = Part(parts, 3)) c.Visible = *visible != 0;
        }
        if (params & grpDropDownRowsEh) c.DropDownRows = Part(parts, 5).value_or(c.DropDownRows);
        if (params & grpDropDownWidthEh) c.DropDownWidth = Part(parts, 6).value_or(c.DropDownWidth);
        // Entry i belongs to column i, and each later move must be made in both lists to keep it
        // so.
        wanted.emplace_back(c.FieldName, position);
    }
    if (params & grpColIndexEh) {
        // From the first position on, the column that asks for it moves there.
        for (int pos = 0; pos < ColumnCount(); ++pos) {
            for (int j = 0; j < ColumnCount(); ++j) {
                // Columns A, B, C asking for 2, 0, 1 become B, A, C at position 0 and B, C, A at
                // position 1; A is then in place. A column with -1 never matches and is only
                // pushed along. If two ask for the same position, the first found gets it.
                if (wanted[size_t(j)].second != pos) continue;
                if (j != pos) {
                    const std::pair<std::string, int> item = wanted[size_t(j)];
                    wanted.erase(wanted.begin() + j);
                    wanted.insert(wanted.begin() + pos, item);
                    MoveColumn(j, pos);
                }
                // One column per position; after a move the indexes of this pass no longer hold.
                break;
            }
        }
    }
    if (params & grpRowHeightEh) {
        const std::vector<std::string> parts = SplitValue(ini.ReadString(section, "(Default)", ""));
        // Both values are set directly so that the rows are updated once. A missing entry gives 0
        // and 0, which is one text line.
        RowHeightPx = std::max(0, Part(parts, 0).value_or(0));
        Lines = std::max(0, Part(parts, 1).value_or(0));
        UpdateRowHeights();
    }
    ApplyColumns();
    // The selection may not stay on a column that has just been hidden, so it goes to the first
    // shown one, if there is any.
    if (SelectedIndex() >= 0 && !Column(SelectedIndex()).Shown() && !ShownColumns().empty())
        SetSelectedIndex(ShownColumns().front());
    horizontalHeader()->viewport()->update();
    AutoFit = fit;
    FitColumns(-1);
}

// --- Fitting the widths ---

void TCvDbGridEh::FitColumns(int fixed) {
    // ApplyColumns below can report resizes that lead back here; Fitting stops that loop.
    if (!AutoFit || Fitting) return;
    const int available = viewport()->width();
    std::vector<int> shown = ShownColumns();
    if (available <= 0 || shown.empty()) return;
    int used = 0;
    std::vector<int> sharing;
    for (int i : shown) {
        // The resized column and those before it keep their widths and only reduce what the others
        // share.
        if (fixed >= 0 && i <= fixed) used += Column(i).Width;
        else sharing.push_back(i);
    }
    if (sharing.empty()) {
        // The resized column is the last one: all of them share the width.
        sharing = shown;
        used = 0;
    }
    int total = 0;
    // Counting each width as at least 1 keeps the division below from dividing by zero.
    for (int i : sharing) total += std::max(1, Column(i).Width);
    // Each sharing column gets at least 8 pixels, even if together they then exceed the grid's
    // width.
    int rest = std::max(int(sharing.size()) * 8, available - used);
    Fitting = true;
    for (size_t k = 0; k < sharing.size(); ++k) {
        TCVGridColumn& c = MutableColumn(sharing[k]);
        // The last column takes what rounding left over: three columns of 50 in a grid of 100
        // become 33, 33 and 34.
        const int width =
            k + 1 == sharing.size() ? rest : std::max(8, std::max(1, c.Width) * (available - used) / total);
        // No column may take so much that fewer than 8 pixels are left for each one after it.
        c.Width = std::max(8, std::min(width, rest - int(sharing.size() - k - 1) * 8));
        rest -= c.Width;
    }
    ApplyColumns();
    Fitting = false;
}

void TCvDbGridEh::ColumnResized(int column) { FitColumns(column); }
