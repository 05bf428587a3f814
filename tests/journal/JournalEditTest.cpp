// Records of the journal typed in through the record edit windows, as a user adds them with the
// keyboard: the defaults of new records, the one-day-per-date rule, the delete confirmations and
// the offer of new names for the books.
#include "MainWindowFixture.h"

#include "core/DateTime.h"

#include <QDate>
#include <QLabel>
#include <QTimer>

namespace {

// Drives the record edit windows by keyboard and checks the result in the database and in the
// grids. A test queues one step per expected modal window in a TModalScript, then sends the grid
// key that opens the first window, waits until no step is left and no modal widget is up, and only
// then compares. FilledJournalTest adds a seeded day and car and wraps that sequence in AddRecord
// and EditRecord, collecting the texts of the follow-up boxes in Seen. HotListTypingTest builds on
// the same data but has to start the program again, because the column options are fixed when the
// window is made.
QString Today() { return QDate::currentDate().toString("dd.MM.yyyy"); }

// Presses the edit window's OK, then answers "Внести изменения?" with "Да".
void OkAndConfirm(TModalScript& script) {
    script.Then([](QWidget* box) {
        EXPECT_EQ(BoxText(box), "Внести изменения?");
        Press(box, "Да");
    });
}

class JournalEditTest : public MainWindowTest {};

} // namespace

TEST_F(JournalEditTest, ADayStartsTodayAndASecondDayOfTheSameDateIsRefused) {
    auto sys = StartJournal();
    TElMainWCl& main = *Main(*sys);
    TSaDs& days = main.DataSet(jtDates);
    // The first day: today's date as it comes, OK, confirmed.
    TModalScript first;
    first.Then([&](QWidget* host) {
        // A failed ASSERT inside a step returns from that lambda, not from the test. OK is then
        // not clicked and the wait below is what ends the test.
        ASSERT_TRUE(WaitEditing(host, "dDate"));
        EXPECT_EQ(ValueOf(host, "dDate")->text(), Today());
        QTest::mouseClick(Button(host, "oBtnOK"), Qt::LeftButton);
    });
    OkAndConfirm(first);
    QTest::keyClick(Grid(main, jtDates), Qt::Key_Insert, Qt::ControlModifier);
    // Left() reaching 0 says that the last step has started its turn, not that its window is gone,
    // so the modal widget is checked as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.Left() == 0 && !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return days.State() == dsBrowse; }));
    EXPECT_EQ(Count(*sys, "SELECT COUNT(*) FROM tblDates WHERE dDate = :d1", {TVariant::FromDateTime(Date())}), 1);

    // The second day of the same date: refused, the window stays with the record in insert state.
    QString error;
    // Filled in while the error window is up and compared after the script has ended: by then the
    // record is posted and the insert state can no longer be seen.
    bool stillInserting = false;
    TModalScript second;
    second.Then([&](QWidget* host) {
        ASSERT_TRUE(WaitEditing(host, "dDate"));
        QTest::mouseClick(Button(host, "oBtnOK"), Qt::LeftButton);
    });
    OkAndConfirm(second);
    // The third step receives the error window instead of the edit window. If the label is not
    // found, error stays empty and the text check below fails.
    second.Then([&](QWidget* exceptWindow) {
        EXPECT_EQ(exceptWindow->objectName(), "ElExceptWCl");
        if (auto* label = exceptWindow->findChild<QLabel*>("CVLabel1")) error = label->text();
        stillInserting = days.State() == dsInsert;
        exceptWindow->close();
    });
    // Back in the edit window: a day earlier is accepted.
    second.Then([&](QWidget* host) {
        // The date is typed as bare digits, for example 05032024, while the window shows it with
        // dots, 05.03.2024.
        ASSERT_TRUE(TypeInto(host, "dDate", QDate::currentDate().addDays(-1).toString("ddMMyyyy")));
        QTest::mouseClick(Button(host, "oBtnOK"), Qt::LeftButton);
    });
    OkAndConfirm(second);
    QTest::keyClick(Grid(main, jtDates), Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.Left() == 0 && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(error.contains("Дата уже присутствует в базе")) << error.toStdString();
    EXPECT_TRUE(stillInserting);
    // Today's row from the first script and yesterday's from the second; the refused attempt has
    // left no row of its own.
    EXPECT_EQ(Count(*sys, "SELECT COUNT(*) FROM tblDates"), 2);

    // Editing a day and keeping its date passes the check.
    days.Locate("dDate", {TVariant::FromDateTime(Date())}, 0);
    TModalScript keep;
    keep.Then([&](QWidget* host) {
        ASSERT_TRUE(WaitEditing(host, "dDate"));
        QTest::mouseClick(Button(host, "oBtnOK"), Qt::LeftButton);
    });
    // The question is expected here too, although no value was changed: the untouched record goes
    // through the same confirmation and post, where its own row already holds the date.
    OkAndConfirm(keep);
    QTest::keyClick(Grid(main, jtDates), Qt::Key_Enter, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keep.Left() == 0 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(days.State(), dsBrowse);
    EXPECT_EQ(Field(main, jtDates, "dDate"), Today());
}

namespace {

// A journal of one day with one car, shown. The name cells open their books only by their buttons
// (AutoHotLists off), so that nothing opens while a test types a name.
class FilledJournalTest : public JournalEditTest {
protected:
    // The rows go in by SQL behind the window's back, so the journal has to be read again before a
    // test can see them. A failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override {
        JournalEditTest::SetUp();
        // Must come before StartJournal, which copies Hide and Auto into the column options of the
        // window it makes; a later change has no effect on that window.
        Auto = false;
        Sys = StartJournal();
        Exec(*Sys, "INSERT INTO tblDates ( dDate ) VALUES ( :d1 )", {TVariant::FromDateTime(Date())});
        // Count returns the first column of the first row as a number, whatever the query selects,
        // so it also serves to fetch a key. No row or a null gives 0.
        Day = int(Count(*Sys, "SELECT MAX( idRec ) FROM tblDates"));
        Exec(*Sys, "INSERT INTO tblCars ( IdDate, sCarNum, sCarFirm ) VALUES ( :i1, 'А001АА', 'ВАЗ' )", {Day});
        Car = int(Count(*Sys, "SELECT MAX( idRec ) FROM tblCars"));
        Exec(*Sys,
             "INSERT INTO tblSprWorks ( sWorkName, fWorkRubleCost, fWorkDollarCost ) VALUES ( 'Мойка', 300, 10 )");
        // The book spells the make in lower case while the car above has "ВАЗ"; the test of
        // offered names depends on this difference.
        Exec(*Sys, "INSERT INTO tblSprCarFirms ( sCarFirm ) VALUES ( 'ваз' )");
        Main_ = Main(*Sys);
        Main_->RereadJournal();
        ASSERT_TRUE(Idle(*Main_));
    }
    void TearDown() override {
        // The program goes before the base fixture is torn down. Main_ points to a window of this
        // object and must not be used afterwards.
        Sys.reset();
        JournalEditTest::TearDown();
    }

    // Adds a record through the grid's Ctrl+Ins and the edit window: the fields are typed in, OK
    // and "Да"; then the boxes that follow are answered.
    void AddRecord(TElJournalTable table, std::vector<std::pair<const char*, QString>> values,
                   std::vector<QString> answers = {}) {
        TModalScript script;
        // Capturing by reference is sound because the script and the values both live until this
        // method has waited for the last step.
        script.Then([&](QWidget* host) {
            for (const auto& [field, text] : values) ASSERT_TRUE(TypeInto(host, field, text)) << field;
            QTest::mouseClick(Button(host, "oBtnOK"), Qt::LeftButton);
        });
        OkAndConfirm(script);
        // One step for each answer, in the order the boxes appear. The answer is captured by
        // value, since the loop variable is gone when the step runs.
        for (const QString& answer : answers)
            script.Then([this, answer](QWidget* box) {
                Seen << BoxText(box);
                Press(box, answer);
            });
        Grid(*Main_, table)->setFocus();
        QTest::keyClick(Grid(*Main_, table), Qt::Key_Insert, Qt::ControlModifier);
        // A failure here leaves this helper but not the calling test, which goes on to its own
        // checks.
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.Left() == 0 && !QApplication::activeModalWidget(); }));
        ASSERT_TRUE(Idle(*Main_));
    }
    // Edits the current record the same way.
    void EditRecord(TElJournalTable table, const char* field, const QString& text, std::vector<QString> answers = {}) {
        // Works on whichever record is current in the table, so the caller has to know where the
        // last add, edit or reread left the cursor. Ctrl+Enter opens the same window that Ctrl+Ins
        // opens for a new record.
        TModalScript script;
        script.Then([&](QWidget* host) {
            ASSERT_TRUE(TypeInto(host, field, text));
            QTest::mouseClick(Button(host, "oBtnOK"), Qt::LeftButton);
        });
        OkAndConfirm(script);
        for (const QString& answer : answers)
            script.Then([this, answer](QWidget* box) {
                Seen << BoxText(box);
                Press(box, answer);
            });
        Grid(*Main_, table)->setFocus();
        QTest::keyClick(Grid(*Main_, table), Qt::Key_Enter, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.Left() == 0 && !QApplication::activeModalWidget(); }));
        ASSERT_TRUE(Idle(*Main_));
    }

    std::unique_ptr<TElSys> Sys;
    // Not owned: it belongs to the window of the current Sys and has to be fetched again whenever
    // Sys is replaced.
    TElMainWCl* Main_ = nullptr;
    int Day = 0;
    int Car = 0;
    // Texts of the boxes answered after the confirmation, gathered over all calls of AddRecord and
    // EditRecord. A test that wants the texts of one call clears it first.
    QStringList Seen;
};

} // namespace

TEST_F(FilledJournalTest, NewRecordsTakeTheirMasterAndAPartStartsWithOnePiece) {
    AddRecord(jtCars, {{"sCarNum", "В777ВВ"}});
    EXPECT_EQ(Count(*Sys, "SELECT IdDate FROM tblCars WHERE sCarNum = 'В777ВВ'"), Day);
    const int newCar = int(Count(*Sys, "SELECT idRec FROM tblCars WHERE sCarNum = 'В777ВВ'"));
    // The works and parts added next belong to the current car, so this decides that they get
    // newCar as their master and not the seeded Car.
    EXPECT_EQ(Main_->DataSet(jtCars).FieldByName("idRec").AsInteger(), newCar) << "the new car is current";
    AddRecord(jtWorks, {{"sWorkName", "Мойка"}});
    EXPECT_EQ(Count(*Sys, "SELECT IdCar FROM tblWorks WHERE sWorkName = 'Мойка'"), newCar);
    // No quantity is typed, so the 1 read back below comes from the defaults of the new record.
    // "Отмена" refuses the offer to the book but the part is still stored.
    AddRecord(jtDetails, {{"sDetailName", "Фильтр"}, {"fDetailRubleCostOne", "250"}}, {"Отмена"});
    const std::vector<TVariant> part = Row(*Sys, "SELECT IdCar, iDetailCount FROM tblDetails");
    ASSERT_EQ(part.size(), 2u);
    EXPECT_EQ(part[0].AsInt64(), newCar);
    EXPECT_EQ(part[1].AsInt64(), 1);
    EXPECT_EQ(Seen, (QStringList{"В справочнике деталей не обнаружено значение\n\"Фильтр\".\nМогу добавить."}))
        << "a car without a make and a work the book has offer nothing";
}

TEST_F(FilledJournalTest, ANameTheBookLacksIsOfferedOncePerPostAndACostAloneAsksNothing) {
    AddRecord(jtWorks, {{"sWorkName", "Шиномонтаж"}, {"fWorkRubleCost", "500"}}, {"ОК"});
    EXPECT_EQ(Seen, (QStringList{"В справочнике работ не обнаружено значение\n\"Шиномонтаж\".\nМогу добавить."}));
    const std::vector<TVariant> added =
        Row(*Sys, "SELECT fWorkRubleCost, fWorkDollarCost FROM tblSprWorks WHERE sWorkName = 'Шиномонтаж'");
    ASSERT_EQ(added.size(), 2u) << "the name went into the book";
    EXPECT_EQ(added[0].AsDouble(), 500.0);
    // The dollar cost was not typed, and it reaches the book as null, not as 0.
    EXPECT_TRUE(added[1].IsNull());

    Seen.clear();
    EditRecord(jtWorks, "fWorkRubleCost", "650");
    EXPECT_TRUE(Seen.isEmpty()) << "a changed cost asks nothing";
    EditRecord(jtWorks, "sWorkName", "Развал", {"Отмена"});
    EXPECT_EQ(Seen.size(), 1);
    EXPECT_EQ(Count(*Sys, "SELECT COUNT(*) FROM tblSprWorks WHERE sWorkName = 'Развал'"), 0) << "declined";
    EXPECT_EQ(Field(*Main_, jtWorks, "sWorkName"), "Развал") << "the record itself is written";

    // The book holds "ваз": "Ваз" is the same make to it.
    Seen.clear();
    EditRecord(jtCars, "sCarFirm", "Ваз");
    EXPECT_TRUE(Seen.isEmpty());
    EXPECT_EQ(Count(*Sys, "SELECT COUNT(*) FROM tblCars WHERE sCarFirm = 'Ваз'"), 1);

    // Without CheckNewSprValue nothing is offered.
    Sys->Config()->CheckNewSprValue = false;
    EditRecord(jtCars, "sCarFirm", "Лада");
    EXPECT_TRUE(Seen.isEmpty());
    EXPECT_EQ(Count(*Sys, "SELECT COUNT(*) FROM tblSprCarFirms"), 1);
}

TEST_F(FilledJournalTest, TheFootersFollowEveryPostAndDeleteWithOneQueryEach) {
    // The expected totals, computed by the database and formatted by the same Money function as
    // text. With no works or parts SUM gives null, so the first comparison also requires that null
    // be shown just as the footers show an empty car.
    const auto reference = [&] {
        const std::vector<TVariant> works =
            Row(*Sys, "SELECT SUM( ISNULL( fWorkRubleCost, 0 ) ) FROM tblWorks WHERE IdCar = :i1", {Car});
        const std::vector<TVariant> parts = Row(*Sys,
                                                "SELECT SUM( ISNULL( fDetailRubleCostOne, 0 ) * ISNULL( iDetailCount, "
                                                "1 ) ) FROM tblDetails WHERE IdCar = :i1",
                                                {Car});
        return std::pair{TElFooterTotals::Money(works.at(0)), TElFooterTotals::Money(parts.at(0))};
    };
    const auto shown = [&] {
        return std::pair{Footer(*Main_, jtWorks, "fWorkRubleCost"), Footer(*Main_, jtDetails, "fDetailRubleCostOne")};
    };
    EXPECT_EQ(shown(), reference());
    EXPECT_EQ(Footer(*Main_, jtCars, "sCarFirm"), "Машин: 1");

    int queries = Main_->TotalsQuery().Count();
    AddRecord(jtWorks, {{"sWorkName", "Мойка"}, {"fWorkRubleCost", "300.5"}});
    AddRecord(jtWorks, {{"sWorkName", "Мойка"}, {"fWorkRubleCost", "300"}});
    AddRecord(jtDetails, {{"sDetailName", "Фильтр"}, {"fDetailRubleCostOne", "250"}, {"iDetailCount", "3"}},
              {"Отмена"});
    EXPECT_EQ(Main_->TotalsQuery().Count(), queries + 3) << "one aggregate query per post";
    EXPECT_EQ(shown(), reference());
    // Fixed numbers beside the computed ones: 300.5 + 300 = 600.50 for the works and 250 * 3 =
    // 750.00 for the parts. They would catch a mistake that the footers and the reference query
    // share.
    EXPECT_EQ(shown(), (std::pair<QString, QString>{"600.50", "750.00"}));
    // A part without a quantity counts one piece.
    Exec(*Sys, "INSERT INTO tblDetails ( IdCar, sDetailName, fDetailRubleCostOne ) VALUES ( :i1, 'Лампа', 40 )", {Car});
    // The lamp was inserted past the window; the post of the filter is what brings the footers up
    // to date. The parts now come to 260 * 3 + 40 * 1 = 820.
    EditRecord(jtDetails, "fDetailRubleCostOne", "260");
    EXPECT_EQ(shown(), reference());

    // Deleting a work asks once; a car twice.
    queries = Main_->TotalsQuery().Count();
    QStringList asked;
    TModalScript deleteWork;
    deleteWork.Then([&](QWidget* box) {
        asked << BoxText(box);
        Press(box, "ОК");
    });
    Grid(*Main_, jtWorks)->setFocus();
    QTest::keyClick(Grid(*Main_, jtWorks), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return deleteWork.Left() == 0 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(asked, QStringList{"Удалить?"});
    EXPECT_EQ(Main_->TotalsQuery().Count(), queries + 1);
    // The reference is queried anew, so the check holds whichever of the two works was current and
    // got deleted.
    EXPECT_EQ(shown(), reference());

    asked.clear();
    TModalScript deleteCar;
    deleteCar.Then([&](QWidget* box) {
        asked << BoxText(box);
        Press(box, "ОК");
    });
    deleteCar.Then([&](QWidget* box) {
        asked << BoxText(box);
        Press(box, "ОК");
    });
    Grid(*Main_, jtCars)->setFocus();
    QTest::keyClick(Grid(*Main_, jtCars), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return deleteCar.Left() == 0 && !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(Idle(*Main_));
    EXPECT_EQ(asked, (QStringList{"Удалить?", "Точно удалить???"}));
    EXPECT_EQ(Count(*Sys, "SELECT COUNT(*) FROM tblCars"), 0);
    EXPECT_EQ(Footer(*Main_, jtCars, "sCarFirm"), "Машин: 0");
    EXPECT_EQ(shown(), (std::pair<QString, QString>{"", ""})) << "no car, no totals";
    EXPECT_FALSE(Main_->Center(jtWorks).HasOpt(dsoCanNew));
}

TEST_F(FilledJournalTest, AWorkPickedFromTheWorksBookCopiesItsNameAndPrices) {
    Exec(*Sys, "INSERT INTO tblSprWorks ( sWorkName, fWorkRubleCost, fWorkDollarCost ) VALUES ( 'Развал', 700, 25 )");
    QString title;
    TModalScript script;
    bool listShown = false;
    script.Then([&](QWidget* host) {
        // Only the beginning of "Развал" is typed; the rest has to come from the row taken in the
        // book.
        ASSERT_TRUE(TypeInto(host, "sWorkName", "Ра"));
        TCVDBEdit* editor = EditorOf(host);
        // Ctrl+Enter presses the cell's button: the works' hot list; Ctrl+Enter there asks for the
        // whole book.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* list = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "CVDBBookHotList" && w->isVisible()) list = w;
            if (!list) return;
            // Stopped before the key is sent, so that a tick arriving while the key is handled
            // does not press it a second time.
            poll.stop();
            listShown = true;
            QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        });
        // Has to run before the key below, because the list runs its own loop inside that key's
        // handling and the call does not return while the list is open.
        poll.start();
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    });
    script.Then([&](QWidget* book) {
        title = book->windowTitle();
        // The book starts at the cell's text: Enter takes that row.
        ASSERT_TRUE(QTest::qWaitFor([&] { return book->focusWidget() != nullptr; }));
        QTest::keyClick(book->focusWidget(), Qt::Key_Return);
    });
    // The same edit window again, after the book has closed: the name and price must already stand
    // in it before OK is pressed.
    script.Then([&](QWidget* host) {
        EXPECT_EQ(ValueOf(host, "sWorkName")->text(), "Развал");
        EXPECT_EQ(ValueOf(host, "fWorkRubleCost")->text(), "700");
        QTest::mouseClick(Button(host, "oBtnOK"), Qt::LeftButton);
    });
    OkAndConfirm(script);
    Grid(*Main_, jtWorks)->setFocus();
    QTest::keyClick(Grid(*Main_, jtWorks), Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.Left() == 0 && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(listShown);
    EXPECT_EQ(title, "Выбор ( Справочник работ )");
    const std::vector<TVariant> work =
        Row(*Sys, "SELECT sWorkName, fWorkRubleCost, fWorkDollarCost, IdCar FROM tblWorks");
    ASSERT_EQ(work.size(), 4u);
    EXPECT_EQ(work[0].AsString(), "Развал");
    EXPECT_EQ(work[1].AsDouble(), 700.0);
    EXPECT_EQ(work[2].AsDouble(), 25.0) << "the hidden dollar price is copied too";
    EXPECT_EQ(work[3].AsInt64(), Car);
}

namespace {

// The hot lists opening by themselves while the user types (AutoHotLists on).
class HotListTypingTest : public FilledJournalTest {
protected:
    void SetUp() override {
        FilledJournalTest::SetUp();
        Exec(*Sys, "INSERT INTO tblSprCarFirms ( sCarFirm ) VALUES ( 'Волга' )");
        Exec(*Sys, "INSERT INTO tblSprCarFirms ( sCarFirm ) VALUES ( 'ВАЗ 2110' )");
    }
    // Restarts the journal with the hot lists on.
    void Restart() {
        // The old program is destroyed before the new one starts, and Auto is set in between so
        // that the new window takes it. Day and Car stay usable, being keys of stored rows, but
        // Main_ has to be renewed.
        Sys.reset();
        Auto = true;
        Sys = StartJournal();
        Main_ = Main(*Sys);
    }
    // Looks for a visible list, since a hidden one may still be among the top-level widgets. Null
    // means that none is open.
    static QWidget* OpenList() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "CVDBBookHotList" && w->isVisible()) return w;
        return nullptr;
    }
};

} // namespace

TEST_F(HotListTypingTest, ACarsMakeIsPickedFromTheHotListWhileTyping) {
    Restart();
    QStringList shown;
    TModalScript script;
    bool listShown = false;
    script.Then([&](QWidget* host) {
        TCVDBEdit* editor = EditorOf(host);
        // After the pause the makes beginning with the text come up under the cell, the editor
        // keeping the focus; Down expands the list, Down again moves, Enter picks. The list runs
        // its loop inside the editor's action: the keys come from within it.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* list = OpenList();
            if (!list) return;
            poll.stop();
            listShown = true;
            EXPECT_TRUE(editor->hasFocus());
            QTest::keyClick(editor, Qt::Key_Down);
            QTest::keyClick(editor, Qt::Key_Down);
            QTest::keyClick(editor, Qt::Key_Return);
        });
        poll.start();
        ASSERT_TRUE(TypeInto(host, "sCarFirm", "ваз"));
        // OK may be clicked only when the list has been up and has closed again; checking for
        // closed alone would also succeed before it ever opened.
        ASSERT_TRUE(QTest::qWaitFor([&] { return listShown && OpenList() == nullptr; }));
        shown << ValueOf(host, "sCarFirm")->text() << editor->text();
        QTest::mouseClick(Button(host, "oBtnOK"), Qt::LeftButton);
    });
    OkAndConfirm(script);
    Grid(*Main_, jtCars)->setFocus();
    QTest::keyClick(Grid(*Main_, jtCars), Qt::Key_Insert, Qt::ControlModifier);
    // Twice the usual five seconds of qWaitFor, as this script also includes the typing pause and
    // the list's own loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.Left() == 0 && !QApplication::activeModalWidget(); }, 10000));
    // Stops before the indexing below if the step ended early and noted nothing.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], "ВАЗ 2110") << "the second make beginning with the text, in dictionary order";
    EXPECT_EQ(shown[1], "ВАЗ 2110");
    EXPECT_EQ(Count(*Sys, "SELECT COUNT(*) FROM tblCars WHERE sCarFirm = 'ВАЗ 2110'"), 1);
}
