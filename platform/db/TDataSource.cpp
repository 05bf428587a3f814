/*
 * Relays a dataset's events to the attached links and then to the source's own handlers. CurState
 * caches the state last announced; UpdateState alone changes it and stays silent when nothing
 * differs. Other events enter through DataEvent and stop there while CurState is dsInactive.
 */
#include "db/TDataSource.h"

#include "db/TDataLink.h"
#include "db/TDataSet.h"

#include <algorithm>

TDataSource::~TDataSource() {
    // Cleared first, because SetDataSet(nullptr) below runs UpdateState, which would otherwise
    // call OnStateChange on a source being destroyed.
    OnStateChange = nullptr;
    OnDataChange = nullptr;
    SetDataSet(nullptr);
    while (!Links.empty()) Links.back()->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == Set) return;
    if (Set) {
        TDataSet* old = Set;
        Set = nullptr;
        old->RemoveDataSource(this);
        // Announces dsInactive between two datasets. Without it, swapping one browsing dataset for
        // another would compare dsBrowse with dsBrowse and the links would hear nothing.
        UpdateState();
    }
    Set = dataSet;
    if (Set) Set->AddDataSource(this);
    UpdateState();
}

void TDataSource::SetEnabled(bool value) {
    if (value == IsEnabled) return;
    IsEnabled = value;
    UpdateState();
}

void TDataSource::Edit() {
    if (AutoEdit && Set && CurState == dsBrowse) Set->Edit();
}

void TDataSource::UpdateState() {
    TDataSetState state = IsEnabled && Set ? Set->State() : dsInactive;
    if (state == CurState) return;
    // Stored before anyone is told, so a nested UpdateState sees the new state and returns.
    CurState = state;
    NotifyDataLinks(deUpdateState, nullptr, 0);
    if (OnStateChange) OnStateChange(*this);
}

void TDataSource::NotifyDataLinks(TDataEvent event, TField* field, int info) {
    // A link may come or go while the others are told.
    for (TDataLink* link : std::vector<TDataLink*>(Links))
        if (std::find(Links.begin(), Links.end(), link) != Links.end()) link->DataEvent(event, field, info);
}

void TDataSource::DataEvent(TDataEvent event, TField* field, int info) {
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (CurState == dsInactive) return;
    NotifyDataLinks(event, field, info);
    switch (event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange) OnDataChange(*this, event == deFieldChange ? field : nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData) OnUpdateData(*this);
        break;
    default: break;
    }
}

void TDataSource::AddDataLink(TDataLink* link) {
    Links.push_back(link);
    if (Set) Set->UpdateBufferCount();
}

void TDataSource::RemoveDataLink(TDataLink* link) {
    Links.erase(std::remove(Links.begin(), Links.end(), link), Links.end());
    if (Set) Set->UpdateBufferCount();
}
