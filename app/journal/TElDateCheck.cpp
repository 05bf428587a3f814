/*
 * Looks the new date up in tblDates before a day is posted and stops the post with an exception
 * when another row holds it.
 */
#include "journal/TElDateCheck.h"

#include "journal/TElJournalQuery.h"

#include "controls/base/CVException.h"
#include "core/DateTime.h"
#include "db/TDataSet.h"
#include "db/TField.h"

void TElDateCheck::BeforePost(TDataSet& days) {
    const TDataSetState state = days.State();
    if (state != dsInsert && state != dsEdit) return;
    // A date column keeps the date alone.
    TVariant date = days.FieldByName("dDate").AsVariant();
    // The query compares with =, so a time left in the value, say 14:30, would miss the stored
    // date.
    if (!date.IsNull()) date = TVariant::FromDateTime(DateOf(date.AsDateTime()));
    bool taken = false;
    if (state == dsInsert) {
        taken = Query.HasRow("SELECT dDate FROM tblDates WHERE dDate = :d1", {date});
    } else {
        const TVariant key = days.FieldByName("idRec").AsVariant();
        taken = Query.HasRow("SELECT dDate FROM tblDates WHERE dDate = :d1 AND idRec <> :i1", {date, key});
    }
    if (taken) throw CVException("Дата уже присутствует в базе");
}
