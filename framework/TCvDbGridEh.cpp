/*
 * Ties a data grid to a record controller: the controller's sort order, options and field flags
 * decide the title markers, the column fitting and what can be edited, while keys and right clicks
 * go back to it as commands. SetCenter registers the grid as a listener, and the controller's
 * events then lead to GridLayoutChanged, which reads its state afresh. Commands go through
 * ActiveCenter, which is null while no dataset is open. Picked records are held as bookmarks in
 * Picked, and a change made to them here is followed by a reload of the model.
 */
#include "framework/TCvDbGridEh.h"

#include "framework/TCVDSCenter.h"
#include "framework/TCVGridModel.h"
#include "framework/TCVShortCuts.h"
#include "framework/TCvDbConfWCl.h"
#include "framework/TCvDbGridExport.h"

#include "controls/TCVEditProperties.h"
#include "controls/WindowHelpers.h"
#include "db/TDataLink.h"
#include "db/TDataSet.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

namespace {

// The controller's shortcuts the grid acts on, by their index in the shared table.
constexpr int GridShortCuts[] = {1, 2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14};

} // namespace

// --- The extension ---

void TCvDbGridExt::SetDsCenter(TCVDSCenter* center) { Grid.SetCenter(center); }
QColor TCvDbGridExt::IndColor() const { return Grid.IndColor(); }
void TCvDbGridExt::SetIndColor(const QColor& value) { Grid.SetIndColor(value); }
QColor TCvDbGridExt::SelRowColor() const { return Grid.SelRowColor(); }
void TCvDbGridExt::SetSelRowColor(const QColor& value) { Grid.SetSelRowColor(value); }
QColor TCvDbGridExt::SelCellColor() const { return Grid.SelCellColor(); }
void TCvDbGridExt::SetSelCellColor(const QColor& value) { Grid.SetSelCellColor(value); }

// --- Creation ---

TCvDbGridEh::TCvDbGridEh(QWidget* parent) : TCVCustomDBGrid(parent) {
    // The saved column layout uses this name as the prefix of its keys, so a grid under another
    // name doesn't find the entries written under this one.
    setObjectName("CvDbGridEh");
    RegisterColumnDialog();
    SetReadOnly(true);
    SetOptions(gdoTitles | gdoIndicator | gdoColumnResize | gdoColLines | gdoRowLines | gdoColumnMove);
    // Rows are made higher by dragging the indicator.
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The height dragged for one row becomes the height of all. Size 0 is ignored, and so is a
    // size equal to the default, so that rows being set to that height don't start another round.
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int size) {
        if (size > 0 && size != DefaultRowHeight()) SetRowHeight(size);
    });
    SetFooterRowCount(1);
    setFrameShape(QFrame::Box);
}

// Takes the grid off the controller's listener list, which would otherwise keep a pointer to a
// destroyed object.
TCvDbGridEh::~TCvDbGridEh() { SetCenter(nullptr); }

void TCvDbGridEh::SetCenter(TCVDSCenter* center) {
    // Setting the same controller again must not register the grid twice.
    if (center == Ext.Center) return;
    if (Ext.Center) Ext.Center->RemoveListener(this);
    Ext.Center = center;
    if (center) center->AddListener(this);
    // Runs for null too: without a controller the sort markers are wiped.
    GridLayoutChanged();
}

TCVDSCenter* TCvDbGridEh::ActiveCenter() const { return Ext.Center && DataActive() ? Ext.Center : nullptr; }

void TCvDbGridEh::CenterEvent(TCVDSCenter&, TCenterEvent event) {
    if (event == ceFilterChanged || event == ceActiveChanged || event == ceDSOptsChanged) GridLayoutChanged();
}

void TCvDbGridEh::CenterDestroyed(TCVDSCenter& center) {
    // The pointer is dropped before the layout is refreshed, so nothing below reaches the dying
    // controller. There is no RemoveListener call, as its listener list goes with it.
    if (Ext.Center != &center) return;
    Ext.Center = nullptr;
    GridLayoutChanged();
}

// --- Layout changed: sort markers and autofit from the controller ---

void TCvDbGridEh::GridLayoutChanged() {
    TCVDSCenter* center = ActiveCenter();
    int marked = 0;
    for (int i = 0; i < ColumnCount(); ++i) {
        TCVGridColumn& column = MutableColumn(i);
        // Stays 0 without an active controller or a field, so closing the dataset clears the
        // markers. A nonzero marker therefore also proves that `center` can be used below.
        const int marker = center && column.Field ? center->SortMarker(column.Field) : 0;
        column.SortMarker = marker == 1 ? smUpEh : marker == 2 ? smDownEh : smNoneEh;
        // Counts from 1: in an order by A, then B, field B is at index 1 and gets the number 2. 0
        // means no number.
        column.SortIndex = marker ? center->Sort().IndexOf(column.FieldName) + 1 : 0;
        if (marker) ++marked;
    }
    // A number beside the marker only where several columns make the order.
    if (marked < 2)
        for (int i = 0; i < ColumnCount(); ++i) MutableColumn(i).SortIndex = 0;
    horizontalHeader()->viewport()->update();
    // Asks Ext.Center, not ActiveCenter, so the fitting follows the option even while the dataset
    // is closed. Without a controller the present setting stays.
    if (Ext.Center) SetAutoFitColWidths(Ext.Center->HasOpt(dsoAutoColWidths));
}

void TCvDbGridEh::DataActiveChanged() {
    // Picks are bookmarks into the open data and lose their meaning when it closes.
    if (!DataActive()) Picked.Clear();
}

// --- Look ---

void TCvDbGridEh::SetAutoFitColWidths(bool value) {
    // GridLayoutChanged calls this on each refresh; without the early return every one would fit
    // the columns again and undo nothing but the user's own widths.
    if (value == AutoFit) return;
    AutoFit = value;
    horizontalHeader()->setStretchLastSection(false);
    // Does nothing when autofit has just been turned off, so the columns then keep their last
    // widths.
    FitColumns(-1);
}

int TCvDbGridEh::FooterRowCount() const { return GridModel().FooterRows(); }

void TCvDbGridEh::SetFooterRowCount(int value) {
    GridModel().SetFooterRows(value);
    UpdateRowCount();
}

void TCvDbGridEh::SetFooterText(int column, const QString& text) {
    if (column < 0 || column >= ColumnCount()) return;
    MutableColumn(column).FooterText = text;
    viewport()->update();
}

void TCvDbGridEh::SetRowHeight(int value) {
    // 0, or a negative value turned into 0, gives the height back to RowLines.
    value = std::max(0, value);
    if (value == RowHeightPx) return;
    RowHeightPx = value;
    UpdateRowHeights();
}

void TCvDbGridEh::SetRowLines(int value) {
    // Has no visible effect while a pixel height is set, because ComputeRowHeight prefers that
    // one.
    value = std::max(0, value);
    if (value == Lines) return;
    Lines = value;
    UpdateRowHeights();
}

int TCvDbGridEh::ComputeRowHeight() const {
    if (RowHeightPx > 0) return RowHeightPx;
    // With a font 16 pixels high, 0 or 1 lines give 20 pixels and 3 lines give 52.
    return std::max(1, Lines) * QFontMetrics(font()).height() + 4;
}

void TCvDbGridEh::PaintTitle(QPainter& painter, const QRect& rect, int column) const {
    PaintTitleFrame(painter, rect);
    QRect text = rect.adjusted(2, 2, -3, -2);
    if (column >= 0 && column < ColumnCount() && Column(column).SortMarker != smNoneEh) {
        const TCVGridColumn& c = Column(column);
        const int glyph = c.SortMarker == smUpEh ? 5 : 6;
        // `right` is the left edge of what has been drawn so far, moving from the right border
        // inwards. With rect.right() at 99, a picture 10 wide is drawn at 87, a number 6 wide at
        // 81, and the caption ends at 79.
        int right = rect.right() - 2;
        if (glyph < Glyphs().size()) {
            const QPixmap& pixmap = Glyphs()[glyph];
            right -= pixmap.width();
            painter.drawPixmap(right, rect.top() + (rect.height() - pixmap.height()) / 2, pixmap);
        }
        if (c.SortIndex > 0) {
            QFont small = horizontalHeader()->font();
            small.setPointSizeF(small.pointSizeF() * 0.8);
            painter.setFont(small);
            painter.setPen(palette().color(QPalette::WindowText));
            const QString number = QString::number(c.SortIndex);
            const int width = QFontMetrics(small).horizontalAdvance(number);
            right -= width;
            painter.drawText(QRect(right, rect.top(), width, rect.height()), Qt::AlignCenter, number);
        }
        text.setRight(right - 2);
    }
    PaintTitleText(painter, text, column);
}

// --- Editing in place, as the controller allows ---

bool TCvDbGridEh::CanEditField(const TField* field) const {
    TCVDSCenter* center = Ext.Center;
    TDataSet* ds = DataSet();
    if (!center || !ds || !field || !center->HasOpt(dsoInplaceEdit) || center->HasOpt(dsoDialogEdit)) return false;
    // Outside dsInsert the edit right is asked for, also while the record is only being browsed
    // and no edit has begun.
    if (!center->HasOpt(ds->State() == dsInsert ? dsoCanNew : dsoCanEdit) || !ds->CanModify()) return false;
    const TFieldPropFlags flags = center->FieldFlags(field);
    // A read-only field still gets an editor if a button can fill it. The ellipsis counts even
    // with fpReadOnly, the pick-up flags only without it: on a read-only field fpPickUp alone
    // allows the editor, fpPickUp with fpReadOnly doesn't.
    const bool buttons = (flags & fpEllipsis) || (!(flags & fpReadOnly) && (flags & (fpPickUp | fpPickUpOnChange)));
    return !field->ReadOnly() || buttons;
}

void TCvDbGridEh::SetupEditProperties(TCVEditProperties& properties, const TField* field) {
    if (Ext.Center) Ext.Center->SetupInplaceProperties(&properties, field);
    else TCVCustomDBGrid::SetupEditProperties(properties, field);
}

// --- Multi-selection ---

void TCvDbGridEh::SetMultiSelect(bool value) {
    MultiSel = value;
    if (!value && !Picked.Empty()) {
        Picked.Clear();
        Guarded([&] { GridModel().Reload(); });
    }
}

bool TCvDbGridEh::CurrentRecordSelected() const {
    TDataSet* ds = DataSet();
    // An empty dataset has no record to take a bookmark from, so this is checked before
    // GetBookmark.
    if (!MultiSel || Picked.Empty() || !ds || !DataActive() || ds->IsEmpty()) return false;
    return Picked.Contains(*ds, ds->GetBookmark());
}

void TCvDbGridEh::SetCurrentRowSelected(bool selected) {
    TDataSet* ds = DataSet();
    if (!MultiSel || !ds || !DataActive() || ds->IsEmpty()) return;
    Picked.Set(*ds, ds->GetBookmark(), selected);
    // The picks live outside the model, so it is reloaded to bring the rows in line with them.
    Guarded([&] { GridModel().Reload(); });
}

void TCvDbGridEh::RowClicked(Qt::KeyboardModifiers modifiers) {
    if (!MultiSel) return;
    // Toggles the active record, so the click must already have made its row the active one. Any
    // click without Ctrl, also one with Shift, drops the picks.
    if (modifiers & Qt::ControlModifier) {
        SetCurrentRowSelected(!CurrentRecordSelected());
    } else if (!Picked.Empty()) {
        Picked.Clear();
        Guarded([&] { GridModel().Reload(); });
    }
}

void TCvDbGridEh::CopySelection() {
    if (!DataActive()) return;
    QString text;
    // The clipboard is written only after the text was built successfully; a failure leaves its
    // old content in place.
    if (Guarded([&] { text = SelectedRowsText(*this); })) QApplication::clipboard()->setText(text);
}

// --- Keys ---

int TCvDbGridEh::CenterShortCut(const QKeyEvent* event) const {
    if (!Ext.HasOption(goProcShortCuts) || !ActiveCenter()) return -1;
    for (int index : GridShortCuts)
        if (IsDBShortCut(index, event->key(), event->modifiers())) return index;
    return -1;
}

bool TCvDbGridEh::IsShortCutKey(const QKeyEvent* event) const {
    // Only answers whether the key would be taken and runs nothing. The multi-selection keys are
    // handled in ShortCutKey and not reported here.
    if (CenterShortCut(event) >= 0) return true;
    return event->matches(QKeySequence::Copy) && DataActive();
}

void TCvDbGridEh::RunShortCut(int index) {
    TCVDSCenter* center = ActiveCenter();
    if (!center) return;
    QWidget* form = window();
    TDataSet* ds = center->DataSet();
    // Post and cancel in place act only on a record being edited or added; otherwise the key is
    // taken without effect.
    const bool editing = ds && (ds->State() == dsEdit || ds->State() == dsInsert);
    Guarded([&] {
        switch (index) {
        case 1: center->RecordNew(form); break;
        case 2: center->RecordEdit(form); break;
        case 3: center->RecordDel(); break;
        case 4: center->OrderDlg(form); break;
        case 6: center->FindNext(); break;
        case 7: center->FindPrev(); break;
        case 9: center->DelFilter(); break;
        case 10:
            FlushInput();
            FieldMenuAtCurrent(10);
            break;
        case 11:
            // The editor's value has to reach the record before Post. If CommitEditor refuses it,
            // nothing is posted and the record stays in its editing state.
            if (center->HasOpt(dsoInplaceEdit) && editing && CommitEditor()) ds->Post();
            break;
        case 12:
            if (center->HasOpt(dsoInplaceEdit) && editing) {
                // Closed before Cancel, without committing, so that no editor stays open over a
                // record whose changes are gone.
                HideEditor();
                ds->Cancel();
            }
            break;
        case 13: center->RecordView(form); break;
        case 14: center->RecordPrintRec(); break;
        default: break;
        }
    });
    // In-place adding and editing begin in the current cell.
    if ((index == 1 || index == 2) && center->HasOpt(dsoInplaceEdit) && !center->HasOpt(dsoDialogEdit)) ShowEditor();
}

bool TCvDbGridEh::ShortCutKey(QKeyEvent* event) {
    // The controller's shortcuts come first, then copying, then the multi-selection keys. True
    // means the key is used up.
    const int index = CenterShortCut(event);
    if (index >= 0) {
        RunShortCut(index);
        return true;
    }
    if (event->matches(QKeySequence::Copy) && DataActive()) {
        CopySelection();
        return true;
    }
    if (!MultiSel || !DataActive()) return false;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (key == Qt::Key_Space && mods == Qt::ControlModifier) {
        SetCurrentRowSelected(!CurrentRecordSelected());
        return true;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && mods == Qt::ShiftModifier) {
        // Picks the record being left and the one arrived at: from record 3, Shift+Down picks 3
        // and 4, and the next press adds 5. Going back with Shift+Up unpicks nothing.
        SetCurrentRowSelected(true);
        MoveBy(key == Qt::Key_Down ? 1 : -1);
        SetCurrentRowSelected(true);
        return true;
    }
    return false;
}

// --- The field menu ---

void TCvDbGridEh::CellRightClick(int row, int column, const QPoint& global) {
    // Titles open no menu; a data cell opens its field's.
    TCVDSCenter* center = ActiveCenter();
    if (row < 0 || !center || column < 0 || column >= ColumnCount() || !Column(column).Field) return;
    TField* field = Column(column).Field;
    Guarded([&] { center->FieldPopup(field, global.x(), global.y(), 0); });
}

void TCvDbGridEh::FieldMenuAtCurrent(int kind) {
    TCVDSCenter* center = ActiveCenter();
    TField* field = SelectedField();
    if (!center || !field) return;
    QRect cell = CurrentCellRect();
    QPoint at;
    if (cell.isEmpty()) {
        // No records: below the column's title.
        const int x = horizontalHeader()->sectionViewportPosition(SelectedIndex());
        // A column starting at 120 and 80 wide gives x 160; with rows 20 high, y is 10, where the
        // middle of the first row would be.
        at = viewport()->mapToGlobal(QPoint(x + columnWidth(SelectedIndex()) / 2, DefaultRowHeight() / 2));
    } else {
        at = viewport()->mapToGlobal(cell.center());
    }
    Guarded([&] { center->FieldPopup(field, at.x(), at.y(), kind); });
}
