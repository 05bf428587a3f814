#pragma once
// The grid of the grid panel (TCvDbGridPanel): every record list of the program. It is the data
// grid of TCVCustomDBGrid, linked to a record controller (CvExtension().DsCenter) from which it
// takes the titles' sort markers and the autofit setting, and to which it hands its shortcuts
// (Ctrl+Ins new, Ctrl+Enter edit, Ctrl+Del delete, Ctrl+F the field menu with its search box, and
// the controller's other shortcuts: Ctrl+O order, F3/Shift+F3 find next/previous, Ctrl+Y remove
// the filter, Ctrl+P/Ctrl+Q post/cancel in place, F9 view, Ctrl+F9 print) and its right-clicks (the
// field menu of the clicked cell; the titles and the indicator open none).
//
// As made: read-only, titles left-aligned in several lines (a "|" in a caption breaks it), a
// footer row, rows the user may make higher by dragging the indicator, the titles' fixed colour
// money green, the current row highlighted. Cells are edited in place only where the controller
// edits in place (dsoInplaceEdit without dsoDialogEdit) and allows editing (dsoCanEdit, or
// dsoCanNew for a new record), on fields it can change.
//
// Multi-selection (off as made, SetMultiSelect): Ctrl+click or Ctrl+Space picks and unpicks the
// active record, Shift+Up/Shift+Down pick while moving, a plain click drops the picks; Ctrl+C copies
// the picked records, or the active one, to the clipboard (TCvDbGridExport).
//
// Column layout: SaveColumnsLayout writes, per column, "CvDbGridEh." + field name = "index,width,
// sort marker,visible,sort index,drop-down rows,drop-down width" and "(Default)" = "row height,row
// lines"; RestoreColumnsLayout applies the parts a TRestoreParams set selects. Row height: RowHeight
// pixels when set, else RowLines text lines (one when 0).
//
// Autofit (AutoFitColWidths, from the controller's dsoAutoColWidths): the shown columns share the
// grid's width in proportion to their widths; a column the user resizes keeps its width and the
// columns after it share the rest.

#include "framework/TCVBookmarkList.h"
#include "framework/TCVCenterListener.h"
#include "framework/TCVCustomDBGrid.h"
#include "framework/TCvDbGridExt.h"

#include <string>

class TCustomIniFile;

// What a restore applies (bits).
enum TDBGridEhRestoreParam : unsigned {
    grpColIndexEh = 1u << 0,
    grpColWidthsEh = 1u << 1,
    grpSortMarkerEh = 1u << 2,
    grpColVisibleEh = 1u << 3,
    grpRowHeightEh = 1u << 4,
    grpDropDownRowsEh = 1u << 5,
    grpDropDownWidthEh = 1u << 6,
};
using TDBGridEhRestoreParams = unsigned;

class TCvDbGridEh : public TCVCustomDBGrid, public TCVCenterListener {
    Q_OBJECT
public:
    explicit TCvDbGridEh(QWidget* parent = nullptr);
    ~TCvDbGridEh() override;

    TCvDbGridExt& CvExtension() { return Ext; }
    const TCvDbGridExt& CvExtension() const { return Ext; }

    bool AutoFitColWidths() const { return AutoFit; }
    void SetAutoFitColWidths(bool value);
    int FooterRowCount() const;
    void SetFooterRowCount(int value);
    void SetFooterText(int column, const QString& text);
    int RowHeight() const { return RowHeightPx; }
    void SetRowHeight(int value);
    int RowLines() const { return Lines; }
    void SetRowLines(int value);

    bool MultiSelect() const { return MultiSel; }
    void SetMultiSelect(bool value);
    TCVBookmarkList& SelectedRows() { return Picked; }
    // Picks or unpicks the active record.
    void SetCurrentRowSelected(bool selected);
    bool CurrentRowSelected() const { return CurrentRecordSelected(); }
    // Copies the picked records (or the active one) to the clipboard.
    void CopySelection();

    void SaveColumnsLayout(TCustomIniFile& ini, const std::string& section) const;
    void RestoreColumnsLayout(TCustomIniFile& ini, const std::string& section, TDBGridEhRestoreParams params);

    void FieldMenuAtCurrent(int kind) override;
    void CenterEvent(TCVDSCenter& center, TCenterEvent event) override;
    void CenterDestroyed(TCVDSCenter& center) override;

protected:
    void DataActiveChanged() override;
    void GridLayoutChanged() override;
    bool CanEditField(const TField* field) const override;
    void SetupEditProperties(TCVEditProperties& properties, const TField* field) override;
    bool CurrentRecordSelected() const override;
    void PaintTitle(QPainter& painter, const QRect& rect, int column) const override;
    int ComputeRowHeight() const override;
    bool ShortCutKey(QKeyEvent* event) override;
    bool IsShortCutKey(const QKeyEvent* event) const override;
    void CellRightClick(int row, int column, const QPoint& global) override;
    void ContextMenuAtCurrent() override { FieldMenuAtCurrent(0); }
    void RowClicked(Qt::KeyboardModifiers modifiers) override;
    void ColumnResized(int column) override;
    void ClientWidthChanged() override { FitColumns(-1); }

private:
    friend class TCvDbGridExt;
    void SetCenter(TCVDSCenter* center);
    // The controller, when the grid has one and its dataset is open.
    TCVDSCenter* ActiveCenter() const;
    // Index of the controller's shortcut the key is, or -1.
    int CenterShortCut(const QKeyEvent* event) const;
    void RunShortCut(int index);
    // Shares the grid's width among the shown columns; the columns after `fixed` only, when given.
    void FitColumns(int fixed);

    TCvDbGridExt Ext{*this};
    bool AutoFit = false;
    bool Fitting = false;
    int RowHeightPx = 0;
    int Lines = 0;
    bool MultiSel = false;
    TCVBookmarkList Picked;
};
