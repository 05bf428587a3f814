/*
 * Installs three callbacks in the TElSys: two factories that make the main and all-cars windows,
 * and one that declares the reference books and stores their pointers in the same object. No
 * window or book is made until they are called.
 */
#include "journal/JournalProgram.h"

#include "journal/DeclareBooks.h"
#include "journal/TElCarsWCl.h"
#include "journal/TElMainWCl.h"

#include "shell/TElConfig.h"
#include "shell/TElSys.h"

void SetUpJournal(TElSys& sys) {
    // Evaluated at each window's making, so a new window takes the current settings; without a
    // config the defaults of TElColumnOptions stay.
    auto columns = [s = &sys] {
        TElColumnOptions options;
        if (const TElConfig* config = s->Config()) {
            options.HideDollars = config->HideDollars;
            options.AutoHotLists = config->AutoHotLists;
        }
        return options;
    };
    sys.MainWindowFactory = [s = &sys, columns] { return std::make_unique<TElMainWCl>(*s->Db(), columns()); };
    sys.AllCarsWindowFactory = [s = &sys, columns] { return std::make_unique<TElCarsWCl>(*s->Db(), columns()); };
    // Needs both Books() and Config() to exist at the call.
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
