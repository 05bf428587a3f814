/*
 * Computes the three footers with aggregate queries run through TElJournalQuery and writes them
 * under the grid columns found by field name. The caller passes the key of the master row, a day
 * for cars and a car for works and parts.
 */
#include "journal/TElFooterTotals.h"

#include "journal/TElJournalQuery.h"

#include "framework/TCvDbGridEh.h"

#include "core/Number.h"

#include <vector>

TElFooterTotals::TElFooterTotals(TElJournalQuery& query, TCvDbGridEh& cars, TCvDbGridEh& works, TCvDbGridEh& details)
    : Query(query), Cars(cars), Works(works), Details(details) {}

// SUM over no rows yields NULL, so a car without works or parts gets a zero amount here.
QString TElFooterTotals::Money(const TVariant& value) {
    return QString::fromStdString(FloatToStrFixed(value.IsNull() ? 0.0 : value.AsDouble(), 2));
}

void TElFooterTotals::Show(TCvDbGridEh& grid, const char* field, const QString& text) {
    grid.SetFooterText(grid.ColumnOfField(field), text);
}

void TElFooterTotals::UpdateCars(const TVariant& dayKey) {
    QString text;
    // With a Null key the text stays empty but is still written below, which wipes the count of
    // the previous day.
    if (!dayKey.IsNull()) {
        const std::vector<TVariant> row = Query.FirstRow("SELECT COUNT( * ) FROM tblCars WHERE IdDate = :i1", {dayKey});
        const long long count = row.empty() || row[0].IsNull() ? 0 : row[0].AsInt64();
        text = QString("Машин: %1").arg(count);
    }
    Show(Cars, "sCarFirm", text);
}

void TElFooterTotals::UpdateWorks(const TVariant& carKey) {
    QString label, roubles, dollars;
    if (!carKey.IsNull()) {
        const std::vector<TVariant> row =
            Query.FirstRow("SELECT SUM( ISNULL( fWorkRubleCost, 0 ) ), SUM( ISNULL( fWorkDollarCost, 0 ) ) "
                           "FROM tblWorks WHERE IdCar = :i1",
                           {carKey});
        label = "Итого";
        roubles = Money(row.size() > 0 ? row[0] : TVariant::Null());
        dollars = Money(row.size() > 1 ? row[1] : TVariant::Null());
    }
    Show(Works, "sWorkName", label);
    Show(Works, "fWorkRubleCost", roubles);
    Show(Works, "fWorkDollarCost", dollars);
}

void TElFooterTotals::UpdateDetails(const TVariant& carKey) {
    QString label, roubles, dollars;
    if (!carKey.IsNull()) {
        // The product is taken per row with the NULLs replaced first, since a NULL factor would
        // drop the row from the sum: 3 pieces at 100 and one at 50 without a quantity give 300 +
        // 50 = 350.
        const std::vector<TVariant> row = Query.FirstRow(
            "SELECT SUM( ISNULL( fDetailRubleCostOne, 0 ) * ISNULL( iDetailCount, 1 ) ), "
            "SUM( ISNULL( fDetailDollarCostOne, 0 ) * ISNULL( iDetailCount, 1 ) ) FROM tblDetails WHERE IdCar = :i1",
            {carKey});
        label = "Итого";
        roubles = Money(row.size() > 0 ? row[0] : TVariant::Null());
        dollars = Money(row.size() > 1 ? row[1] : TVariant::Null());
    }
    Show(Details, "sDetailName", label);
    Show(Details, "fDetailRubleCostOne", roubles);
    Show(Details, "fDetailDollarCostOne", dollars);
}
