#pragma once
// The meeting point of one dataset and the data links of the controls that show it. It follows
// the dataset's state (inactive while disabled or without a dataset) and passes every notification
// of the dataset to its links.
//
// Lifetime: either side may go first. A dataset that is destroyed leaves its data sources without
// a dataset; a data source that is destroyed leaves its links without a source.

#include "db/DbTypes.h"

#include <functional>
#include <vector>

class TDataSet;
class TDataLink;
class TField;

class TDataSource {
public:
    TDataSource() = default;
    explicit TDataSource(TDataSet* dataSet) { SetDataSet(dataSet); }
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;
    ~TDataSource();

    TDataSet* DataSet() const { return Set; }
    void SetDataSet(TDataSet* dataSet);
    bool Enabled() const { return IsEnabled; }
    void SetEnabled(bool value);
    // The dataset's state as the links see it.
    TDataSetState State() const { return CurState; }
    // Puts the dataset into edit state when AutoEdit is on and it is browsing.
    void Edit();
    bool AutoEdit = true;

    // The data of the active record changed (field: the one that changed, or none).
    std::function<void(TDataSource& source, TField* field)> OnDataChange;
    std::function<void(TDataSource& source)> OnStateChange;
    // The controls are asked to write their pending edits.
    std::function<void(TDataSource& source)> OnUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;

    void DataEvent(TDataEvent event, TField* field, int info);
    void AddDataLink(TDataLink* link);
    void RemoveDataLink(TDataLink* link);
    void UpdateState();
    void NotifyDataLinks(TDataEvent event, TField* field, int info);

    TDataSet* Set = nullptr;
    bool IsEnabled = true;
    TDataSetState CurState = dsInactive;
    std::vector<TDataLink*> Links;
};
