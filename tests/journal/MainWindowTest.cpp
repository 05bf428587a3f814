// The journal window as the program starts it: its commands, the empty journal, the details
// following the day and the car, the layout kept across starts, the close question.
#include "MainWindowFixture.h"

#include "framework/TCVDBToolBar.h"
#include "shell/TElStatWCl.h"

#include <QAction>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>

namespace {

// Starts the whole program for each test and checks the journal window from outside, through its
// actions, grids, footers and data sets. Rows are written by SQL past the window, so a test calls
// RereadJournal and then waits with Idle. The same wait is needed after moving to another day,
// because the cars are read on a timer of DatesLink and the works and parts on one of CarsLink.
// Restart tests destroy the program object and start another, after which every pointer into the
// old window is invalid.
class JournalWindowTest : public MainWindowTest {};

// Finds an action by its object name and returns null if there is none; callers that use the
// result directly rely on the name being right.
QAction* Action(QWidget* window, const char* name) { return window->findChild<QAction*>(name); }

} // namespace

TEST_F(JournalWindowTest, EveryCommandHasItsCaptionShortcutAndPlace) {
    auto sys = StartJournal();
    TElMainWCl& main = *Main(*sys);
    // One expected command. An empty Shortcut means that the action must have none, and the
    // ampersand in a Caption marks the menu mnemonic.
    struct TCommand {
        const char* Name;
        const char* Caption;
        const char* Shortcut;
    };
    const TCommand commands[] = {
        {"oActTableDates", "Дата", "Alt+1"},
        {"oActTableCars", "Автомобили", "Alt+2"},
        {"oActTableWorks", "Выполненные работы", "Alt+3"},
        {"oActTableDetails", "Использованные запчасти", "Alt+4"},
        {"oActTablesAllCars", "Все автомобили", "Alt+5"},
        {"oActTablesFindCar", "Найти авто среди всех", "Alt+6"},
        {"oActTableBooks", "Справочники", ""},
        {"oActTablesAbout", "О программе...", ""},
        {"oActTablesExit", "&Выход", ""},
        {"oActReportAll", "Статистика по всей БД", ""},
        {"oActReportDay", "Статистика за день", ""},
        {"oActReportCar", "Статистика по авто", "F2"},
        {"oActReportCarPreview", "Просмотр отчета по авто", ""},
        {"oActReportCarPrint", "Печать отчета по авто", "F9"},
        {"oActConfig", "&Настройки...", ""},
        {"oActConfigUser", "&Логин пользователя...", ""},
        {"oActConfigConv", "&Перекачка данных...", ""},
        {"oActConfigValid", "П&роверить целостность данных", ""},
        {"oActConfigISQL", "&Интерактивный SQL", ""},
    };
    for (const TCommand& c : commands) {
        QAction* action = Action(&main, c.Name);
        // Fatal, because the checks below dereference the action.
        ASSERT_TRUE(action) << c.Name;
        EXPECT_EQ(action->text(), c.Caption) << c.Name;
        EXPECT_EQ(action->shortcut().toString(), c.Shortcut) << c.Name;
        // The tooltip is the caption without the mnemonic mark: "&Выход" gives "Выход", while the
        // dots of "О программе..." stay.
        EXPECT_EQ(action->toolTip(), QString(c.Caption).remove('&')) << c.Name;
    }
    EXPECT_EQ(main.windowTitle(), "Гаражио");
    QStringList menus;
    for (QAction* a : main.menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Таблицы", "&Вид", "&Запись", "&Отчеты", "&Настройки", "&Выход"}));
    QStringList tables;
    // Separators have no text of their own and are noted as "-", so the grouping of the menu is
    // compared along with its order.
    for (QAction* a : main.findChild<QMenu*>("oActTables")->actions()) tables << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(tables,
              (QStringList{"Дата", "Автомобили", "Выполненные работы", "Использованные запчасти", "Все автомобили",
                           "Найти авто среди всех", "-", "Справочники", "-", "О программе...", "&Выход"}));
    EXPECT_EQ(main.findChild<QToolBar*>("oTBTables")->windowTitle(), "Таблицы");
    EXPECT_EQ(main.findChild<QToolBar*>("oTBReports")->windowTitle(), "Отчеты");
    EXPECT_EQ(main.RecordToolBar()->windowTitle(), "Запись");
    QStringList toggles;
    for (QAction* a : main.findChild<QMenu*>("oActViewToolBars")->actions()) toggles << a->text();
    EXPECT_EQ(toggles, (QStringList{"Панель 'Таблицы'", "Панель 'Запись'", "Панель 'Отчеты'"}));
    // The import is never in the menu.
    EXPECT_FALSE(Action(&main, "oActConfigConv")->isVisible());
    EXPECT_TRUE(Action(&main, "oActConfigISQL")->isVisible()) << "the administrator's";
    EXPECT_TRUE(Action(&main, "oActTablesAllCars")->isEnabled());

    // Alt+3 and Alt+4 put the focus into the works and parts grids; the record toolbar follows.
    QTest::keyClick(&main, Qt::Key_3, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Grid(main, jtWorks)->hasFocus(); }));
    // Compares addresses: the toolbar has to work on the very centre of the focused table.
    EXPECT_EQ(main.RecordToolBar()->DSCenter(), &main.Center(jtWorks));
    QTest::keyClick(&main, Qt::Key_4, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Grid(main, jtDetails)->hasFocus(); }));
    EXPECT_EQ(main.RecordToolBar()->DSCenter(), &main.Center(jtDetails));
    // The click goes to the viewport, the child widget of a scroll area that receives its mouse
    // events.
    QTest::mouseClick(Grid(main, jtCars)->viewport(), Qt::LeftButton);
    EXPECT_EQ(main.RecordToolBar()->DSCenter(), &main.Center(jtCars));

    // "Справочники" shows the list of books.
    QString books;
    TModalScript script;
    script.Then([&](QWidget* window) {
        books = window->objectName();
        window->close();
    });
    // There is no wait after this call, so the check below relies on trigger() returning only when
    // the modal window has been closed by the step.
    Action(&main, "oActTableBooks")->trigger();
    EXPECT_EQ(books, "ElBooksWCl");
}

TEST_F(JournalWindowTest, AnEmptyJournalKeepsTheDetailsClosedAndTheirCommandsOff) {
    auto sys = StartJournal();
    TElMainWCl& main = *Main(*sys);
    EXPECT_TRUE(main.DataSet(jtDates).Active());
    EXPECT_TRUE(main.DataSet(jtDates).IsEmpty());
    // These sets are closed, not merely empty: without a day there is no master to read them for,
    // and new records are switched off with them.
    for (TElJournalTable table : {jtCars, jtWorks, jtDetails}) {
        EXPECT_FALSE(main.DataSet(table).Active()) << table;
        EXPECT_FALSE(main.Center(table).HasOpt(dsoCanNew)) << table;
    }
    EXPECT_TRUE(main.Center(jtDates).HasOpt(dsoCanNew));
    // These reports need a current day or car; the statistics over the whole database, checked
    // next, do not.
    for (const char* name : {"oActReportDay", "oActReportCar", "oActReportCarPreview", "oActReportCarPrint"})
        EXPECT_FALSE(Action(&main, name)->isEnabled()) << name;
    EXPECT_TRUE(Action(&main, "oActReportAll")->isEnabled());
    EXPECT_TRUE(Grid(main, jtDates)->hasFocus()) << "the days grid takes the focus";
    EXPECT_FALSE(main.RecordToolBar()->Item(tbiRecordEdit)->isEnabled());
}

TEST_F(JournalWindowTest, TheDetailsFollowTheDayAndTheCarOncePerPause) {
    auto sys = StartJournal();
    // 200 days, the car 1 on the first day, two on the last.
    for (int i = 0; i < 200; ++i)
        Exec(*sys, "INSERT INTO tblDates ( dDate ) VALUES ( :d1 )", {TVariant::FromDateTime(Date() - 199 + i)});
    const int first = int(Count(*sys, "SELECT MIN( idRec ) FROM tblDates"));
    const int last = int(Count(*sys, "SELECT MAX( idRec ) FROM tblDates"));
    Exec(*sys, "INSERT INTO tblCars ( IdDate, sCarNum, sCarFirm ) VALUES ( :i1, 'А001АА', 'ВАЗ' )", {first});
    Exec(*sys, "INSERT INTO tblCars ( IdDate, sCarNum, sCarFirm ) VALUES ( :i1, 'В002ВВ', 'ГАЗ' )", {last});
    Exec(*sys, "INSERT INTO tblCars ( IdDate, sCarNum, sCarFirm ) VALUES ( :i1, 'С003СС', 'УАЗ' )", {last});
    const int firstCar = int(Count(*sys, "SELECT idRec FROM tblCars WHERE IdDate = :i1", {first}));
    Exec(*sys, "INSERT INTO tblWorks ( IdCar, sWorkName, fWorkRubleCost ) VALUES ( :i1, 'Мойка', 300 )", {firstCar});
    TElMainWCl& main = *Main(*sys);
    main.RereadJournal();
    ASSERT_TRUE(Idle(main));
    EXPECT_EQ(main.DataSet(jtDates).FieldByName("idRec").AsInteger(), last) << "the latest day";
    EXPECT_EQ(Footer(main, jtCars, "sCarFirm"), "Машин: 2");
    EXPECT_TRUE(main.DataSet(jtWorks).Active()) << "the details opened under the day's first car";

    // Up through every day to the first one, key after key with no pause between.
    const int carReads = main.DatesLink().Reads();
    const int workReads = main.CarsLink().Reads();
    TCvDbGridEh* days = Grid(main, jtDates);
    days->setFocus();
    // 199 steps lead from the 200th day to the first. The wait comes after the loop, so the
    // journal gets no pause in which to read the days passed on the way.
    for (int i = 0; i < 199; ++i) QTest::keyClick(days, Qt::Key_Up);
    EXPECT_EQ(main.DatesLink().Reads(), carReads) << "nothing re-read while the keys come";
    ASSERT_TRUE(Idle(main));
    EXPECT_EQ(main.DatesLink().Reads(), carReads + 1) << "the cars re-read once after the pause";
    // Reads() of this link grows by one for each data set, so a single change of car adds two.
    EXPECT_EQ(main.CarsLink().Reads(), workReads + 2) << "then the works and the parts, once each";
    EXPECT_EQ(main.DataSet(jtDates).FieldByName("idRec").AsInteger(), first);
    EXPECT_EQ(Field(main, jtCars, "sCarNum"), "А001АА");
    EXPECT_EQ(Field(main, jtWorks, "sWorkName"), "Мойка");
    EXPECT_EQ(Footer(main, jtCars, "sCarFirm"), "Машин: 1");
    EXPECT_EQ(Footer(main, jtWorks, "fWorkRubleCost"), "300.00");

    // A day without cars: the details are empty and cannot take records.
    QTest::keyClick(days, Qt::Key_Down);
    ASSERT_TRUE(Idle(main));
    EXPECT_TRUE(main.DataSet(jtCars).IsEmpty());
    EXPECT_TRUE(main.DataSet(jtWorks).IsEmpty());
    // A day is current, so a car can be added to it; a work needs a car, and there is none.
    EXPECT_TRUE(main.Center(jtCars).HasOpt(dsoCanNew));
    EXPECT_FALSE(main.Center(jtWorks).HasOpt(dsoCanNew));
    EXPECT_FALSE(Action(&main, "oActReportCar")->isEnabled());
    EXPECT_TRUE(Action(&main, "oActReportDay")->isEnabled());
    EXPECT_EQ(Footer(main, jtWorks, "fWorkRubleCost"), "");

    // The all-cars window's way in: a day and its car; a car that is gone; a day that is gone.
    const int lastCar = int(Count(*sys, "SELECT MAX( idRec ) FROM tblCars"));
    EXPECT_TRUE(main.ShowDayAndCar(last, lastCar));
    // Checked without Idle, so ShowDayAndCar must have read the cars of the day itself before
    // returning.
    EXPECT_EQ(Field(main, jtCars, "sCarNum"), "С003СС");
    EXPECT_TRUE(Grid(main, jtCars)->hasFocus());
    TModalScript notFound;
    QString told;
    notFound.Then([&](QWidget* box) {
        told = BoxText(box);
        Press(box, "ОК");
    });
    // lastCar belongs to the last day, so on the first day it cannot be found. The day is still
    // changed: the journal stands on the first day afterwards.
    EXPECT_FALSE(main.ShowDayAndCar(first, lastCar));
    EXPECT_EQ(told, "Запись не найдена");
    // No day has this key, and the check below shows that the journal keeps the day where the
    // previous call left it.
    EXPECT_FALSE(main.ShowDayAndCar(last + 1000, lastCar));
    EXPECT_EQ(main.DataSet(jtDates).FieldByName("idRec").AsInteger(), first) << "the journal stays where it was";
}

TEST_F(JournalWindowTest, TheJournalReadAgainShowsTheRowsThatNowStandUnderTheSameKeys) {
    // As after an import into the emptied journal: the keys start at 1 again, other rows behind them.
    auto sys = StartJournal();
    // The keys are given outright, so a second fill puts different rows under the same idRec
    // values. The day goes in before the car, and the car before its work and part.
    auto fill = [&](const std::string& number, const std::string& name) {
        Exec(*sys, "INSERT INTO tblDates ( idRec, dDate ) VALUES ( 1, :d1 )", {TVariant::FromDateTime(Date())});
        Exec(*sys, "INSERT INTO tblCars ( idRec, IdDate, sCarNum ) VALUES ( 1, 1, '" + number + "' )");
        Exec(*sys, "INSERT INTO tblWorks ( IdRec, IdCar, sWorkName ) VALUES ( 1, 1, '" + name + "' )");
        Exec(*sys, "INSERT INTO tblDetails ( IdRec, IdCar, sDetailName ) VALUES ( 1, 1, '" + name + "' )");
    };
    TElMainWCl& main = *Main(*sys);
    fill("А001АА", "Мойка");
    main.RereadJournal();
    ASSERT_TRUE(Idle(main));
    ASSERT_EQ(Field(main, jtCars, "sCarNum"), "А001АА");
    ASSERT_EQ(Field(main, jtWorks, "sWorkName"), "Мойка");

    // Emptied from the details up to the days, so that no row is left pointing to a master already
    // deleted.
    for (const char* table : {"tblDetails", "tblWorks", "tblCars", "tblDates"})
        Exec(*sys, std::string("DELETE FROM ") + table);
    fill("В002ВВ", "Шиномонтаж");
    // The current day and car have key 1 before and after. Comparing the master keys would find no
    // change, so the reread has to fetch the rows regardless.
    main.RereadJournal();
    ASSERT_TRUE(Idle(main));
    EXPECT_EQ(Field(main, jtCars, "sCarNum"), "В002ВВ");
    EXPECT_EQ(Field(main, jtWorks, "sWorkName"), "Шиномонтаж");
    EXPECT_EQ(Field(main, jtDetails, "sDetailName"), "Шиномонтаж");
}

TEST_F(JournalWindowTest, TheLayoutAndTheControllersStatesComeBackAfterARestart) {
    auto sys = StartJournal();
    Exec(*sys, "INSERT INTO tblDates ( dDate ) VALUES ( :d1 )", {TVariant::FromDateTime(Date())});
    Exec(*sys, "INSERT INTO tblCars ( IdDate, sCarNum ) VALUES ( ( SELECT MAX( idRec ) FROM tblDates ), 'А001АА' )");
    TElMainWCl* main = Main(*sys);
    main->RereadJournal();
    ASSERT_TRUE(Idle(*main));
    main->findChild<QSplitter*>("oSpltBottom")->setSizes({400, 210});
    main->findChild<QSplitter*>("oSpltWorks")->setSizes({333, 600});
    main->findChild<QSplitter*>("oSpltDates")->setSizes({177, 800});
    // A splitter fits the requested sizes to the space it has, so the sizes to compare after the
    // restart are measured here and not taken from the numbers above.
    const int bottom = main->findChild<QSplitter*>("oSpltWorks")->height();
    const int works = main->Panel(jtWorks)->width();
    const int dates = main->Panel(jtDates)->width();
    TCvDbGridEh* cars = Grid(*main, jtCars);
    const int numColumn = cars->ColumnOfField("sCarNum");
    cars->SetColumnWidth(numColumn, 155);
    auto sort = std::make_unique<TSortItem>();
    sort->Name = "По номеру";
    // The sort is owned by the unique_ptr until it is moved into the list of the cars' centre;
    // sort is null after that.
    sort->AddField("sCarNum", false);
    main->Center(jtCars).Sorts().Add(std::move(sort));
    // Added to the options already set, so the others stay as they are.
    main->Center(jtWorks).SetDsOpts(main->Center(jtWorks).DsOpts() | dsoAutoColWidths);
    // Whatever is to survive has to be stored by the end of this call. main and cars dangle from
    // here until they are assigned again below.
    sys.reset();

    sys = StartJournal();
    main = Main(*sys);
    EXPECT_EQ(main->findChild<QSplitter*>("oSpltWorks")->height(), bottom);
    EXPECT_EQ(main->Panel(jtWorks)->width(), works);
    EXPECT_EQ(main->Panel(jtDates)->width(), dates);
    cars = Grid(*main, jtCars);
    EXPECT_EQ(cars->Column(cars->ColumnOfField("sCarNum")).Width, 155) << "the cars' columns when they first opened";
    // Fatal, as the name of sort 0 is read next.
    ASSERT_EQ(main->Center(jtCars).SortCount(), 1);
    EXPECT_EQ(main->Center(jtCars).SortName(0), "По номеру");
    EXPECT_TRUE(main->Center(jtWorks).HasOpt(dsoAutoColWidths));
}

TEST_F(JournalWindowTest, ClosingAsksWithCloseConfirmAndNotWithout) {
    auto sys = StartJournal();
    TElMainWCl& main = *Main(*sys);
    sys->Config()->CloseConfirm = true;
    QStringList asked;
    TModalScript script;
    script.Then([&](QWidget* box) {
        // The first answer notes the window title too, joined by "|"; the second notes the text
        // alone, which explains the two different entries expected below.
        asked << BoxText(box) + "|" + box->windowTitle();
        Press(box, "Нет");
    });
    script.Then([&](QWidget* box) {
        asked << BoxText(box);
        Press(box, "Да");
    });
    // The visibility is checked right after, without a wait, so close() has to return with the
    // question already answered.
    main.close();
    EXPECT_TRUE(main.isVisible()) << "No keeps the window";
    EXPECT_TRUE(main.DataSet(jtDates).Active());
    main.close();
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(main.DataSet(jtDates).Active()) << "the journal closes with the window";
    EXPECT_EQ(asked, (QStringList{"Выйти из программы?|Вопрос", "Выйти из программы?"}));
    sys.reset();

    sys = StartJournal();
    // Set again after the restart, so the test does not depend on what the first run left in the
    // settings.
    sys->Config()->CloseConfirm = false;
    // A step that must stay unused: one step still left at the end proves that no box came up. If
    // one did, the step would close it and the test would not hang.
    TModalScript none;
    none.Then([](QWidget* box) { box->close(); });
    Main(*sys)->close();
    // The window object still exists after it is closed, so it can be asked for its visibility
    // through the program.
    EXPECT_FALSE(Main(*sys)->isVisible());
    EXPECT_EQ(none.Left(), 1) << "no question";
}

TEST_F(JournalWindowTest, TheReportCommandsShowTheCurrentDayAndCar) {
    auto sys = StartJournal();
    Exec(*sys, "INSERT INTO tblDates ( dDate ) VALUES ( :d1 )", {TVariant::FromDateTime(Date())});
    Exec(*sys, "INSERT INTO tblCars ( IdDate, sCarNum, sCarFirm, sCarOwner ) "
               "VALUES ( ( SELECT MAX( idRec ) FROM tblDates ), 'А123ВС77', 'Лада', 'Иванов' )");
    Exec(*sys, "INSERT INTO tblWorks ( IdCar, sWorkName, fWorkRubleCost ) "
               "VALUES ( ( SELECT MAX( idRec ) FROM tblCars ), 'Мойка', 300 )");
    TElMainWCl& main = *Main(*sys);
    main.RereadJournal();
    ASSERT_TRUE(Idle(main));

    // Each command's window comes up modal over the journal; the step notes what it shows and
    // closes it.
    struct TCase {
        // The object name of the command, and the full text expected in the title of its
        // statistics window.
        const char* Action;
        std::string Title;
    };
    const TCase cases[] = {
        {"oActReportDay", "Статистика за день: " + DateToStr(Date()) + "."},
        {"oActReportCar", "Статистика по авто: гос.номер: А123ВС77, марка: Лада, владелец: Иванов."},
        {"oActReportAll", "Статистика по всем дням в базе данных."},
    };
    for (const TCase& c : cases) {
        std::string title;
        TModalScript script;
        script.Then([&](QWidget* window) {
            // A window of another type leaves title empty, and the comparison after the wait then
            // fails.
            if (auto* stat = dynamic_cast<TElStatWCl*>(window)) title = stat->oCVLTitle->text().toStdString();
            window->close();
        });
        Action(&main, c.Action)->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.Left() == 0 && !QApplication::activeModalWidget(); }))
            << c.Action;
        EXPECT_EQ(title, c.Title) << c.Action;
    }
    // The act of the current car in the preview.
    {
        // The preview is a different window, so its own window title is compared and not the title
        // label of the statistics.
        QString title;
        TModalScript script;
        script.Then([&](QWidget* window) {
            title = window->windowTitle();
            window->close();
        });
        Action(&main, "oActReportCarPreview")->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.Left() == 0 && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(title, "Просмотр");
    }
    // F2 in the cars grid is the car's statistics.
    {
        std::string title;
        TModalScript script;
        script.Then([&](QWidget* window) {
            if (auto* stat = dynamic_cast<TElStatWCl*>(window)) title = stat->oCVLTitle->text().toStdString();
            window->close();
        });
        // The modal windows before this took the activation away. The journal must be the active
        // window again before the grid can hold the focus and F2 can reach its command.
        QApplication::setActiveWindow(&main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        Grid(main, jtCars)->setFocus();
        QTest::keyClick(Grid(main, jtCars), Qt::Key_F2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.Left() == 0 && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(title, "Статистика по авто: гос.номер: А123ВС77, марка: Лада, владелец: Иванов.");
    }
}
