#pragma once
// The panel of every record list: the grid (TCvDbGridEh, named "CvDbGridEh") over the whole panel
// but its bottom line, where the record navigator (TCVSimpleDBN, NavWidth wide) sits at the left
// and the grid's horizontal scroll bar right of it; with SizeGrip a grip for resizing the window
// fills the corner right of the scroll bar. The scroll bar takes no focus.
//
// The panel remembers the grid's column layout in the settings store (SaveLayout/LoadLayout) under
// path + "\" + the panel's object name, through its TCvDbGridEhReg adapter; only while the dataset
// is open, and restoring applies the parts RestoreParams selects (column widths not while the grid
// fits its widths itself). It also copies the picked rows to the clipboard and exports the whole
// list to a CSV file (TCvDbGridExport).

#include "framework/TCvDbGridEh.h"
#include "framework/TCvDbGridEhReg.h"
#include "framework/TCvDbGridExport.h"

#include <QWidget>

#include <string>

class QScrollBar;
class QSizeGrip;
class TCVSimpleDBN;
class TDataSource;
class TReg;

class TCvDbGridPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr TDBGridEhRestoreParams DefaultRestoreParams =
        grpColIndexEh | grpColWidthsEh | grpColVisibleEh | grpRowHeightEh;

    explicit TCvDbGridPanel(QWidget* parent = nullptr);
    ~TCvDbGridPanel() override;

    TCvDbGridEh* CvEhGrid() const { return Grid; }
    TCVSimpleDBN* DbNav() const { return Nav; }
    QScrollBar* HorzScrollBar() const { return HScroll; }

    // Setting it sets the grid's and the navigator's; reading gives the grid's.
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    int NavWidth() const { return NavW; }
    void SetNavWidth(int value);
    TDBGridEhRestoreParams RestoreParams() const { return Params; }
    void SetRestoreParams(TDBGridEhRestoreParams value) { Params = value; }
    bool SizeGrip() const { return Grip != nullptr; }
    void SetSizeGrip(bool value);

    void SaveLayout(TReg* store, const std::string& path);
    void LoadLayout(TReg* store, const std::string& path);

    void CopySelection() { Grid->CopySelection(); }
    TCsvExport ExportCsv(const QString& path);
    // Asks where to write the list and exports it; a failure is told in a message box. True when
    // the file was written.
    bool ExportCsvDlg();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutChildren();
    void SyncScrollBar();

    TCvDbGridEh* Grid;
    TCVSimpleDBN* Nav;
    QScrollBar* HScroll;
    QSizeGrip* Grip = nullptr;
    TCvDbGridEhReg Adapter;
    int NavW = 100;
    TDBGridEhRestoreParams Params = DefaultRestoreParams;
};
