/*
 * Paints a data grid in configurable colours and passes its shortcuts and field menu to an
 * attached TCVDSCenter. Settings live in the extension object, whose setters call back into the
 * grid to apply them. The grid registers as a listener of its controller, so a filter or activity
 * change repaints the titles, and a destroyed controller is forgotten. Painting and commands go
 * through ActiveCenter, which yields the controller just while the data is active.
 */
#include "framework/TCVDBGrid.h"

#include "framework/TCVDSCenter.h"
#include "framework/TCVGridModel.h"
#include "framework/TCVShortCuts.h"

#include "controls/TCVEditProperties.h"
#include "db/TDataSet.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

// --- The extension ---

QColor TCVDBGridExtension::IndColor() const { return Grid.IndColor(); }
void TCVDBGridExtension::SetIndColor(const QColor& value) { Grid.SetIndColor(value); }
QColor TCVDBGridExtension::SelRowColor() const { return Grid.SelRowColor(); }
void TCVDBGridExtension::SetSelRowColor(const QColor& value) { Grid.SetSelRowColor(value); }
QColor TCVDBGridExtension::SelCellColor() const { return Grid.SelCellColor(); }
void TCVDBGridExtension::SetSelCellColor(const QColor& value) { Grid.SetSelCellColor(value); }
void TCVDBGridExtension::SetDSCenter(TCVDSCenter* center) { Grid.SetCenter(center); }

void TCVDBGridExtension::SetOpts(TCVDBGOpts value) {
    // Stored before the call, because OptsChanged reads the new options through HasOpt.
    Options = value;
    Grid.OptsChanged();
}

// --- The grid ---

TCVDBGrid::TCVDBGrid(QWidget* parent) : TCVCustomDBGrid(parent) {
    setObjectName("CVDBGrid");
    SetIndColor(palette().color(QPalette::Base));
    SetSelRowColor(QColor(0, 255, 255));
    SetSelCellColor(QColor(255, 255, 0));
    verticalScrollBar()->setObjectName("CVDBGridVertBar");
    // Scrolling can bring another wide column to the left edge, so the width is checked again.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { NarrowWideColumn(); });
    OptsChanged();
}

TCVDBGrid::~TCVDBGrid() { SetCenter(nullptr); }

// Leaves the old controller before joining the new one, so the grid listens to one at a time. The
// destructor passes null to end the registration.
void TCVDBGrid::SetCenter(TCVDSCenter* center) {
    if (center == Ext.Center) return;
    if (Ext.Center) Ext.Center->RemoveListener(this);
    Ext.Center = center;
    if (center) center->AddListener(this);
    horizontalHeader()->viewport()->update();
}

void TCVDBGrid::CenterEvent(TCVDSCenter&, TCenterEvent event) {
    if (event == ceFilterChanged || event == ceActiveChanged) horizontalHeader()->viewport()->update();
}

// Just drops the pointer; RemoveListener is not called on an object being destroyed.
void TCVDBGrid::CenterDestroyed(TCVDSCenter& center) {
    if (Ext.Center == &center) Ext.Center = nullptr;
}

void TCVDBGrid::OptsChanged() {
    const bool bare = Ext.HasOpt(goNoNC);
    setFrameShape(bare ? QFrame::NoFrame : QFrame::StyledPanel);
    setVerticalScrollBarPolicy(bare ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(bare ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

TCVDSCenter* TCVDBGrid::ActiveCenter() const { return Ext.Center && DataActive() ? Ext.Center : nullptr; }

// --- Painting ---

int TCVDBGrid::ComputeTitleHeight() const { return QFontMetrics(horizontalHeader()->font()).height() + 4; }

void TCVDBGrid::PaintTitle(QPainter& painter, const QRect& rect, int column) const {
    PaintTitleFrame(painter, rect);
    if (!DataActive() || column < 0 || column >= ColumnCount() || !Column(column).Field) return;
    const TField* field = Column(column).Field;
    int left = rect.left() + 2;
    if (TCVDSCenter* center = ActiveCenter(); center && Ext.HasOpt(goShowOrder)) {
        const int marker = center->SortMarker(field);
        // Marker 1 selects glyph 5 and marker 2 glyph 6; other values draw nothing and leave the
        // title text at the left.
        const int glyph = marker == 1 ? 5 : marker == 2 ? 6 : -1;
        if (glyph >= 0 && glyph < Glyphs().size()) {
            painter.drawPixmap(left, rect.top() + 2, Glyphs()[glyph]);
            // Moves the text past the glyph and a gap of 8: with a glyph 9 wide, the offset grows
            // from 2 to 19.
            left += Glyphs()[glyph].width() + 10 - 2;
        }
    }
    const QString text = QString::fromStdString(field->DisplayName());
    if (text.trimmed().isEmpty()) return;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(horizontalHeader()->font());
    const QFontMetrics metrics(horizontalHeader()->font());
    const QRect area(left, rect.top() + 2, rect.right() - 2 - left, rect.height() - 4);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, metrics.elidedText(text, Qt::ElideRight, area.width()));
}

void TCVDBGrid::PaintIndicator(QPainter& painter, const QRect& rect, int row) const {
    // Rows past the last data row get the fixed colour instead of the indicator colour.
    painter.fillRect(rect, row < GridModel().DataRows() ? IndColor() : FixedColor());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    if (!IsActiveRow(row)) return;
    TDataSet* ds = DataSet();
    const TDataSetState state = ds ? ds->State() : dsBrowse;
    const int glyph = state == dsEdit ? 1 : state == dsInsert ? 2 : 0;
    if (glyph >= Glyphs().size()) return;
    const QPixmap& pixmap = Glyphs()[glyph];
    painter.drawPixmap(rect.left() + 3, rect.top() + (rect.height() - pixmap.height()) / 2, pixmap);
}

// The current cell wins over the row colour while the grid has the focus, even with goNoSelRow.
// Without the focus it is coloured like the rest of its row.
QColor TCVDBGrid::CellColor(int row, int column) const {
    if (IsActiveRow(row)) {
        if (hasFocus() && column == SelectedIndex()) return SelCellColor();
        if (!Ext.HasOpt(goNoSelRow)) return SelRowColor();
    }
    return palette().color(QPalette::Base);
}

// --- Editing, keys and the field menu ---

void TCVDBGrid::SetupEditProperties(TCVEditProperties& properties, const TField* field) {
    if (Ext.Center) Ext.Center->SetupInplaceProperties(&properties, field);
    else TCVCustomDBGrid::SetupEditProperties(properties, field);
}

// Gives 1 for new, 2 for edit, 3 for delete, or -1. IsShortCutKey and ShortCutKey both ask here,
// so they agree on which keys are taken.
int TCVDBGrid::CenterShortCut(const QKeyEvent* event) const {
    if (!Ext.HasOpt(goProcessShortCuts) || !ActiveCenter()) return -1;
    for (int index : {1, 2, 3})
        if (IsDBShortCut(index, event->key(), event->modifiers())) return index;
    return -1;
}

bool TCVDBGrid::IsShortCutKey(const QKeyEvent* event) const { return CenterShortCut(event) >= 0; }

bool TCVDBGrid::ShortCutKey(QKeyEvent* event) {
    const int index = CenterShortCut(event);
    if (index < 0) return false;
    TCVDSCenter* center = ActiveCenter();
    QWidget* form = window();
    Guarded([&] {
        if (index == 1) center->RecordNew(form);
        else if (index == 2) center->RecordEdit(form);
        else center->RecordDel();
    });
    return true;
}

void TCVDBGrid::CellRightClick(int row, int column, const QPoint& global) {
    TCVDSCenter* center = ActiveCenter();
    // Row -1 is the title row and is let through; lower values are refused.
    if (row < -1 || !center || column < 0 || column >= ColumnCount() || !Column(column).Field) return;
    TField* field = Column(column).Field;
    Guarded([&] { center->FieldPopup(field, global.x(), global.y(), 0); });
}

void TCVDBGrid::FieldMenuAtCurrent(int kind) {
    TCVDSCenter* center = ActiveCenter();
    TField* field = SelectedField();
    const QRect cell = CurrentCellRect();
    // An empty rectangle gives no point at which to open the menu.
    if (!center || !field || cell.isEmpty()) return;
    const QPoint at = viewport()->mapToGlobal(cell.center());
    Guarded([&] { center->FieldPopup(field, at.x(), at.y(), kind); });
}

// A single column as wide as the grid or wider is narrowed so that its end is in view.
void TCVDBGrid::NarrowWideColumn() {
    const int left = columnAt(0);
    if (left < 0 || left >= ColumnCount()) return;
    const int limit = viewport()->width() - 2;
    // With a viewport 300 wide the limit is 298, and a column of 298 or more is set to 297. Being
    // below the limit, that width makes the call from ColumnResized return here instead of
    // narrowing again.
    if (limit <= 2 || Column(left).Width < limit) return;
    const int next = NextShownColumn(left, true);
    // If the next shown column ends within the viewport, the wide one's end is already in view and
    // its width is kept.
    const bool lastFullyVisible = next < 0 || columnViewportPosition(next) + columnWidth(next) > viewport()->width();
    if (lastFullyVisible) SetColumnWidth(left, std::max(2, limit - 1));
}
