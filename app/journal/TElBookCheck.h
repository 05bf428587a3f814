#pragma once
// The offer to add a new name to its reference book. When a car, a work or a part is written, the
// update step notes whether its make, work name or part name differs from the value read; after
// the post, a noted name that the book lacks is offered once: "В справочнике ... не обнаружено
// значение ... Могу добавить." and on OK it goes into the book (a work or a part with its prices).
// The book compares names as the engine compares text (without regard to case). Only while
// Enabled (the CheckNewSprValue setting). An empty name is never offered.

#include <array>
#include <string>

class TDataSet;
class TElJournalQuery;

enum TElBookKind { bkFirms, bkWorks, bkDetails };

class TElBookCheck {
public:
    explicit TElBookCheck(TElJournalQuery& query) : Query(query) {}

    bool Enabled = true;

    // The update step of the dataset writing a row (its old and new values are readable).
    void NoteUpdate(TElBookKind kind, TDataSet& dataSet);
    // After the post: offers the noted name; forgets the note in every case.
    void AfterPost(TElBookKind kind, TDataSet& dataSet);

    bool Noted(TElBookKind kind) const { return Changed[kind]; }

private:
    TElJournalQuery& Query;
    std::array<bool, 3> Changed{};
};
