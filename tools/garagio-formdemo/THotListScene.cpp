/*
 * Stages the demo window with a cell editor open on the makes column and a book's hot list under
 * it, then prints the screen area both cover. ShowHotListScene hands SetUpMakes to the list as the
 * callback that points a dataset at the makes table.
 */
#include "THotListScene.h"

#include "TFormDemoWindow.h"

#include "framework/TCVDBBookHotList.h"
#include "framework/TCVHotListWnd.h"
#include "framework/TCvDbGridPanel.h"

#include <QTimer>

#include <cstdio>

namespace {

// The makes book as the journal declares it.
void SetUpMakes(TSaDs* ds, TCVDSCenter* center) {
    // Closed before the table, keys and order are exchanged.
    ds->Close();
    ds->Filter().Clear();
    ds->SetTblNames("tblSprCarFirms");
    ds->SetTblKeys("IdRec");
    ds->SetTblFields("");
    ds->SetTblWhere("");
    ds->SetTblOrder("sCarFirm '  '");
    ds->SetCursorType(cDynScroll);
    TFieldProps& props = center->FieldProps();
    props.Clear();
    props.AddProp("IdRec")->SetFlags(fpHidden);
    TFieldProp* firm = props.AddProp("sCarFirm");
    firm->Caption = "Марка";
    firm->Width = 60;
}

const char* const MakesBook = "Справочник марок авто";

} // namespace

void ShowHotListScene(TFormDemoWindow* window, TSaDb& db) {
    auto* list = new TCVDBBookHotList;
    list->setParent(window);
    list->SetDb(&db);
    window->Center().SetDsOpts((DefaultDsOpts & ~dsoDialogEdit) | dsoInplaceEdit);
    TCvDbGridEh* grid = window->Panel()->CvEhGrid();
    grid->SetSelectedIndex(grid->ColumnOfField("sCarFirm"));
    // Without an editor the scene ends here, and no ready line is printed.
    if (!grid->ShowEditor()) return;
    TCVInplaceEditor* editor = grid->InplaceEditor();
    editor->setText("ва");
    editor->setFocus();
    // Started before Run, and tied to the window, so it is dropped if the window goes first.
    QTimer::singleShot(600, window, [window, list] {
        const QRect area = window->frameGeometry().united(list->Window()->frameGeometry());
        std::printf("ready %d %d %d %d\n", area.x(), area.y(), area.width(), area.height());
        std::fflush(stdout);
    });
    list->Run(editor, MakesBook, SetUpMakes, hlFilter | hlBookBtn | hlPrefix, "sCarFirm");
}
