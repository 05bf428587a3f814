#pragma once
// The platform's data grid: a table view over the window of records that its data link holds around
// the dataset's active record - as many as fit the grid's height, never more. Every move goes to
// the dataset (arrow keys, PageUp/PageDown by a screenful, Ctrl+Home/Ctrl+End to the ends, the
// mouse wheel one record per notch, a click on a row), and the grid repaints from the link's
// buffers when the link reports the change. Nothing reads the dataset to fill the view: a table of a
// million rows opens, jumps to its end and back reading a few screenfuls.
//
// The vertical scroll bar does not scroll the view. Over a dataset that knows its record numbers it
// shows the active record's number; otherwise (a keyed dataset never knows its size) it shows only
// start, middle or end, and its arrows, page areas and thumb move the dataset: the thumb dropped
// at the top goes to the first record, at the bottom to the last, between them by a screenful.
//
// Columns are kept across the dataset's openings, matched by field name (TCVGridColumn): new fields
// get columns at the end, columns of fields that are gone are dropped. The first column of the
// view's visual order is the first column here: moving a title moves the column.
//
// The current cell is the active record's row and the selected column. Enter moves to the next
// column (and from the last to the next record), as Tab does in a spreadsheet; Tab itself leaves the
// grid. Editing in place, where the grid and its subclass allow it, uses the edit control's grid
// editor (TCVInplaceEditor): F2, a double click or typing opens it, Enter writes the text into the
// field and moves on, Escape closes it without writing, a second Escape cancels the record's
// changes. The record is posted when the dataset moves on or someone posts it; before that the link
// asks for the editor's text.
//
// Subclasses (TCvDbGridEh, TCVDBGrid) paint titles, indicator and cells their own way, add their
// shortcuts and open the field menu.

#include <QColor>
#include <QPointer>
#include <QTableView>

#include <memory>
#include <string>
#include <vector>

#include "framework/TCVFrameworkSettings.h"
#include "framework/TCVGridColumn.h"

#include "controls/TCVInplaceEditor.h"

class QStyleOptionViewItem;
class TCVGridModel;
class TCVEditProperties;
class TDataLink;
class TDataSet;
class TDataSource;
class TField;

// What the grid shows and allows (bits).
enum TCVGridOption : unsigned {
    gdoTitles = 1u << 0,       // the title row
    gdoIndicator = 1u << 1,    // the indicator column
    gdoColumnResize = 1u << 2, // titles can be dragged wider or narrower
    gdoColLines = 1u << 3,     // lines between columns
    gdoRowLines = 1u << 4,     // lines between rows
    gdoRowSelect = 1u << 5,    // the whole current row is the selection, no current cell
    gdoEditing = 1u << 6,      // cells may be edited in place
    gdoColumnMove = 1u << 7,   // titles can be dragged to another place
};
using TCVGridOptions = unsigned;

class TCVCustomDBGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int IndicatorWidth = 14;
    static constexpr TCVGridOptions DefaultOptions =
        gdoTitles | gdoIndicator | gdoColumnResize | gdoColLines | gdoRowLines | gdoEditing | gdoColumnMove;

    explicit TCVCustomDBGrid(QWidget* parent = nullptr);
    ~TCVCustomDBGrid() override;

    // --- Data ---
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    // The link is active: a dataset is open behind the data source.
    bool DataActive() const;
    const TDataLink& DataLink() const;
    // Rows the link asks for: the rows that fit the grid.
    int VisibleRowCount() const;
    TCVGridModel& GridModel() const { return *Model; }

    // --- Columns (indexes in column order) ---
    int ColumnCount() const { return int(Cols.size()); }
    const TCVGridColumn& Column(int index) const { return Cols.at(size_t(index)); }
    // -1 when no column shows the field (names compare case-insensitively).
    int ColumnOfField(const std::string& fieldName) const;
    // The shown columns in their order.
    std::vector<int> ShownColumns() const;
    void MoveColumn(int from, int to);
    void SetColumnWidth(int index, int width);
    void SetColumnVisible(int index, bool visible);

    // --- Current cell ---
    int SelectedIndex() const { return CurColumn; }
    void SetSelectedIndex(int column);
    TField* SelectedField() const;
    // The current cell in viewport coordinates; empty when there is none.
    QRect CurrentCellRect() const;

    // --- Look ---
    TCVGridOptions Options() const { return GridOptions; }
    void SetOptions(TCVGridOptions value);
    bool ReadOnly() const { return IsReadOnly; }
    void SetReadOnly(bool value) { IsReadOnly = value; }
    // Titles and indicator (the indicator takes IndColor in grids that say so).
    QColor FixedColor() const { return Fixed; }
    void SetFixedColor(const QColor& value);
    // Indicator background, the current row's cells, the current cell while the grid has the focus.
    QColor IndColor() const { return Ind; }
    void SetIndColor(const QColor& value);
    QColor SelRowColor() const { return SelRow; }
    void SetSelRowColor(const QColor& value);
    QColor SelCellColor() const { return SelCell; }
    void SetSelCellColor(const QColor& value);
    // Height of a data row in pixels.
    int DefaultRowHeight() const { return RowPixels; }

    // --- Editing in place ---
    bool EditorMode() const { return Editor != nullptr && EditorOpen; }
    TCVInplaceEditor* InplaceEditor() const { return EditorOpen ? Editor.data() : nullptr; }
    // Whether the current cell can be edited in place now.
    bool CanEditCurrent() const;
    // Opens the editor on the current cell; false when it cannot.
    bool ShowEditor();
    // Writes the editor's text into the field; false, with the editor kept, when the field refuses.
    bool CommitEditor();
    // Closes the editor without writing.
    void HideEditor();

    // Opens the field menu of the current cell (kind 10: with its search box selected); a grid
    // without a record controller does nothing.
    virtual void FieldMenuAtCurrent(int kind);

signals:
    // The view laid out its headers and scroll ranges again.
    void GeometriesUpdated();

protected:
    // --- What subclasses add ---
    // The link became active or inactive (after the columns were brought up to date).
    virtual void DataActiveChanged() {}
    // The columns were brought up to date with the fields and shown again.
    virtual void GridLayoutChanged() {}
    // The rows were read again.
    virtual void RowsChanged() {}
    virtual bool CanEditField(const TField* field) const;
    // The editing settings of the field (its type, buttons and lists); by default from its type.
    // A button's click handler set here runs with the field's text watched: when the handler
    // changed the field, the editor shows the new text.
    virtual void SetupEditProperties(TCVEditProperties& properties, const TField* field);
    // The record the link has active is in a multi-selection.
    virtual bool CurrentRecordSelected() const { return false; }
    virtual void PaintTitle(QPainter& painter, const QRect& rect, int column) const;
    // The parts of a title: its background and lines, and the column's title text in `area`.
    void PaintTitleFrame(QPainter& painter, const QRect& rect) const;
    void PaintTitleText(QPainter& painter, const QRect& area, int column) const;
    virtual void PaintIndicator(QPainter& painter, const QRect& rect, int row) const;
    virtual void PaintCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    virtual QColor CellColor(int row, int column) const;
    virtual int ComputeRowHeight() const;
    virtual int ComputeTitleHeight() const;
    // Width in pixels of a column that shows the field as it asks.
    virtual int DefaultColumnWidth(const TField& field) const;
    // A key the grid acts on before anything else (its shortcuts); true when consumed.
    virtual bool ShortCutKey(QKeyEvent* event);
    // Whether the key is one of the grid's shortcuts (it then reaches the grid, not a window action).
    virtual bool IsShortCutKey(const QKeyEvent* event) const;
    // The right button was released over a cell (row -1: the title row).
    virtual void CellRightClick(int row, int column, const QPoint& global);
    // A context-menu request from the keyboard.
    virtual void ContextMenuAtCurrent() {}
    // A click on a data row with the given modifiers, after the dataset moved there.
    virtual void RowClicked(Qt::KeyboardModifiers modifiers) { (void)modifiers; }
    // The user resized a column.
    virtual void ColumnResized(int column) { (void)column; }
    // The grid's width for the columns changed.
    virtual void ClientWidthChanged() {}

    // Moves the dataset, reporting errors (see Guarded).
    void MoveBy(int distance);
    void First();
    void Last();
    // Runs a dataset operation started by the user; an error goes to the framework's error report.
    template <typename Action> bool Guarded(Action action);

    // Asks for the row height, title height and row count again.
    void UpdateRowHeights();
    void UpdateRowCount();
    void UpdateScrollBar();
    // Puts widths, visibility and titles of the columns into the view.
    void ApplyColumns();
    TCVGridColumn& MutableColumn(int index) { return Cols.at(size_t(index)); }
    // Whether the link's active record is the row's record.
    bool IsActiveRow(int row) const;
    // The row index of the active record in the window (-1 without records).
    int ActiveRow() const;
    // The visual order's next shown column after (or before) column; -1 at the end.
    int NextShownColumn(int column, bool forward) const;
    int FirstShownColumn() const;
    int LastShownColumn() const;
    // The shared glyph strip of the grids (grid.png).
    const QList<QPixmap>& Glyphs() const;

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    class TGridLink;
    class TGridHeader;
    class TGridDelegate;
    friend class TGridLink;
    friend class TGridHeader;
    friend class TGridDelegate;
    friend class TCVGridModel;

    void LinkActiveChanged();
    void LinkLayoutChanged();
    void LinkDataChanged();
    void LinkRecordChanged();
    void LinkEditingChanged();
    void LinkUpdateData();
    void SyncColumns();
    void ShowCurrent();
    void NextCell(bool forward);
    void ScrollBarAction(int action);
    void ScrollBarReleased();
    void SectionResized(int logical, int oldSize, int newSize);
    void SectionMoved(int logical, int oldVisual, int newVisual);
    void PlaceEditor();
    bool EditorKey(QKeyEvent* event);
    void SetupEditor(TField* field);
    // Opens the editor; the typed key (when given) goes to it as the first input.
    bool OpenEditor(const QKeyEvent* typed);
    bool HandleKey(QKeyEvent* event);

    std::unique_ptr<TGridLink> Link;
    TCVGridModel* Model;
    std::vector<TCVGridColumn> Cols;
    int CurColumn = -1;
    TCVGridOptions GridOptions = DefaultOptions;
    bool IsReadOnly = false;
    QColor Fixed;
    QColor Ind;
    QColor SelRow{0, 255, 255};
    QColor SelCell{255, 255, 0};
    int RowPixels = 18;
    int WheelRest = 0;
    // Column changes of our own making that the header reports back.
    bool Updating = false;
    bool LeftPressed = false;
    // The grid is going: the link's last notices are not acted on.
    bool Destroying = false;
    QPointer<TCVInplaceEditor> Editor;
    bool EditorOpen = false;
    // The text the editor started with; writing an unchanged text is skipped.
    QString EditorStart;
    std::shared_ptr<const QList<QPixmap>> GlyphStrip;
};

template <typename Action> bool TCVCustomDBGrid::Guarded(Action action) {
    try {
        action();
        return true;
    } catch (...) {
        ReportException(std::current_exception());
        return false;
    }
}
