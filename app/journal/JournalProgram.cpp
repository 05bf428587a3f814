#include "journal/JournalProgram.h"

#include "journal/DeclareBooks.h"
#include "journal/TElMainWCl.h"

#include "shell/TElConfig.h"
#include "shell/TElSys.h"

void SetUpJournal(TElSys& sys) {
    sys.MainWindowFactory = [s = &sys] {
        TElColumnOptions columns;
        if (const TElConfig* config = s->Config()) {
            columns.HideDollars = config->HideDollars;
            columns.AutoHotLists = config->AutoHotLists;
        }
        return std::make_unique<TElMainWCl>(*s->Db(), columns);
    };
    sys.DeclareBooks = [](TElSys& s) {
        const TElJournalBooks books = DeclareBooks(*s.Books(), *s.Config());
        s.WorksBook = books.WorksBook;
        s.DetailsBook = books.DetailsBook;
        s.CarFirmsBook = books.CarFirmsBook;
        s.CarsBook = books.CarsBook;
        s.OwnerHotList = books.OwnerHotList;
        s.CarNumHotList = books.CarNumHotList;
    };
}
