/*
 * Builds the grid, the navigator and a separate scroll bar as child widgets and keeps that bar
 * equal to the grid's hidden inner one. Changes of the grid's geometry or of the inner range go
 * through SyncScrollBar, while value changes pass directly from bar to bar. A new panel size,
 * navigator width or grip ends in LayoutChildren, which places the children anew. Saving, loading
 * and the export dialog do nothing unless the grid's data is active.
 */
#include "framework/TCvDbGridPanel.h"

#include "framework/TCVSimpleDBN.h"

#include "controls/WindowHelpers.h"

#include <QFileDialog>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyle>

TCvDbGridPanel::TCvDbGridPanel(QWidget* parent)
    : QWidget(parent), Grid(new TCvDbGridEh(this)), Nav(new TCVSimpleDBN(this)),
      HScroll(new QScrollBar(Qt::Horizontal, this)) {
    setObjectName("CvDbGridPanel");
    HScroll->setObjectName("CvHorzScrollBar");
    HScroll->setFocusPolicy(Qt::NoFocus);
    Nav->setObjectName("DbNav");
    // The panel's own bar is the grid's horizontal scroll bar.
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* inner = Grid->horizontalScrollBar();
    connect(Grid, &TCVCustomDBGrid::GeometriesUpdated, this, &TCvDbGridPanel::SyncScrollBar);
    connect(inner, &QScrollBar::rangeChanged, this, &TCvDbGridPanel::SyncScrollBar);
    // The bars set each other without looping because valueChanged is emitted only on a real
    // change: moving one to 40 sets the other to 40, and its answer finds 40 already there.
    connect(inner, &QScrollBar::valueChanged, HScroll, &QScrollBar::setValue);
    connect(HScroll, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    setFocusProxy(Grid);
    SyncScrollBar();
    LayoutChildren();
}

TCvDbGridPanel::~TCvDbGridPanel() = default;

TDataSource* TCvDbGridPanel::DataSource() const { return Grid->DataSource(); }

void TCvDbGridPanel::SetDataSource(TDataSource* source) {
    Grid->SetDataSource(source);
    Nav->SetDataSource(source);
}

void TCvDbGridPanel::SetNavWidth(int value) {
    NavW = std::max(0, value);
    LayoutChildren();
}

void TCvDbGridPanel::SetSizeGrip(bool value) {
    if (value == SizeGrip()) return;
    if (value) {
        Grip = new QSizeGrip(this);
        Grip->setObjectName("CvSizeGrip");
        // A child made after its parent became visible stays hidden until it is shown explicitly.
        Grip->show();
    } else {
        delete Grip;
        Grip = nullptr;
    }
    LayoutChildren();
}

void TCvDbGridPanel::SyncScrollBar() {
    QScrollBar* inner = Grid->horizontalScrollBar();
    // A new range can clamp the bar's old value and emit valueChanged, which would scroll the grid
    // halfway through the copying; signals stay blocked until the value matches too.
    const QSignalBlocker block(HScroll);
    HScroll->setRange(inner->minimum(), inner->maximum());
    HScroll->setPageStep(inner->pageStep());
    HScroll->setSingleStep(inner->singleStep());
    HScroll->setValue(inner->value());
    HScroll->setEnabled(inner->maximum() > inner->minimum());
}

// The grid over all but the bottom line; navigator, scroll bar and grip share that line.
void TCvDbGridPanel::LayoutChildren() {
    const int line = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, HScroll);
    const int w = width();
    const int h = height();
    Grid->setGeometry(0, 0, w, std::max(0, h - line));
    Nav->setGeometry(0, h - line, NavW, line);
    // With w = 400, NavW = 100 and line = 16 the bar starts at 101, is 283 wide and ends at 384,
    // where the grip begins. The corner stays free without a grip, and max keeps a narrow panel
    // from giving a negative width.
    HScroll->setGeometry(NavW + 1, h - line, std::max(0, w - NavW - line - 1), line);
    if (Grip) Grip->setGeometry(w - line, h - line, line, line);
}

void TCvDbGridPanel::resizeEvent(QResizeEvent*) { LayoutChildren(); }

void TCvDbGridPanel::SaveLayout(TReg* store, const std::string& path) {
    if (!store || !Grid->DataActive()) return;
    Adapter.SetStore(store);
    Grid->SaveColumnsLayout(Adapter, path + "\\" + objectName().toStdString());
    Adapter.SetStore(nullptr);
}

void TCvDbGridPanel::LoadLayout(TReg* store, const std::string& path) {
    if (!store || !Grid->DataActive()) return;
    TDBGridEhRestoreParams params = Params;
    // Only the local copy loses the width flag, so widths are restored again once the grid stops
    // fitting them.
    if (Grid->AutoFitColWidths()) params &= ~grpColWidthsEh;
    Adapter.SetStore(store);
    Grid->RestoreColumnsLayout(Adapter, path + "\\" + objectName().toStdString(), params);
    Adapter.SetStore(nullptr);
}

// The leading :: picks the free function; the plain name would find this member.
TCsvExport TCvDbGridPanel::ExportCsv(const QString& path) { return ::ExportCsv(*Grid, path); }

bool TCvDbGridPanel::ExportCsvDlg() {
    if (!Grid->DataActive()) return false;
    QString path = QFileDialog::getSaveFileName(window(), "Экспорт списка", "список.csv", "Файлы CSV (*.csv)");
    if (path.isEmpty()) return false;
    if (!path.endsWith(".csv", Qt::CaseInsensitive)) path += ".csv";
    TCsvExport result;
    try {
        result = ExportCsv(path);
    } catch (...) {
        ReportException(std::current_exception());
        return false;
    }
    // Only a failure gets a message here; a cancelled export returns false silently.
    if (result.Result == cerFailed)
        ShowMessageBox("Не удалось записать файл \"" + path.toStdString() + "\": " + result.Error.toStdString(),
                       "Ошибка", MB_OK | MB_ICONERROR);
    return result.Result == cerDone;
}
