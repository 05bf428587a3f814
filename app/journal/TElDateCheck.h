#pragma once
// The days' rule that no two days have the same date: before a day is posted (inserted or edited)
// it looks for another day with the new date and refuses the post with "Дата уже присутствует в
// базе". A day edited while keeping its date passes, its own row being left out.

class TDataSet;
class TElJournalQuery;

class TElDateCheck {
public:
    explicit TElDateCheck(TElJournalQuery& query) : Query(query) {}

    // Raises CVException when the day being posted would repeat a date; nothing in browse state.
    void BeforePost(TDataSet& days);

private:
    TElJournalQuery& Query;
};
