/*
 * Fills in a record that is being inserted: cars take their link from the row the days dataset
 * stands on, works and parts from that of the cars dataset, so the master must already be on the
 * right row.
 */
#include "journal/TElNewRecords.h"

#include "core/DateTime.h"
#include "db/TDataSet.h"
#include "db/TField.h"

namespace {

// The key of the master's current record, 0 when it has none.
int32_t CurrentKey(const TDataSet& master, const char* keyField) {
    // Tested first, since a closed or empty master has no row to read the key from.
    if (!master.Active() || master.IsEmpty()) return 0;
    const TField& key = master.FieldByName(keyField);
    return key.IsNull() ? 0 : key.AsInteger();
}

} // namespace

void TElNewRecords::NewDay(TDataSet& day) const { day.FieldByName("dDate").SetAsDateTime(Date()); }

void TElNewRecords::NewCar(TDataSet& car) const { car.FieldByName("IdDate").SetAsInteger(CurrentKey(Days, "idRec")); }

void TElNewRecords::NewWork(TDataSet& work) const { work.FieldByName("IdCar").SetAsInteger(CurrentKey(Cars, "idRec")); }

void TElNewRecords::NewDetail(TDataSet& detail) const {
    detail.FieldByName("IdCar").SetAsInteger(CurrentKey(Cars, "idRec"));
    detail.FieldByName("iDetailCount").SetAsInteger(1);
}
