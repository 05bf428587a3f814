// The all-cars window as the journal opens it, on a generated journal: the order of the list, the
// number filter against a reference query, the re-reading that follows the journal only while the
// window is shown, the jumps between the window and the journal, and the rows it fetches on a big
// journal.
#include "MainWindowFixture.h"

#include "TJournalGen.h"

#include "journal/TElCarNumFilterWCl.h"
#include "journal/TElCarsWCl.h"
#include "journal/TElDetailLink.h"

#include "framework/TCVDBToolBar.h"

#include <QAction>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

class AllCarsWindowTest : public MainWindowTest {
protected:
    // The journal started on a generated history of that many cars.
    std::unique_ptr<TElSys> StartGenerated(int64_t cars) {
        auto sys = StartJournal();
        TJournalGenOptions options;
        options.Cars = cars;
        TJournalGen(*sys->Db()).Generate(options);
        Main(*sys)->RereadJournal();
        EXPECT_TRUE(Idle(*Main(*sys)));
        return sys;
    }

    // Opens the window from the journal with Alt+5.
    static TElCarsWCl* OpenAllCars(TElSys& sys) {
        TElMainWCl& main = *Main(sys);
        QTest::keyClick(&main, Qt::Key_5, Qt::AltModifier);
        auto* window = dynamic_cast<TElCarsWCl*>(sys.AllCarsWindow());
        if (!window || !QTest::qWaitFor([&] { return window->isVisible(); })) return nullptr;
        return CarsIdle(*window) ? window : nullptr;
    }
    static bool CarsIdle(TElCarsWCl& window) {
        return QTest::qWaitFor([&] { return !window.DetailLink().Timer().isActive(); });
    }

    static std::set<int> ListedCars(TElCarsWCl& window) {
        TSaDs& cars = window.DataSet(TElCarsWCl::cpCars);
        std::set<int> ids;
        for (cars.First(); !cars.Eof(); cars.Next()) ids.insert(cars.FieldByName("AC_CAR_IDREC").AsInteger());
        return ids;
    }
    static std::set<int> Ids(TElSys& sys, const std::string& sql) {
        TSaDs ds;
        ds.SetSaDb(sys.Db());
        ds.SetDsType(dsQuery);
        ds.SetQuerySql(sql);
        ds.Open();
        std::set<int> ids;
        for (; !ds.Eof(); ds.Next()) ids.insert(ds.Fields(0).AsInteger());
        return ids;
    }
    static int CurrentCar(TElCarsWCl& window) {
        return window.DataSet(TElCarsWCl::cpCars).FieldByName("AC_CAR_IDREC").AsInteger();
    }

    // Runs the number filter from Ctrl+N with the text typed into the dialog (OK, or Отмена).
    static QString FilterByKeys(TElCarsWCl& window, const QString& text, bool ok = true) {
        TModalScript script;
        QString shown;
        script.Then([&](QWidget* dialog) {
            auto* editor = dialog->findChild<QLineEdit*>("oCVEditLabel");
            if (!editor || !QTest::qWaitFor([&] { return editor->hasFocus(); })) return;
            shown = editor->text();
            editor->selectAll();
            if (text.isEmpty()) QTest::keyClick(editor, Qt::Key_Delete);
            else TypeText(editor, text);
            QTest::mouseClick(dialog->findChild<QPushButton*>(ok ? "Button1" : "Button2"), Qt::LeftButton);
        });
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(script.Left(), 0);
        return shown;
    }

    // The message box's text, and OK pressed; empty when none came.
    struct TBoxCatcher {
        TModalScript Script;
        QString Told;
        TBoxCatcher() {
            Script.Then([this](QWidget* box) {
                Told = BoxText(box);
                Press(box, "ОК");
            });
        }
    };
};

TEST_F(AllCarsWindowTest, ListsTheCarsByNumberThenDateAndFiltersByAPartOfTheNumber) {
    auto sys = StartGenerated(300);
    // A car without a number, and one car on the last and then on the first day.
    const int first = int(Count(*sys, "SELECT MIN( idRec ) FROM tblDates"));
    const int last = int(Count(*sys, "SELECT MAX( idRec ) FROM tblDates"));
    Exec(*sys, "INSERT INTO tblCars ( IdDate, sCarFirm ) VALUES ( :i1, 'ВАЗ' )", {last});
    const int noNumber = int(Count(*sys, "SELECT MAX( idRec ) FROM tblCars"));
    Exec(*sys, "INSERT INTO tblCars ( IdDate, sCarNum ) VALUES ( :i1, 'Х712ХХ' )", {last});
    const int laterVisit = int(Count(*sys, "SELECT MAX( idRec ) FROM tblCars"));
    Exec(*sys, "INSERT INTO tblCars ( IdDate, sCarNum ) VALUES ( :i1, 'Х712ХХ' )", {first});
    const int earlierVisit = int(Count(*sys, "SELECT MAX( idRec ) FROM tblCars"));

    TElCarsWCl* window = OpenAllCars(*sys);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Все автомобили");
    EXPECT_TRUE(window->Panel(TElCarsWCl::cpCars)->CvEhGrid()->hasFocus());
    EXPECT_EQ(window->RecordToolBar()->DSCenter(), &window->Center(TElCarsWCl::cpCars));
    TSaDs& cars = window->DataSet(TElCarsWCl::cpCars);
    EXPECT_EQ(CurrentCar(*window), noNumber) << "a car without a number comes first";
    EXPECT_TRUE(window->DataSet(TElCarsWCl::cpWorks).Active()) << "the works of the first car";

    // Number, then date, all the way down, as the engine orders them; the two visits next to each
    // other, the earlier first.
    std::vector<std::pair<std::string, std::string>> rows, reference;
    std::vector<int> ids;
    for (cars.First(); !cars.Eof(); cars.Next()) {
        rows.emplace_back(cars.FieldByName("AC_CAR_NUM").AsString(), cars.FieldByName("AC_DATE_DATE").AsString());
        ids.push_back(cars.FieldByName("AC_CAR_IDREC").AsInteger());
    }
    TSaDs ordered;
    ordered.SetSaDb(sys->Db());
    ordered.SetDsType(dsQuery);
    ordered.SetQuerySql("SELECT A.sCarNum, B.dDate FROM tblCars A, tblDates B WHERE A.IdDate = B.idRec "
                        "ORDER BY ISNULL( A.sCarNum, ' ' ), B.dDate");
    ordered.Open();
    for (; !ordered.Eof(); ordered.Next())
        reference.emplace_back(ordered.Fields(0).AsString(), ordered.Fields(1).AsString());
    EXPECT_EQ(rows, reference);
    const auto at = std::find(ids.begin(), ids.end(), earlierVisit);
    ASSERT_NE(at, ids.end());
    ASSERT_NE(at + 1, ids.end());
    EXPECT_EQ(*(at + 1), laterVisit);

    // Ctrl+N with 12: exactly the cars whose number holds 12 anywhere.
    const std::set<int> with12 = Ids(*sys, "SELECT idRec FROM tblCars WHERE sCarNum LIKE '%12%'");
    ASSERT_GT(with12.size(), 2u);
    EXPECT_EQ(FilterByKeys(*window, "12"), "");
    EXPECT_EQ(ListedCars(*window), with12);
    EXPECT_TRUE(window->Center(TElCarsWCl::cpCars).IsFiltered());
    // The text stays; Отмена changes nothing; a new text replaces the filter; no text keeps the
    // cars without a number; removing the filter brings every car back.
    EXPECT_EQ(FilterByKeys(*window, "777", false), "12");
    EXPECT_EQ(ListedCars(*window), with12);
    FilterByKeys(*window, "Х712");
    EXPECT_EQ(ListedCars(*window), (std::set<int>{earlierVisit, laterVisit}));
    FilterByKeys(*window, "");
    EXPECT_EQ(ListedCars(*window), (std::set<int>{noNumber}));
    window->Center(TElCarsWCl::cpCars).DelFilter();
    EXPECT_EQ(int64_t(ListedCars(*window).size()), Count(*sys, "SELECT COUNT(*) FROM tblCars"));
}

TEST_F(AllCarsWindowTest, FollowsTheJournalOnlyWhileShownAndJumpsBothWays) {
    auto sys = StartGenerated(120);
    TElMainWCl& main = *Main(*sys);
    TElCarsWCl* window = OpenAllCars(*sys);
    ASSERT_TRUE(window);
    TSaDs& cars = window->DataSet(TElCarsWCl::cpCars);

    // A post in the journal while the window is shown: the list has it.
    TSaDs& journalCars = main.DataSet(jtCars);
    ASSERT_FALSE(journalCars.IsEmpty());
    const int carId = journalCars.FieldByName("idRec").AsInteger();
    const int dayId = main.DataSet(jtDates).FieldByName("idRec").AsInteger();
    window->LocateCar(carId);
    ASSERT_EQ(CurrentCar(*window), carId);
    journalCars.Edit();
    journalCars.FieldByName("sCarOwner").SetAsString("Петров П. П.");
    journalCars.Post();
    EXPECT_EQ(CurrentCar(*window), carId);
    EXPECT_EQ(cars.FieldByName("AC_CAR_OWNER").AsString(), "Петров П. П.");

    // Closed, the window reads nothing; shown again, it opens fresh data.
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }));
    EXPECT_FALSE(cars.Active());
    journalCars.Edit();
    journalCars.FieldByName("sCarOwner").SetAsString("Сидоров С. С.");
    journalCars.Post();
    EXPECT_FALSE(cars.Active()) << "nothing read while hidden";
    EXPECT_EQ(sys->AllCarsWindow(), window) << "kept for the next show";

    // "Найти авто среди всех" from the journal: the list opens on the journal's car.
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_6, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible() && cars.Active(); }));
    EXPECT_EQ(CurrentCar(*window), carId);
    EXPECT_EQ(cars.FieldByName("AC_CAR_OWNER").AsString(), "Сидоров С. С.");
    {
        TBoxCatcher box;
        window->LocateCar(carId + 100000);
        EXPECT_EQ(box.Told, "Запись не найдена");
        EXPECT_EQ(CurrentCar(*window), carId) << "the list stays on its car";
    }

    // "Показать автомашину" (Alt+6 in the window): the journal goes to another day's car.
    cars.First();
    ASSERT_TRUE(CarsIdle(*window));
    const int otherCar = CurrentCar(*window);
    const int otherDay = cars.FieldByName("AC_DATE_IDREC").AsInteger();
    ASSERT_NE(otherDay, dayId);
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_6, Qt::AltModifier);
    ASSERT_TRUE(Idle(main));
    EXPECT_EQ(main.DataSet(jtDates).FieldByName("idRec").AsInteger(), otherDay);
    EXPECT_EQ(journalCars.FieldByName("idRec").AsInteger(), otherCar);

    // Back in the window on the first car: the car deleted from its day - the journal tells.
    window->LocateCar(carId);
    Exec(*sys, "DELETE FROM tblWorks WHERE IdCar = :i1", {carId});
    Exec(*sys, "DELETE FROM tblDetails WHERE IdCar = :i1", {carId});
    Exec(*sys, "DELETE FROM tblCars WHERE idRec = :i1", {carId});
    {
        TBoxCatcher box;
        window->ShowCarInJournal();
        EXPECT_EQ(box.Told, "Запись не найдена");
        EXPECT_EQ(main.DataSet(jtDates).FieldByName("idRec").AsInteger(), dayId);
    }
    // The other car's whole day deleted: nothing happens anywhere.
    window->LocateCar(otherCar);
    Exec(*sys, "DELETE FROM tblWorks WHERE IdCar IN ( SELECT idRec FROM tblCars WHERE IdDate = :i1 )", {otherDay});
    Exec(*sys, "DELETE FROM tblDetails WHERE IdCar IN ( SELECT idRec FROM tblCars WHERE IdDate = :i1 )", {otherDay});
    Exec(*sys, "DELETE FROM tblCars WHERE IdDate = :i1", {otherDay});
    Exec(*sys, "DELETE FROM tblDates WHERE idRec = :i1", {otherDay});
    {
        TBoxCatcher box;
        window->ShowCarInJournal();
        EXPECT_EQ(box.Told, "");
        EXPECT_EQ(main.DataSet(jtDates).FieldByName("idRec").AsInteger(), dayId);
    }
}

// The window on a big journal reads a page, not the join: opened, then at the last car. The size
// comes from GARAGIO_ALLCARS_CARS (1,000,000 for the figure of the note).
TEST_F(AllCarsWindowTest, OpensAndReachesTheLastCarOfABigJournalFetchingAPage) {
    const char* size = std::getenv("GARAGIO_ALLCARS_CARS");
    const int64_t total = size ? std::atoll(size) : 20000;
    auto sys = StartGenerated(total);
    TElCarsWCl* window = OpenAllCars(*sys);
    ASSERT_TRUE(window);
    TSaDs& cars = window->DataSet(TElCarsWCl::cpCars);
    const int64_t opened = cars.FetchedRows();
    cars.Last();
    const int64_t atLast = cars.FetchedRows();
    std::cout << "all cars: " << total << " cars; fetched " << opened << " rows to open, " << atLast
              << " at the last car\n";
    EXPECT_LT(opened, 1000);
    EXPECT_LT(atLast, 2000);
    const std::vector<TVariant> lastNumber = Row(*sys, "SELECT MAX( sCarNum ) FROM tblCars");
    ASSERT_FALSE(lastNumber.empty());
    EXPECT_EQ(cars.FieldByName("AC_CAR_NUM").AsString(), lastNumber[0].AsString());
}

} // namespace
