#pragma once
// The simpler data grid of the interactive SQL window and the hot list: the data grid of
// TCVCustomDBGrid painted in three configurable colours (CVExtension: the indicator's background,
// the current row's cells unless goNoSelRow, the current cell while the grid has the focus), the
// field's display name as the title - with goShowOrder and a controller, after the ascending or
// descending glyph of the controller's order - and check marks for Boolean fields.
//
// Rows are as high as a line of the grid's font plus 4, the title as a line of the title font plus
// 4. The mouse wheel moves the dataset one record per notch. With goProcessShortCuts and a
// controller, Ctrl+Ins, Ctrl+Enter and Ctrl+Del start the controller's new, edit and delete; other
// keys (Ctrl+F too) stay the grid's. A right-button release over any cell, titles included, opens
// the controller's field menu there. goNoNC leaves the grid without border and scroll bars.
// A single column wider than the grid is narrowed to fit it, so that its text ends in view.
// Editing in place (as the grid's options allow) gets its editor set up by the controller.

#include "framework/TCVCenterListener.h"
#include "framework/TCVCustomDBGrid.h"

class TCVDSCenter;
class TCVDBGrid;

enum TCVDBGOpt : unsigned {
    goProcessShortCuts = 1u << 0,
    goNoNC = 1u << 1,
    goNoSelRow = 1u << 2,
    goShowOrder = 1u << 3,
};
using TCVDBGOpts = unsigned;

// Made with the grid and owned by it; setting a value repaints the grid.
class TCVDBGridExtension {
public:
    explicit TCVDBGridExtension(TCVDBGrid& grid) : Grid(grid) {}
    TCVDBGridExtension(const TCVDBGridExtension&) = delete;
    TCVDBGridExtension& operator=(const TCVDBGridExtension&) = delete;

    QColor IndColor() const;
    void SetIndColor(const QColor& value);
    QColor SelRowColor() const;
    void SetSelRowColor(const QColor& value);
    QColor SelCellColor() const;
    void SetSelCellColor(const QColor& value);
    TCVDSCenter* DSCenter() const { return Center; }
    void SetDSCenter(TCVDSCenter* center);
    TCVDBGOpts Opts() const { return Options; }
    void SetOpts(TCVDBGOpts value);
    bool HasOpt(TCVDBGOpt option) const { return (Options & option) != 0; }

private:
    friend class TCVDBGrid;
    TCVDBGrid& Grid;
    TCVDSCenter* Center = nullptr;
    TCVDBGOpts Options = 0;
};

class TCVDBGrid : public TCVCustomDBGrid, public TCVCenterListener {
    Q_OBJECT
public:
    explicit TCVDBGrid(QWidget* parent = nullptr);
    ~TCVDBGrid() override;

    TCVDBGridExtension& CVExtension() { return Ext; }
    const TCVDBGridExtension& CVExtension() const { return Ext; }

    void FieldMenuAtCurrent(int kind) override;
    void CenterEvent(TCVDSCenter& center, TCenterEvent event) override;
    void CenterDestroyed(TCVDSCenter& center) override;

protected:
    void PaintTitle(QPainter& painter, const QRect& rect, int column) const override;
    void PaintIndicator(QPainter& painter, const QRect& rect, int row) const override;
    QColor CellColor(int row, int column) const override;
    int ComputeTitleHeight() const override;
    void SetupEditProperties(TCVEditProperties& properties, const TField* field) override;
    bool ShortCutKey(QKeyEvent* event) override;
    bool IsShortCutKey(const QKeyEvent* event) const override;
    void CellRightClick(int row, int column, const QPoint& global) override;
    void ContextMenuAtCurrent() override { FieldMenuAtCurrent(0); }
    void ColumnResized(int) override { NarrowWideColumn(); }
    void ClientWidthChanged() override { NarrowWideColumn(); }
    void GridLayoutChanged() override { NarrowWideColumn(); }

private:
    friend class TCVDBGridExtension;
    void SetCenter(TCVDSCenter* center);
    void OptsChanged();
    TCVDSCenter* ActiveCenter() const;
    int CenterShortCut(const QKeyEvent* event) const;
    void NarrowWideColumn();

    TCVDBGridExtension Ext{*this};
};
