/*
 * Shows a dataset through a window of rows: the link buffers about as many records as fit, and
 * keys, wheel, mouse and scroll bar move the dataset instead of scrolling rows. Changes come back
 * through TGridLink, whose handlers refresh columns, model, current cell, scroll bar and editor.
 * The current cell is the link's active record crossed with CurColumn. Typed text stays in one
 * reused in-place editor until CommitEditor writes it to the field; MoveBy, First and Last commit
 * first and stop when that fails. Titles, indicator and cells are painted by the grid itself.
 */
#include "framework/TCVCustomDBGrid.h"

#include "framework/TCVDSCenter.h"
#include "framework/TCVEditSetup.h"
#include "framework/TCVGridModel.h"
#include "framework/TCVImages.h"

#include "controls/TCVEditProperties.h"
#include "controls/TCVInplaceEditor.h"
#include "controls/WindowHelpers.h"
#include "core/Text.h"
#include "db/TDataLink.h"
#include "db/TDataSet.h"
#include "db/TDataSource.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>

// --- The link, the headers and the delegate ---

class TCVCustomDBGrid::TGridLink : public TDataLink {
public:
    explicit TGridLink(TCVCustomDBGrid& grid) : Grid(grid) {}

protected:
    void ActiveChanged() override { Grid.LinkActiveChanged(); }
    void DataSetChanged() override { Grid.LinkDataChanged(); }
    void LayoutChanged() override { Grid.LinkLayoutChanged(); }
    void RecordChanged(TField*) override { Grid.LinkRecordChanged(); }
    void EditingChanged() override { Grid.LinkEditingChanged(); }
    void UpdateData() override { Grid.LinkUpdateData(); }

private:
    TCVCustomDBGrid& Grid;
};

// Titles (horizontal) and the indicator column (vertical), painted by the grid.
class TCVCustomDBGrid::TGridHeader : public QHeaderView {
public:
    TGridHeader(Qt::Orientation orientation, TCVCustomDBGrid& grid) : QHeaderView(orientation, &grid), Grid(grid) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        // A section without area is skipped before the painter is touched.
        if (!rect.isValid()) return;
        // The grid's paint methods change pen and font freely; save and restore keep that from
        // leaking into the next section.
        painter->save();
        if (orientation() == Qt::Horizontal) Grid.PaintTitle(*painter, rect, logicalIndex);
        else Grid.PaintIndicator(*painter, rect, logicalIndex);
        painter->restore();
    }
    // Sizes are the grid's, never measured from texts.
    QSize sectionSizeFromContents(int) const override { return QSize(IndicatorWidth, Grid.RowPixels); }

private:
    TCVCustomDBGrid& Grid;
};

// Hands a cell to PaintCell without calling the base class, so the style's own selection and focus
// decoration does not appear and the colours come from CellColor alone.
class TCVCustomDBGrid::TGridDelegate : public QStyledItemDelegate {
public:
    explicit TGridDelegate(TCVCustomDBGrid& grid) : QStyledItemDelegate(&grid), Grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        Grid.PaintCell(*painter, option, index);
        painter->restore();
    }

private:
    TCVCustomDBGrid& Grid;
};

namespace {

// The glyph strip that all grids share: made by the first grid, freed with the last.
std::shared_ptr<const QList<QPixmap>> SharedGlyphs() {
    // A weak pointer does not keep the strip alive by itself. Pixmaps need a living application
    // object, and a plain static list would last beyond it.
    static std::weak_ptr<const QList<QPixmap>> shared;
    std::shared_ptr<const QList<QPixmap>> strip = shared.lock();
    if (!strip) {
        strip = std::make_shared<const QList<QPixmap>>(LoadGridImages());
        shared = strip;
    }
    return strip;
}

bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

// --- Creation ---

TCVCustomDBGrid::TCVCustomDBGrid(QWidget* parent)
    : QTableView(parent), Link(std::make_unique<TGridLink>(*this)), Model(new TCVGridModel(*this)),
      Fixed(0xC0, 0xDC, 0xC0), GlyphStrip(SharedGlyphs()) {
    Ind = Fixed;
    setHorizontalHeader(new TGridHeader(Qt::Horizontal, *this));
    setVerticalHeader(new TGridHeader(Qt::Vertical, *this));
    setModel(Model);
    setItemDelegate(new TGridDelegate(*this));
    // The view's own selection is off: marked rows are asked from the model with RowSelected and
    // painted by CellColor and PaintIndicator.
    setSelectionMode(QAbstractItemView::NoSelection);
    // The view must not open editors by itself; OpenEditor does it after putting the dataset into
    // edit state.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setFocusPolicy(Qt::StrongFocus);

    QHeaderView* titles = horizontalHeader();
    titles->setMinimumSectionSize(8);
    titles->setSectionsClickable(false);
    titles->setHighlightSections(false);
    // Right clicks and tips on titles reach the header's viewport, not the grid, so they are
    // caught in eventFilter.
    titles->viewport()->installEventFilter(this);
    connect(titles, &QHeaderView::sectionResized, this, &TCVCustomDBGrid::SectionResized);
    connect(titles, &QHeaderView::sectionMoved, this, &TCVCustomDBGrid::SectionMoved);
    QHeaderView* indicator = verticalHeader();
    indicator->setMinimumSectionSize(4);
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setSectionsClickable(true);
    indicator->setHighlightSections(false);
    indicator->setFixedWidth(IndicatorWidth);
    connect(indicator, &QHeaderView::sectionPressed, this, [this](int row) {
        // The pressed row becomes the active record: with row 2 active, pressing row 5 moves by 3.
        // Footer rows lie at DataRows() and beyond and are ignored, and text that cannot be
        // committed keeps the record where it is.
        if (row >= 0 && row < Model->DataRows() && (!EditorOpen || CommitEditor())) MoveBy(row - ActiveRow());
        setFocus(Qt::MouseFocusReason);
    });

    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QAbstractSlider::actionTriggered, this, &TCVCustomDBGrid::ScrollBarAction);
    connect(bar, &QAbstractSlider::sliderReleased, this, &TCVCustomDBGrid::ScrollBarReleased);
    // This has to follow the installation of both headers, because the options set their
    // visibility, resize mode and movability.
    SetOptions(DefaultOptions);
    UpdateRowHeights();
    UpdateScrollBar();
}

TCVCustomDBGrid::~TCVCustomDBGrid() {
    // No notification reaches a half-destroyed grid.
    Destroying = true;
    Link->SetDataSource(nullptr);
    // The editor is forgotten before it goes: while its parts are taken down, their events still
    // pass the grid's filter, which must not take the half-destroyed editor for a whole one.
    TCVInplaceEditor* editor = Editor.data();
    Editor.clear();
    EditorOpen = false;
    delete editor;
}

// --- Data ---

TDataSource* TCVCustomDBGrid::DataSource() const { return Link->DataSource(); }

void TCVCustomDBGrid::SetDataSource(TDataSource* source) {
    if (source == Link->DataSource()) return;
    // The link's notifications run inside this call, so columns and rows are normally rebuilt by
    // the time it returns.
    Guarded([&] { Link->SetDataSource(source); });
    // A link that was inactive and stays so still lets go of the old columns.
    if (!Link->Active()) LinkActiveChanged();
}

TDataSet* TCVCustomDBGrid::DataSet() const { return Link->DataSet(); }

bool TCVCustomDBGrid::DataActive() const { return Link->Active() && Link->DataSet(); }

const TDataLink& TCVCustomDBGrid::DataLink() const { return *Link; }

int TCVCustomDBGrid::VisibleRowCount() const { return Link->BufferCount(); }

// This is a row of the link's window, counted from 0, not a record number. It is -1 for a closed
// or empty dataset, and callers use that as the sign that there is no current row.
int TCVCustomDBGrid::ActiveRow() const { return DataActive() && Link->RecordCount() > 0 ? Link->ActiveRecord() : -1; }

bool TCVCustomDBGrid::IsActiveRow(int row) const { return row >= 0 && row == ActiveRow(); }

const QList<QPixmap>& TCVCustomDBGrid::Glyphs() const { return *GlyphStrip; }

// --- The link's notifications ---

void TCVCustomDBGrid::LinkActiveChanged() {
    if (Destroying) return;
    // The editor goes first because SyncColumns replaces the field pointers and may change the
    // current column it stands on. ShowCurrent comes after SyncColumns for the same reason: it
    // needs the column that was settled there.
    HideEditor();
    SyncColumns();
    UpdateRowCount();
    ShowCurrent();
    UpdateScrollBar();
    DataActiveChanged();
    GridLayoutChanged();
}

void TCVCustomDBGrid::LinkLayoutChanged() {
    if (Destroying) return;
    SyncColumns();
    ShowCurrent();
    UpdateScrollBar();
    GridLayoutChanged();
}

void TCVCustomDBGrid::LinkDataChanged() {
    if (Destroying) return;
    // While the dataset is still editing the editor stays open, and PlaceEditor below moves it to
    // wherever the active row now stands.
    if (EditorOpen && !Link->Editing()) HideEditor();
    Model->Reload();
    ShowCurrent();
    UpdateScrollBar();
    PlaceEditor();
    RowsChanged();
}

void TCVCustomDBGrid::LinkRecordChanged() {
    if (Destroying) return;
    const int row = ActiveRow();
    // One row is enough for a change within the active record. When the model does not hold that
    // row yet, everything is reloaded.
    if (row >= 0 && row < Model->DataRows()) Model->ReloadRow(row);
    else Model->Reload();
    verticalHeader()->viewport()->update();
    // A field changed under the editor (a button's action, the application): it shows the new text.
    if (EditorOpen && Editor && Editor->text() == EditorStart) {
        // This is reached just when the editor still holds its starting text, so nothing the user
        // typed is overwritten. EditorStart moves along with the new text; otherwise
        // LinkUpdateData would take it for the user's edit and write it back.
        if (TField* field = SelectedField()) {
            EditorStart = QString::fromStdString(field->Text());
            Editor->CVExtension()->SetText(EditorStart);
        }
    }
}

void TCVCustomDBGrid::LinkEditingChanged() {
    if (Destroying) return;
    if (!Link->Editing()) HideEditor();
    verticalHeader()->viewport()->update();
}

// The dataset asks for pending edits before it posts.
void TCVCustomDBGrid::LinkUpdateData() {
    if (!EditorOpen || !Editor) return;
    TField* field = SelectedField();
    const QString text = Editor->text();
    // Unchanged text is not written, so opening and leaving an editor does not touch the field.
    if (!field || text == EditorStart) return;
    // EditorStart is updated after the write on purpose. If SetText throws, the text still counts
    // as pending. If it sends RecordChanged, the editor still differs from EditorStart and
    // LinkRecordChanged leaves it alone. With "1" changed to "12", a second commit then finds "12"
    // on both sides and does nothing.
    field->SetText(text.toStdString());
    EditorStart = text;
}

// --- Columns ---

void TCVCustomDBGrid::SyncColumns() {
    TDataSet* ds = DataSet();
    std::vector<TCVGridColumn> next;
    if (DataActive() && ds) {
        // Marks the fields that already have a column, by field index. Existing columns keep their
        // order, a column whose field is gone or already taken is dropped, and new fields are
        // appended: columns B, A with fields A, B, C become B, A, C.
        std::vector<bool> taken(size_t(ds->FieldCount()), false);
        for (TCVGridColumn& column : Cols) {
            TField* field = ds->FindField(column.FieldName);
            if (!field || taken[size_t(field->Index())]) continue;
            taken[size_t(field->Index())] = true;
            column.Field = field;
            column.FieldName = field->FieldName();
            // The column follows changes of its field: the controller's word counts last.
            if (column.FieldVisible != field->Visible()) column.Visible = field->Visible();
            column.FieldVisible = field->Visible();
            // FieldWidth is the field's width as last seen, not the column's. A column dragged by
            // the user keeps its width while the field still says 10, and falls back to the
            // default width once the field says 12. FieldVisible works the same way for
            // visibility.
            if (column.FieldWidth != field->DisplayWidth()) column.Width = DefaultColumnWidth(*field);
            column.FieldWidth = field->DisplayWidth();
            next.push_back(column);
        }
        for (int i = 0; i < ds->FieldCount(); ++i) {
            if (taken[size_t(i)]) continue;
            TField& field = ds->Fields(i);
            TCVGridColumn column;
            column.FieldName = field.FieldName();
            column.Field = &field;
            column.Visible = field.Visible();
            column.FieldVisible = field.Visible();
            column.Width = DefaultColumnWidth(field);
            column.FieldWidth = field.DisplayWidth();
            next.push_back(column);
        }
    } else {
        // With no open dataset the columns stay, so order, widths and visibility survive closing
        // and reopening. Their field pointers are cleared because the fields may not outlive the
        // dataset's closing.
        next = Cols;
        for (TCVGridColumn& column : next) column.Field = nullptr;
    }
    Cols = std::move(next);
    // The model is reset before ApplyColumns so that the header has a section for each column
    // before it is moved, hidden or resized.
    Model->ResetColumns();
    ApplyColumns();
    // The current column must be a shown one; it becomes -1 when no column is shown.
    if (CurColumn < 0 || CurColumn >= ColumnCount() || !Cols[size_t(CurColumn)].Shown()) CurColumn = FirstShownColumn();
}

void TCVCustomDBGrid::ApplyColumns() {
    // While Updating is set, SectionResized and SectionMoved ignore the header's signals. Without
    // it these calls would be stored as the user's widths and moves.
    Updating = true;
    QHeaderView* titles = horizontalHeader();
    for (int i = 0; i < ColumnCount(); ++i) {
        // The view keeps the column order itself: logical and visual order are the same.
        if (titles->visualIndex(i) != i) titles->moveSection(titles->visualIndex(i), i);
        // Going upwards, sections 0 to i are in place after step i. For the visual order 1, 2, 0
        // the move at i = 0 already gives 0, 1, 2.
        titles->setSectionHidden(i, !Cols[size_t(i)].Shown());
        titles->resizeSection(i, Cols[size_t(i)].Width);
    }
    Updating = false;
    titles->viewport()->update();
    viewport()->update();
}

int TCVCustomDBGrid::ColumnOfField(const std::string& fieldName) const {
    // Field names are compared without regard to case; an unknown name gives -1.
    const std::string wanted = AnsiUpperCase(fieldName);
    for (int i = 0; i < ColumnCount(); ++i)
        if (AnsiUpperCase(Cols[size_t(i)].FieldName) == wanted) return i;
    return -1;
}

std::vector<int> TCVCustomDBGrid::ShownColumns() const {
    std::vector<int> shown;
    for (int i = 0; i < ColumnCount(); ++i)
        if (Cols[size_t(i)].Shown()) shown.push_back(i);
    return shown;
}

void TCVCustomDBGrid::MoveColumn(int from, int to) {
    if (from < 0 || from >= ColumnCount() || to < 0 || to >= ColumnCount() || from == to) return;
    HideEditor();
    // The current column is remembered by field name, since the move shifts the indexes between
    // the two places.
    const std::string current = CurColumn >= 0 ? Cols[size_t(CurColumn)].FieldName : std::string();
    TCVGridColumn moved = Cols[size_t(from)];
    Cols.erase(Cols.begin() + from);
    // The target index counts after the removal, as the header counts its visual positions: moving
    // A from 0 to 2 in A, B, C, D leaves B, C, D and then gives B, C, A, D.
    Cols.insert(Cols.begin() + to, moved);
    Model->ResetColumns();
    ApplyColumns();
    CurColumn = current.empty() ? FirstShownColumn() : ColumnOfField(current);
    ShowCurrent();
    GridLayoutChanged();
}

void TCVCustomDBGrid::SetColumnWidth(int index, int width) {
    if (index < 0 || index >= ColumnCount()) return;
    Cols[size_t(index)].Width = std::max(2, width);
    ApplyColumns();
}

void TCVCustomDBGrid::SetColumnVisible(int index, bool visible) {
    if (index < 0 || index >= ColumnCount()) return;
    Cols[size_t(index)].Visible = visible;
    ApplyColumns();
    // Hiding the current column passes the cell to the first shown one. When none is left the
    // argument is -1, which SetSelectedIndex ignores.
    if (CurColumn == index && !visible) SetSelectedIndex(FirstShownColumn());
}

int TCVCustomDBGrid::DefaultColumnWidth(const TField& field) const {
    const QFontMetrics metrics(font());
    // The wider of the data and the longest title line wins, plus 6 pixels for margins. With a
    // digit 7 pixels wide and a display width of 10 the data needs 70; a title line of 52 does not
    // change that, and the result is 76.
    int width = std::max(1, field.DisplayWidth()) * metrics.horizontalAdvance(QLatin1Char('0'));
    for (const QString& line : QString::fromStdString(field.DisplayLabel()).split('|'))
        width = std::max(width, metrics.horizontalAdvance(line));
    return width + 6;
}

void TCVCustomDBGrid::SectionResized(int logical, int, int newSize) {
    // A hidden section reports size 0. Refusing it keeps the stored width for the time when the
    // column is shown again.
    if (Updating || logical < 0 || logical >= ColumnCount() || newSize <= 0) return;
    Cols[size_t(logical)].Width = newSize;
    ColumnResized(logical);
    PlaceEditor();
}

// A title dragged to another place moves its column; the view's own order is put back.
void TCVCustomDBGrid::SectionMoved(int, int oldVisual, int newVisual) {
    if (Updating) return;
    // The call is queued because the header is still in the middle of its own move, while
    // MoveColumn resets the model and moves sections again.
    QMetaObject::invokeMethod(
        this, [this, oldVisual, newVisual] { MoveColumn(oldVisual, newVisual); }, Qt::QueuedConnection);
}

// --- Current cell ---

int TCVCustomDBGrid::FirstShownColumn() const {
    for (int i = 0; i < ColumnCount(); ++i)
        if (Cols[size_t(i)].Shown()) return i;
    return -1;
}

int TCVCustomDBGrid::LastShownColumn() const {
    for (int i = ColumnCount() - 1; i >= 0; --i)
        if (Cols[size_t(i)].Shown()) return i;
    return -1;
}

int TCVCustomDBGrid::NextShownColumn(int column, bool forward) const {
    for (int i = column + (forward ? 1 : -1); i >= 0 && i < ColumnCount(); i += forward ? 1 : -1)
        if (Cols[size_t(i)].Shown()) return i;
    return -1;
}

void TCVCustomDBGrid::SetSelectedIndex(int column) {
    if (column < 0 || column >= ColumnCount() || column == CurColumn) return;
    // Text that the field refuses keeps the cell where it is, with the editor still open on it.
    if (EditorOpen && !CommitEditor()) return;
    HideEditor();
    CurColumn = column;
    ShowCurrent();
}

TField* TCVCustomDBGrid::SelectedField() const {
    return CurColumn >= 0 && CurColumn < ColumnCount() ? Cols[size_t(CurColumn)].Field : nullptr;
}

QRect TCVCustomDBGrid::CurrentCellRect() const {
    const int row = ActiveRow();
    // Without a current cell the rectangle is empty, and PlaceEditor takes that as a reason to
    // hide the editor.
    if (row < 0 || CurColumn < 0) return {};
    return visualRect(Model->index(row, CurColumn));
}

void TCVCustomDBGrid::ShowCurrent() {
    const int row = ActiveRow();
    QModelIndex index = row >= 0 && CurColumn >= 0 ? Model->index(row, CurColumn) : QModelIndex();
    // NoUpdate moves the view's current index without touching a selection. An invalid index
    // clears it when there is no row or no shown column.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    viewport()->update();
    verticalHeader()->viewport()->update();
}

// Enter as Tab: the next column, and from the last column the first of the next record.
void TCVCustomDBGrid::NextCell(bool forward) {
    const int next = NextShownColumn(CurColumn, forward);
    if (next >= 0) {
        SetSelectedIndex(next);
        return;
    }
    TDataSet* ds = DataSet();
    if (!DataActive() || !ds) return;
    if (forward ? ds->Eof() : ds->Bof()) return;
    int moved = 0;
    // Column and record change together or not at all: if the move fails or covers 0 records, the
    // cell stays in its column instead of jumping to the other end of the same row.
    if (!Guarded([&] { moved = ds->MoveBy(forward ? 1 : -1); }) || moved == 0) return;
    SetSelectedIndex(forward ? FirstShownColumn() : LastShownColumn());
}

// --- Moving the dataset ---

void TCVCustomDBGrid::MoveBy(int distance) {
    TDataSet* ds = DataSet();
    if (!DataActive() || !ds || distance == 0) return;
    // The editor stands on the active record, so its text must reach the field before another
    // record becomes active.
    if (EditorOpen && !CommitEditor()) return;
    Guarded([&] { ds->MoveBy(distance); });
}

void TCVCustomDBGrid::First() {
    TDataSet* ds = DataSet();
    if (!DataActive() || !ds) return;
    if (EditorOpen && !CommitEditor()) return;
    Guarded([&] { ds->First(); });
}

void TCVCustomDBGrid::Last() {
    TDataSet* ds = DataSet();
    if (!DataActive() || !ds) return;
    if (EditorOpen && !CommitEditor()) return;
    Guarded([&] { ds->Last(); });
}

// --- Rows and the scroll bar ---

int TCVCustomDBGrid::ComputeRowHeight() const { return QFontMetrics(font()).height() + 4; }

int TCVCustomDBGrid::ComputeTitleHeight() const {
    int lines = 1;
    // The parts of a title are separated by "|", so one bar means two lines. Hidden columns count
    // too, which keeps the height steady when they are shown. With two lines and a 16-pixel font
    // the height is 2 * 16 + 4 = 36.
    for (const TCVGridColumn& column : Cols) lines = std::max(lines, int(column.Title().count('|')) + 1);
    return lines * QFontMetrics(horizontalHeader()->font()).height() + 4;
}

void TCVCustomDBGrid::UpdateRowHeights() {
    RowPixels = std::max(4, ComputeRowHeight());
    verticalHeader()->setDefaultSectionSize(RowPixels);
    const bool titles = (GridOptions & gdoTitles) != 0;
    horizontalHeader()->setVisible(titles);
    if (titles) horizontalHeader()->setFixedHeight(ComputeTitleHeight());
    // The count comes last because both the row height and the title line decide how many rows
    // fit.
    UpdateRowCount();
}

// The link asks for the rows that fit, so the grid never holds a record it cannot show.
void TCVCustomDBGrid::UpdateRowCount() {
    // A viewport 205 pixels high with 20-pixel rows fits 10, and one footer row leaves 9 for
    // records. At least one row remains even when the grid is squeezed flat, because the active
    // record needs a place.
    const int rows = std::max(1, viewport()->height() / std::max(1, RowPixels) - Model->FooterRows());
    // The buffer is changed just when the number differs, so repeated resize events do not make
    // the link notify for nothing.
    if (rows != Link->BufferCount()) Guarded([&] { Link->SetBufferCount(rows); });
}

void TCVCustomDBGrid::UpdateScrollBar() {
    QScrollBar* bar = verticalScrollBar();
    // The writes below describe the dataset's position; with signals blocked they are not taken
    // for scrolling.
    const QSignalBlocker block(bar);
    TDataSet* ds = DataSet();
    if (!DataActive() || !ds || Link->RecordCount() < Link->BufferCount()) {
        // Closed, or every record is in view: nothing to scroll.
        bar->setRange(0, 0);
        return;
    }
    bar->setSingleStep(1);
    // A dataset that numbers its records gets an exact thumb: with 100 records and RecNo 10 the
    // range is 0 to 99 and the value 9.
    if (ds->IsSequenced() && ds->RecordCount() > 0) {
        bar->setRange(0, ds->RecordCount() - 1);
        bar->setPageStep(VisibleRowCount());
        bar->setValue(std::max(0, ds->RecNo() - 1));
        return;
    }
    // Without record numbers the thumb has three resting places: 0 at the start, 4 at the end and
    // 2 between. Positions 1 and 3 are left for ScrollBarReleased to read as page moves, so the
    // two methods must change together.
    bar->setRange(0, 4);
    bar->setPageStep(1);
    bar->setValue(ds->Bof() ? 0 : ds->Eof() ? 4 : 2);
}

void TCVCustomDBGrid::ScrollBarAction(int action) {
    QScrollBar* bar = verticalScrollBar();
    // Qt sends this signal after computing the slider's new position but before taking it as the
    // value, which is why the position can still be replaced at the end.
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: MoveBy(1); break;
    case QAbstractSlider::SliderSingleStepSub: MoveBy(-1); break;
    case QAbstractSlider::SliderPageStepAdd: MoveBy(VisibleRowCount()); break;
    case QAbstractSlider::SliderPageStepSub: MoveBy(-VisibleRowCount()); break;
    case QAbstractSlider::SliderToMinimum: First(); break;
    case QAbstractSlider::SliderToMaximum: Last(); break;
    case QAbstractSlider::SliderMove:
        // Dragging acts when the thumb is dropped; a wheel over the bar moves a record.
        if (bar->isSliderDown()) return;
        MoveBy(bar->sliderPosition() > bar->value() ? 1 : -1);
        break;
    default: return;
    }
    // The range is renewed too, since a move may have changed the record count or reached an end.
    UpdateScrollBar();
    // The bar shows where the dataset is, not where the action would have put the thumb.
    bar->setSliderPosition(bar->value());
}

void TCVCustomDBGrid::ScrollBarReleased() {
    QScrollBar* bar = verticalScrollBar();
    TDataSet* ds = DataSet();
    const int pos = bar->sliderPosition();
    if (DataActive() && ds) {
        if (ds->IsSequenced()) {
            // The distance is counted from the present record: at RecNo 10, dropping the thumb at
            // 49 moves by 49 - 9 = 40, to record 50.
            MoveBy(pos - std::max(0, ds->RecNo() - 1));
        } else {
            // These are the positions of the 0 to 4 range set by UpdateScrollBar. Dropping at 2
            // moves nothing, and the update below puts the thumb back to its resting place.
            switch (pos) {
            case 0: First(); break;
            case 1: MoveBy(-VisibleRowCount()); break;
            case 3: MoveBy(VisibleRowCount()); break;
            case 4: Last(); break;
            default: break;
            }
        }
    }
    UpdateScrollBar();
}

void TCVCustomDBGrid::updateGeometries() {
    // The base class sets the vertical range from the rows in the view, so the dataset's range is
    // written again after it.
    QTableView::updateGeometries();
    UpdateScrollBar();
    emit GeometriesUpdated();
}

// The rows never scroll inside the view: the dataset moves instead.
void TCVCustomDBGrid::scrollContentsBy(int dx, int) { QTableView::scrollContentsBy(dx, 0); }

void TCVCustomDBGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // The base class may bring the index into view both ways. The horizontal part is wanted, but
    // the vertical value stands for the dataset's position and is put back.
    QScrollBar* bar = verticalScrollBar();
    const QSignalBlocker block(bar);
    const int value = bar->value();
    QTableView::scrollTo(index, hint);
    bar->setValue(value);
}

// --- Look ---

void TCVCustomDBGrid::SetOptions(TCVGridOptions value) {
    GridOptions = value;
    verticalHeader()->setVisible((value & gdoIndicator) != 0);
    horizontalHeader()->setSectionResizeMode((value & gdoColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable((value & gdoColumnMove) != 0);
    // The view draws its lines in both directions or not at all, so either option turns on both.
    setShowGrid((value & (gdoColLines | gdoRowLines)) != 0);
    // Showing or hiding the titles changes the height left for rows, so the heights and the row
    // count are worked out again.
    UpdateRowHeights();
    viewport()->update();
}

void TCVCustomDBGrid::SetFixedColor(const QColor& value) {
    Fixed = value;
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

void TCVCustomDBGrid::SetIndColor(const QColor& value) {
    Ind = value;
    verticalHeader()->viewport()->update();
}

void TCVCustomDBGrid::SetSelRowColor(const QColor& value) {
    SelRow = value;
    viewport()->update();
}

void TCVCustomDBGrid::SetSelCellColor(const QColor& value) {
    SelCell = value;
    viewport()->update();
}

// --- Painting ---

void TCVCustomDBGrid::PaintTitle(QPainter& painter, const QRect& rect, int column) const {
    PaintTitleFrame(painter, rect);
    PaintTitleText(painter, rect.adjusted(2, 2, -3, -2), column);
}

void TCVCustomDBGrid::PaintTitleFrame(QPainter& painter, const QRect& rect) const {
    painter.fillRect(rect, Fixed);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

// Each part of a title split at "|" on a line of its own, cut with an ellipsis where it is too long.
void TCVCustomDBGrid::PaintTitleText(QPainter& painter, const QRect& area, int column) const {
    // The area may have no width left after the margins of a narrow column; nothing is drawn then.
    if (column < 0 || column >= ColumnCount() || area.width() <= 0) return;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(horizontalHeader()->font());
    const QFontMetrics metrics(horizontalHeader()->font());
    int y = area.top();
    for (const QString& line : Cols[size_t(column)].Title().split('|')) {
        painter.drawText(QRect(area.left(), y, area.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(line.trimmed(), Qt::ElideRight, area.width()));
        y += metrics.height();
    }
}

void TCVCustomDBGrid::PaintIndicator(QPainter& painter, const QRect& rect, int row) const {
    // Rows from DataRows() on are footer rows and take the colour of the titles.
    painter.fillRect(rect, row < Model->DataRows() ? Ind : Fixed);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    const bool active = IsActiveRow(row);
    const bool selected = Model->RowSelected(row);
    int glyph = -1;
    if (active) {
        TDataSet* ds = DataSet();
        const TDataSetState state = ds ? ds->State() : dsBrowse;
        // For the active row the editing state outranks the mark: glyph 1 while editing, 2 while
        // inserting, otherwise 4 when marked and 0 when not. A marked row that is not active gets
        // 3.
        glyph = state == dsEdit ? 1 : state == dsInsert ? 2 : selected ? 4 : 0;
    } else if (selected) {
        glyph = 3;
    }
    // A strip with fewer pictures leaves the indicator blank instead of reading beyond its end.
    if (glyph < 0 || glyph >= Glyphs().size()) return;
    const QPixmap& pixmap = Glyphs()[glyph];
    painter.drawPixmap(rect.left() + 1, rect.top() + (rect.height() - pixmap.height()) / 2, pixmap);
}

QColor TCVCustomDBGrid::CellColor(int row, int column) const {
    if (row >= Model->DataRows()) return palette().color(QPalette::Base);
    if (IsActiveRow(row)) {
        // Focus inside the open editor counts as focus of the grid; otherwise the current cell
        // would lose its colour as soon as editing starts.
        const bool focused = hasFocus() || (EditorOpen && Editor && Editor->isAncestorOf(QApplication::focusWidget()));
        // With row selection the whole active row takes the cell colour, not just the current
        // column. Without focus the row falls back to SelRow.
        if (focused && (column == CurColumn || (GridOptions & gdoRowSelect))) return SelCell;
        return SelRow;
    }
    if (Model->RowSelected(row)) return palette().color(QPalette::Highlight);
    return palette().color(QPalette::Base);
}

void TCVCustomDBGrid::PaintCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect rect = option.rect;
    const int row = index.row();
    painter.fillRect(rect, CellColor(row, index.column()));
    // The active row keeps its own colour even when marked, so its text must not turn to the
    // highlight's ink; this follows the order of tests in CellColor.
    const bool selected = Model->RowSelected(row) && !IsActiveRow(row);
    const QColor ink = palette().color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QVariant check = index.data(TCVGridModel::BoolRole);
    // A valid value means a yes/no cell: it is painted as a mark or left blank, and its text is
    // not drawn in either case.
    if (check.isValid()) {
        if (check.toBool()) DrawCheckMark(painter, rect.adjusted(1, 1, -1, -1), ink);
        return;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.trimmed().isEmpty()) return;
    painter.setPen(ink);
    painter.setFont(font());
    const QRect area = rect.adjusted(2, 2, -2, -1);
    const QFontMetrics metrics(font());
    // The margins take 3 pixels of height. With a 16-pixel font a 40-pixel row leaves 37, at least
    // 32, and wraps; a 20-pixel row leaves 17 and shows one line cut with an ellipsis. Text with
    // its own line breaks also goes to one line, with spaces in their place.
    if (area.height() >= 2 * metrics.height() && !text.contains('\n')) {
        // Rows of several lines wrap their text.
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        return;
    }
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop,
                     metrics.elidedText(QString(text).replace('\n', ' '), Qt::ElideRight, area.width()));
}

// --- Editing in place ---

bool TCVCustomDBGrid::CanEditField(const TField* field) const {
    // Row selection rules out editing even when gdoEditing is set, because there is no single
    // current cell to edit.
    return (GridOptions & gdoEditing) && !(GridOptions & gdoRowSelect) && !IsReadOnly && field && field->CanModify();
}

bool TCVCustomDBGrid::CanEditCurrent() const {
    return DataActive() && ActiveRow() >= 0 && CanEditField(SelectedField());
}

void TCVCustomDBGrid::SetupEditProperties(TCVEditProperties& properties, const TField* field) {
    TCVDSCenter::SetupByFieldType(&properties, field);
}

void TCVCustomDBGrid::SetupEditor(TField* field) {
    TCVEditProperties properties(nullptr);
    SetupEditProperties(properties, field);
    if (TCVEditBtnClick handler = properties.OnBtnClick) {
        // The handler works on the field; what it put there comes into the editor.
        const std::string name = field->FieldName();
        // The handler is wrapped and the field is looked up by name at the click, so no field
        // pointer from the time the editor was set up is kept.
        properties.OnBtnClick = [this, handler, name](TCVEditExtension* extension) {
            TDataSet* ds = DataSet();
            TField* target = ds && ds->Active() ? ds->FindField(name) : nullptr;
            const std::string before = target ? target->Text() : std::string();
            handler(extension);
            if (!target || !EditorOpen || !Editor) return;
            const std::string after = target->Text();
            // When the handler left the field alone, the editor keeps whatever the user has typed
            // so far.
            if (after == before) return;
            // The text is already in the field, so it becomes the new starting text and is not
            // written a second time at commit.
            EditorStart = QString::fromStdString(after);
            Editor->CVExtension()->SetText(EditorStart);
        };
    }
    // Enter and the arrows are the grid's: the editor never walks to other controls.
    ApplyEditProperties(*Editor->CVExtension(), properties, eoNavEnter | eoNavArrows);
}

bool TCVCustomDBGrid::ShowEditor() { return OpenEditor(nullptr); }

bool TCVCustomDBGrid::OpenEditor(const QKeyEvent* typed) {
    if (EditorOpen) return true;
    if (!CanEditCurrent()) return false;
    // Edit can fail or leave the dataset outside edit state, and then no editor opens. The field
    // is fetched afterwards, because entering edit state sends notifications that may rebuild the
    // columns.
    if (!Guarded([&] { Link->Edit(); }) || !Link->Editing()) return false;
    TField* field = SelectedField();
    if (!field) return false;
    if (!Editor) {
        // The editor is made once and reused. As a child of the viewport it can be placed directly
        // with cell rectangles.
        Editor = new TCVInplaceEditor(viewport());
        Editor->hide();
        Editor->installEventFilter(this);
        connect(Editor, &TCVInplaceEditor::ButtonActionDone, this, [this] { CommitEditor(); });
    }
    SetupEditor(field);
    // A multi-line box takes the keyboard itself, so it needs the filter too. Installing the same
    // filter again does not make it run twice.
    if (QPlainTextEdit* box = Editor->CVExtension()->MultiLineBox()) box->installEventFilter(this);
    EditorStart = QString::fromStdString(field->Text());
    Editor->CVExtension()->SetText(EditorStart);
    // The flag must be set before PlaceEditor, which returns at once while no editor is open.
    EditorOpen = true;
    PlaceEditor();
    Editor->show();
    Editor->setFocus(Qt::OtherFocusReason);
    // With all text selected, a typed character replaces the old value: typing 5 over 120 leaves
    // 5.
    Editor->selectAll();
    if (typed) {
        // The key that opened the editor was sent to the grid. A copy goes to the widget that now
        // has the focus, which may be a part of the editor, so the first character is not lost.
        QKeyEvent copy(QEvent::KeyPress, typed->key(), typed->modifiers(), typed->text());
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Editor.data();
        QCoreApplication::sendEvent(target, &copy);
    }
    return true;
}

bool TCVCustomDBGrid::CommitEditor() {
    if (!EditorOpen || !Editor) return true;
    try {
        // The text goes to the field without posting the record, and the editor stays open after
        // success. True also means that nothing was open; on false a caller must stay on this
        // cell, or the refused text is lost.
        LinkUpdateData();
        return true;
    } catch (...) {
        ReportException(std::current_exception());
        // The focus returns to the editor after the report, so the user can correct the text in
        // place.
        if (EditorOpen && Editor) Editor->setFocus(Qt::OtherFocusReason);
        return false;
    }
}

void TCVCustomDBGrid::HideEditor() {
    if (!EditorOpen) return;
    // Nothing is written here, so text not committed before is dropped. The flag falls first so
    // that events sent while the editor is being hidden find it closed.
    EditorOpen = false;
    // This is read before hiding, because a hidden widget loses the focus. The grid takes the
    // focus back just when the editor had it, and does not steal it from another control.
    const bool hadFocus = Editor && Editor->isAncestorOf(QApplication::focusWidget());
    if (Editor) Editor->hide();
    if (hadFocus) setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

void TCVCustomDBGrid::PlaceEditor() {
    if (!EditorOpen || !Editor) return;
    const QRect cell = CurrentCellRect();
    if (cell.isEmpty()) {
        HideEditor();
        return;
    }
    // The extra pixel to the right and below lets the editor cover the grid lines of its cell.
    Editor->setGeometry(cell.adjusted(0, 0, 1, 1));
}

// Keys in the editor: Enter writes and moves on, Escape closes, moving keys write and move.
bool TCVCustomDBGrid::EditorKey(QKeyEvent* event) {
    const int key = event->key();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (key == Qt::Key_Escape) {
        // Escape drops the typed text but leaves the record in edit state; a second Escape reaches
        // the grid, where HandleKey cancels the record's changes.
        HideEditor();
        return true;
    }
    const bool moving = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    // Left, Right, Home and End are not in this list, so they move the caret inside the text.
    // Ctrl+Enter is passed on as well, unless IsShortCutKey claims it.
    if ((IsEnterKey(key) && !ctrl) || moving || key == Qt::Key_Tab || key == Qt::Key_Backtab || IsShortCutKey(event)) {
        // A refused commit still counts as handled: the key is swallowed and the editor stays
        // open.
        if (!CommitEditor()) return true;
        HideEditor();
        setFocus(Qt::OtherFocusReason);
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            focusNextPrevChild(key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        else if (IsEnterKey(key) && !ctrl) NextCell(!(event->modifiers() & Qt::ShiftModifier));
        else HandleKey(event);
        return true;
    }
    return false;
}

// --- Keys ---

bool TCVCustomDBGrid::ShortCutKey(QKeyEvent*) { return false; }

bool TCVCustomDBGrid::IsShortCutKey(const QKeyEvent*) const { return false; }

bool TCVCustomDBGrid::HandleKey(QKeyEvent* event) {
    // Shortcuts come before the built-in keys, so a key that ShortCutKey handles does not reach
    // the switch below.
    if (ShortCutKey(event)) return true;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool rowSelect = GridOptions & gdoRowSelect;
    switch (key) {
    case Qt::Key_Up: MoveBy(-1); return true;
    case Qt::Key_Down: MoveBy(1); return true;
    case Qt::Key_PageUp: MoveBy(-VisibleRowCount()); return true;
    case Qt::Key_PageDown: MoveBy(VisibleRowCount()); return true;
    case Qt::Key_Home:
        if (ctrl) First();
        else SetSelectedIndex(FirstShownColumn());
        return true;
    case Qt::Key_End:
        if (ctrl) Last();
        else SetSelectedIndex(LastShownColumn());
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool forward = key == Qt::Key_Right;
        if (rowSelect) {
            // With row selection no column is current, so the side arrows scroll the view sideways
            // instead.
            horizontalScrollBar()->triggerAction(forward ? QAbstractSlider::SliderSingleStepAdd
                                                         : QAbstractSlider::SliderSingleStepSub);
            return true;
        }
        const int next = NextShownColumn(CurColumn, forward);
        if (next >= 0) SetSelectedIndex(next);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter is left unhandled, so it goes on to the parent window.
        if (ctrl) return false;
        NextCell(!(mods & Qt::ShiftModifier));
        return true;
    case Qt::Key_Menu:
        // The menu key, when the platform does not turn it into a context-menu request itself.
        ContextMenuAtCurrent();
        return true;
    case Qt::Key_F10:
        if (mods != Qt::ShiftModifier) return false;
        ContextMenuAtCurrent();
        return true;
    case Qt::Key_F2:
        if (mods != Qt::NoModifier) return false;
        ShowEditor();
        return true;
    case Qt::Key_Escape: {
        // The record's changes go; outside editing the key is the window's.
        TDataSet* ds = DataSet();
        if (!DataActive() || !ds || (ds->State() != dsEdit && ds->State() != dsInsert)) return false;
        Guarded([&] { ds->Cancel(); });
        return true;
    }
    default: break;
    }
    const QString text = event->text();
    // A printable character on an editable cell opens the editor and is passed into it. Ctrl and
    // Alt combinations are left for others.
    if (!ctrl && !(mods & Qt::AltModifier) && !text.isEmpty() && text[0].isPrint() && CanEditCurrent())
        return OpenEditor(event);
    return false;
}

void TCVCustomDBGrid::keyPressEvent(QKeyEvent* event) {
    // The table view's own key handling is not called, since it would move the current index
    // without moving the dataset. An ignored key goes on to the parent.
    if (HandleKey(event)) {
        event->accept();
        return;
    }
    event->ignore();
}

bool TCVCustomDBGrid::event(QEvent* event) {
    // Accepting the override makes Qt deliver the key as an ordinary key press instead of
    // triggering a shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride && IsShortCutKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

bool TCVCustomDBGrid::eventFilter(QObject* watched, QEvent* event) {
    if (Destroying) return false;
    // The parts inside the editor, such as its multi-line box, count as the editor too.
    const bool inEditor = Editor && (watched == Editor || Editor->isAncestorOf(qobject_cast<QWidget*>(watched)));
    if (inEditor && EditorOpen) {
        if (event->type() == QEvent::ShortcutOverride && IsShortCutKey(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        // A true result keeps the key from the editor; false lets the editor process it as typing.
        if (event->type() == QEvent::KeyPress) return EditorKey(static_cast<QKeyEvent*>(event));
        return false;
    }
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton) {
                const int column = horizontalHeader()->logicalIndexAt(mouse->position().toPoint());
                // Row -1 stands for the title line.
                if (column >= 0) CellRightClick(-1, column, mouse->globalPosition().toPoint());
                return true;
            }
        } else if (event->type() == QEvent::ContextMenu) {
            // The title's menu comes with the release of the right button, so the platform's own
            // request is swallowed and no second menu appears.
            return true;
        } else if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const int column = horizontalHeader()->logicalIndexAt(help->pos());
            if (column >= 0 && column < ColumnCount()) {
                const QString title = Cols[size_t(column)].Title().replace('|', ' ');
                const QFontMetrics metrics(horizontalHeader()->font());
                int widest = 0;
                for (const QString& line : Cols[size_t(column)].Title().split('|'))
                    widest = std::max(widest, metrics.horizontalAdvance(line.trimmed()));
                // The 5 pixels are the left and right margins of PaintTitle, 2 and 3. The tip
                // therefore appears when at least one line of the title is cut: a 70-pixel line in
                // a 74-pixel section has just 69 to use.
                if (widest > horizontalHeader()->sectionSize(column) - 5) {
                    QToolTip::showText(help->globalPos(), title, horizontalHeader()->viewport());
                    return true;
                }
            }
            QToolTip::hideText();
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

// --- Mouse ---

void TCVCustomDBGrid::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const QModelIndex index = indexAt(event->position().toPoint());
    // Presses on empty space and on footer rows take the focus but move nothing.
    if (!index.isValid() || index.row() >= Model->DataRows()) return;
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    if (EditorOpen) {
        // The commit comes before the move, as the text belongs to the record that is still
        // active.
        if (!CommitEditor()) return;
        HideEditor();
    }
    const int distance = index.row() - ActiveRow();
    if (distance != 0) {
        TDataSet* ds = DataSet();
        // The record is moved before the column; if the move fails, the current cell stays as it
        // was. With row 4 active, a press on row 1 moves by -3.
        if (!ds || !Guarded([&] { ds->MoveBy(distance); })) return;
    }
    SetSelectedIndex(index.column());
    if (event->button() == Qt::LeftButton) {
        LeftPressed = true;
        // Modifier keys are passed on with the left button alone; the right button makes the cell
        // current and waits for its release.
        RowClicked(event->modifiers());
    }
}

void TCVCustomDBGrid::mouseReleaseEvent(QMouseEvent* event) {
    LeftPressed = false;
    if (event->button() != Qt::RightButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index.row() < Model->DataRows())
        CellRightClick(index.row(), index.column(), event->globalPosition().toPoint());
}

// No rubber band, no dragging of cells.
void TCVCustomDBGrid::mouseMoveEvent(QMouseEvent*) {}

void TCVCustomDBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // The first press has normally made this cell current. If its move or commit failed, the cell
    // is not current and the double click opens nothing.
    if (event->button() == Qt::LeftButton && index.isValid() && IsActiveRow(index.row()) && index.column() == CurColumn)
        ShowEditor();
}

// A right button released over a data row arrives with that row and column, and one released over
// a title with row -1.
void TCVCustomDBGrid::CellRightClick(int, int, const QPoint&) {}

void TCVCustomDBGrid::FieldMenuAtCurrent(int) {}

// One record per notch; the view itself never scrolls its rows.
void TCVCustomDBGrid::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // Sideways wheel movement has no vertical part and is left to the view.
    if (delta == 0) {
        QTableView::wheelEvent(event);
        return;
    }
    event->accept();
    if (!DataActive()) return;
    // Fine wheels send parts of a notch, so the rest is kept between events: 50, 50 and 50 add up
    // to 150, which moves one record back and keeps 30. The sign follows Qt, where turning away
    // from the user is positive.
    WheelRest += delta;
    while (WheelRest >= 120) {
        WheelRest -= 120;
        MoveBy(-1);
    }
    while (WheelRest <= -120) {
        WheelRest += 120;
        MoveBy(1);
    }
}

void TCVCustomDBGrid::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // The mouse's menu comes with the right button's release.
    if (event->reason() != QContextMenuEvent::Mouse) ContextMenuAtCurrent();
}

// --- Other events ---

void TCVCustomDBGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // The order counts: the base class settles the viewport first, the rows are fitted to it,
    // columns may then follow the new width, and the editor is placed last on the final cell.
    UpdateRowCount();
    ClientWidthChanged();
    PlaceEditor();
}

void TCVCustomDBGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    // CellColor depends on the focus, so the cells must be painted again when it comes or goes.
    viewport()->update();
}

void TCVCustomDBGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void TCVCustomDBGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // Row and title heights are measured from the fonts, and a new height also changes how many
    // records the link buffers.
    if (event->type() == QEvent::FontChange) UpdateRowHeights();
}

// A cell whose text does not fit shows it whole as a tip.
bool TCVCustomDBGrid::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QTableView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
    // The 4 pixels are the left and right margins of PaintCell. The text is measured as one line,
    // so a 100-pixel text in a 100-pixel cell gets a tip because just 96 are usable.
    if (!text.isEmpty() && QFontMetrics(font()).horizontalAdvance(text) > visualRect(index).width() - 4) {
        QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
        return true;
    }
    QToolTip::hideText();
    return true;
}
