/*
 * Turns a book's declared table settings into the state of a dataset and a record controller, and
 * sends selection through the owning TCVDBBooks. HotList passes Setup to the shared list as a
 * callback, so the list decides when it has to be configured anew. SaveState and LoadState keep
 * what the user changed in a panel under RegPath. Without an owner there is no selection and
 * nothing is stored.
 */
#include "framework/TCVDBBook.h"

#include "framework/TCVDBBookHotList.h"
#include "framework/TCVDBBooks.h"
#include "framework/TCVDBGrid.h"
#include "framework/TCvDbGridPanel.h"

#include "dataaccess/TSaDs.h"

TCVDBBook::TCVDBBook(TCVDBBooks* books) : Owner(books) {}

TCVDBBook::~TCVDBBook() {
    if (Owner) Owner->Remove(this);
}

THotListResult TCVDBBook::HotList(QWidget* edit, const std::string& fieldName, THotListModes mode, int tag1, int tag2,
                                  const TBookSelectEvent& event) {
    if (!Owner) return hrNone;
    TCVDBBookHotList* list = Owner->HotList();
    const auto setup = [this](TSaDs* dataSet, TCVDSCenter* center) { Setup(dataSet, center); };
    const THotListResult result = list->Run(edit, this, setup, mode, fieldName);
    // The list has closed by now, but its dataset is still open on the picked row, so the event
    // can read the values there.
    if (result == hrChosen && event) event(list->DataSet(), list->Grid(), tag1, tag2);
    return result;
}

// A caption of Units gives DBBooks\Units, so books with equal captions share their stored state,
// and a changed caption starts with none.
std::string TCVDBBook::RegPath() const { return "DBBooks\\" + Caption; }

void TCVDBBook::Setup(TSaDs* dataSet, TCVDSCenter* center) {
    // Closed before the controller is cleared, so the clearing does not work on the open rows of
    // the book shown before.
    if (dataSet) dataSet->Close();
    if (center) {
        center->FieldProps().Assign(Props);
        center->SetDsOpts(DsOpts);
        center->DelFilter();
        center->ClearFind();
        center->ClearOrder();
        center->OnCenterFldBtnClick = OnCenterFldBtnClick;
        center->OnEvent = OnEvent;
    }
    if (dataSet) {
        // Clearing the controller's filter and order may have touched the dataset.
        dataSet->Close();
        dataSet->Filter().Clear();
        dataSet->SetTblNames(TblNames);
        dataSet->SetTblKeys(TblKeys);
        dataSet->SetTblFields(TblFields);
        dataSet->SetTblWhere(TblWhere);
        dataSet->SetTblOrder(TblOrder);
        dataSet->SetCursorType(TblKeys.empty() ? cNoScroll : cDynScroll);
    }
}

namespace {

TCVDSCenter* CenterOf(TCvDbGridPanel* panel) { return panel->CvEhGrid()->CvExtension().DsCenter(); }

} // namespace

void TCVDBBook::SaveState(TCvDbGridPanel* panel) {
    TReg* store = Owner ? Owner->Store : nullptr;
    if (!store || !panel) return;
    panel->SaveLayout(store, RegPath() + "\\DbGridPanel");
    if (TCVDSCenter* center = CenterOf(panel)) center->SaveToReg(store, RegPath() + "\\Center");
}

void TCVDBBook::LoadState(TCvDbGridPanel* panel) {
    TReg* store = Owner ? Owner->Store : nullptr;
    if (!store || !panel) return;
    panel->LoadLayout(store, RegPath() + "\\DbGridPanel");
    if (TCVDSCenter* center = CenterOf(panel)) center->LoadFromReg(store, RegPath() + "\\Center");
}

bool TCVDBBook::Select(const std::string& fieldName, const std::string& initialText, TBookSelectModes mode, int tag1,
                       int tag2, const TBookSelectEvent& event) {
    return Owner && Owner->SelectBook(*this, fieldName, initialText, mode, tag1, tag2, event);
}
