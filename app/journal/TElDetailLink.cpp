/*
 * Keeps details in step with a master: Schedule arms the timer, Run stops it, fetches the master's
 * key once and passes it to Read for the details in list order. Read skips, re-reads or first
 * opens a detail, counting the latter two in ReadCount, which Run compares to decide on AfterRead.
 */
#include "journal/TElDetailLink.h"

#include "framework/TCvDbGridPanel.h"

#include "dataaccess/TSaDs.h"
#include "db/TField.h"

#include <utility>

namespace {

// Suspends a dataset's controls for a scope, also when the scope ends by an error.
class TControlsSuspended {
public:
    explicit TControlsSuspended(TDataSet& dataSet) : Ds(dataSet) { Ds.DisableControls(); }
    ~TControlsSuspended() { Ds.EnableControls(); }
    TControlsSuspended(const TControlsSuspended&) = delete;
    TControlsSuspended& operator=(const TControlsSuspended&) = delete;

private:
    TDataSet& Ds;
};

} // namespace

TElDetailLink::TElDetailLink(TDataSet& master, std::string masterKey, std::vector<TDetail> details, QObject* parent)
    : QObject(parent), Master(master), KeyField(std::move(masterKey)), Details(std::move(details)) {
    Tm.setInterval(1);
    Tm.setSingleShot(false);
    connect(&Tm, &QTimer::timeout, this, &TElDetailLink::Run);
}

void TElDetailLink::Schedule() {
    if (!Tm.isActive()) Tm.start();
}

TVariant TElDetailLink::MasterKey() const {
    if (!Master.Active() || Master.IsEmpty() || Master.State() == dsInsert) return TVariant::Null();
    const TField* key = Master.FindField(KeyField);
    return key ? key->AsVariant() : TVariant::Null();
}

void TElDetailLink::Run() {
    // The timer repeats, so it is stopped first; a Schedule arriving during the reads starts it
    // again for one more step.
    Tm.stop();
    const TVariant key = MasterKey();
    const bool always = std::exchange(Stale, false);
    bool read = false;
    try {
        for (TDetail& detail : Details) {
            const int before = ReadCount;
            Read(detail, key, always);
            read = read || ReadCount != before;
        }
    } catch (...) {
        if (OnError) OnError(std::current_exception());
        else throw;
    }
    if (read && AfterRead) AfterRead();
}

void TElDetailLink::Read(TDetail& detail, const TVariant& key, bool always) {
    TSaDs& ds = *detail.DataSet;
    const TVariant bound = key.IsNull() ? TVariant(int32_t(0)) : key;
    if (ds.Active()) {
        TVariant current;
        ds.GetParam(0, current);
        // With parameter 7 bound and master key 7 the detail already shows the right rows and
        // costs no query, unless Invalidate was called.
        if (!always && !current.IsNull() && current.AsInt64() == bound.AsInt64()) return;
        ++ReadCount;
        TControlsSuspended suspended(ds);
        ds.SetParam(0, bound);
        ds.Reopen();
        ds.First();
        return;
    }
    // A closed detail stays closed until there is a master key; key 0 is bound to open ones alone.
    if (key.IsNull()) return;
    ++ReadCount;
    ds.SetParam(0, bound);
    ds.Open();
    if (detail.Panel && Store) detail.Panel->LoadLayout(Store(), LayoutPath + "\\" + detail.LayoutName);
}
