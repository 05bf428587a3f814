// The start and the shutdown of the program on an installation folder: the daily backup and its
// marker, the place of the settings store, a login given up, the validation of the database.
#include "ShellFixture.h"

#include "controls/base/CVException.h"
#include "controls/base/TRegEx.h"
#include "core/DateTime.h"
#include "dataaccess/TSaDs.h"
#include "framework/TCVDBBook.h"
#include "framework/TCVDBBooks.h"
#include "framework/TCVFrameworkSettings.h"
#include "shell/TElBaseWCl.h"
#include "shell/TElExceptWCl.h"
#include "shell/TElLoginWCl.h"

#include <QMainWindow>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <utime.h>

namespace fs = std::filesystem;

namespace {

// The number names the folder under Reserv that Inst.Slot builds, and is compared with 1 to 7 in
// the backup test.
int Today() { return DayOfWeek(Date()); }

// Makes a file look as last written `days` days ago.
void AgeFile(const std::string& path, int days) {
    // For 7 days this is 7 * 24 * 3600 = 604800 seconds before now.
    const time_t then = time(nullptr) - time_t(days) * 24 * 3600;
    // The same moment serves as access time and as modification time.
    struct utimbuf times {
        then, then
    };
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

} // namespace

// The starts build on one another: each reset() ends a connected run and leaves the marker without
// which the next start would make no copy. Changing their order changes what the later checks see.
TEST_F(ShellTest, TheBackupFollowsACleanEndAndIsMadeOncePerDayInItsWeekdaySlot) {
    // First start: no marker, no backup; the connected run ends with a marker.
    StartAsAdmin().reset();
    EXPECT_FALSE(fs::exists(Inst.D() + "/Reserv"));
    ASSERT_TRUE(fs::exists(Inst.Marker()));

    // The next start copies the database into today's slot and deletes the marker.
    const std::string database = ReadWholeFile(Inst.Database());
    auto sys = StartAsAdmin();
    EXPECT_FALSE(fs::exists(Inst.Marker()));
    ASSERT_TRUE(fs::exists(Inst.Slot(Today())));
    // The slot is compared with bytes read before the start, because the backup is taken before
    // the login opens the database.
    EXPECT_EQ(ReadWholeFile(Inst.Slot(Today())), database);
    sys.reset();
    ASSERT_TRUE(fs::exists(Inst.Marker()));

    // A second start on the same day copies nothing but still deletes the marker.
    WriteWholeFile(Inst.Slot(Today()), "copy of this morning");
    sys = StartAsAdmin();
    EXPECT_FALSE(fs::exists(Inst.Marker()));
    // The placeholder is no database, so a fresh copy would show at once by replacing it.
    EXPECT_EQ(ReadWholeFile(Inst.Slot(Today())), "copy of this morning");
    sys.reset();

    // A slot from an earlier week is overwritten.
    AgeFile(Inst.Slot(Today()), 7);
    const std::string now = ReadWholeFile(Inst.Database());
    sys = StartAsAdmin();
    EXPECT_EQ(ReadWholeFile(Inst.Slot(Today())), now);
    // If today is 3, for example, folders 1, 2 and 4 to 7 must hold no copy.
    for (int day = 1; day <= 7; ++day) {
        if (day != Today()) {
            EXPECT_FALSE(fs::exists(Inst.Slot(day))) << day;
        }
    }
}

TEST_F(ShellTest, AMissingDataFolderGivesTheBackupErrorAndTheStartGoesOn) {
    // This complete run is needed for its marker; without one the next start would not attempt a
    // backup, and no error would appear.
    StartAsAdmin().reset();
    ASSERT_TRUE(fs::exists(Inst.Marker()));
    fs::rename(Inst.D() + "/Data", Inst.D() + "/Data.away");

    // StartAsAdmin is not used here because its script has a single step, which would be spent on
    // the backup error instead of the password warning.
    Args({"UserName=DBA", "UserPwd=SQL"});
    auto sys = NewSys();
    QString error, caption;
    TModalScript script;
    // Two boxes come up in this order: the backup error, then the warning about the initial
    // password.
    script
        .Then([&](QWidget* box) {
            error = BoxText(box);
            caption = box->windowTitle();
            // The database is back before the login needs it.
            fs::rename(Inst.D() + "/Data.away", Inst.D() + "/Data");
            Press(box, "ОК");
        })
        .Then([](QWidget* box) { Press(box, "ОК"); });
    EXPECT_TRUE(sys->Startup());
    EXPECT_EQ(error, "Ошибка создания резервной копии базы данных");
    EXPECT_EQ(caption, "Ошибка");
    // The failed copy must not leave a file in the slot, not even an empty one.
    EXPECT_FALSE(fs::exists(Inst.Slot(Today())));
    ASSERT_NE(sys->MainWindow(), nullptr);
    EXPECT_TRUE(sys->MainWindow()->isVisible());
}

TEST_F(ShellTest, TheSettingsStoreLiesWhereTheCommandLineSays) {
    const std::string own = Env / "own";
    // The fixture points XDG_CONFIG_HOME at Env/config, so the system-wide place also lies in the
    // test's temporary folder.
    const std::string system = Env / "config/Garagio/Garagio.r";
    // The rows show that the store lies beside the program by default, that -RegInSys moves it to
    // the configuration folder, and that RegPath wins over -RegInSys in either order. They also
    // vary the letter case of the switch and the slash at the end of the path.
    const struct {
        std::vector<std::string> Args;
        std::string Store;
    } cases[] = {
        {{}, Inst.Store()},
        {{"-RegInSys"}, system},
        {{"-reginsys", "RegPath=" + own}, own + "/Garagio.r"},
        {{"RegPath=" + own + "/", "-RegInSys"}, own + "/Garagio.r"},
    };
    for (const auto& c : cases) {
        // Files of the previous row would falsify the checks below. Removing what does not exist
        // is no error, and the whole own folder goes, so the program has to create it again.
        fs::remove(Inst.Store());
        fs::remove_all(own);
        fs::remove(system);
        Args(c.Args);
        auto sys = NewSys();
        // The first instruction of the start that needs a store.
        sys->OpenSettingsStore();
        // A value is written and the system object ended, which puts the store on disk; Startup is
        // not needed for that.
        sys->Settings()->WriteString("Test\\Value", "x");
        sys.reset();
        EXPECT_TRUE(fs::exists(c.Store)) << c.Store;
        // The three possible places are gone through so that a store written twice, or in the
        // wrong place, is noticed.
        for (const std::string& other : {Inst.Store(), system, own + "/Garagio.r"}) {
            if (other != c.Store) {
                EXPECT_FALSE(fs::exists(other)) << other;
            }
        }
    }
}

TEST_F(ShellTest, GivingUpTheLoginLeavesNoMarkerButWritesTheStore) {
    StartAsAdmin().reset();
    ASSERT_TRUE(fs::exists(Inst.Marker()));
    // With the old store gone, a file found at the end must come from the run that was given up.
    fs::remove(Inst.Store());

    Args({});
    auto sys = NewSys();
    QString caption;
    TModalScript script;
    script.Then([&](QWidget* dialog) {
        caption = dialog->windowTitle();
        // Button2 gives up the login, which makes Startup return false before a main window
        // exists.
        QTest::mouseClick(dialog->findChild<QWidget*>("Button2"), Qt::LeftButton);
    });
    EXPECT_FALSE(sys->Startup());
    EXPECT_EQ(caption, "Вход в программу");
    EXPECT_EQ(sys->MainWindow(), nullptr);
    EXPECT_EQ(sys->Splash(), nullptr);
    // The start's backup took the old marker.
    EXPECT_FALSE(fs::exists(Inst.Marker()));
    sys.reset();
    // This run never connected, so its end must not leave a marker that would let the next start
    // take a backup.
    EXPECT_FALSE(fs::exists(Inst.Marker()));
    ASSERT_TRUE(fs::exists(Inst.Store()));
    TRegEx store;
    ASSERT_TRUE(store.LoadFromFile(Inst.Store()));
    // The default is false, so true can only come from a value that was really written.
    EXPECT_TRUE(store.ReadBool("Config\\CloseConfirm", false));
}

TEST_F(ShellTest, ClosingTheMainWindowEndsTheRunAndItsLayoutIsKept) {
    auto sys = StartAsAdmin();
    QWidget* main = sys->MainWindow();
    // Distinct numbers are chosen so that the four stored values can be told apart below.
    main->move(120, 90);
    main->resize(700, 500);
    TModalScript script;
    // The first close is refused and the second confirmed; both questions are answered while
    // close() is still waiting.
    script.Then([](QWidget* box) { Press(box, "Нет"); }).Then([](QWidget* box) { Press(box, "Да"); });
    // The timer fires only once RunMessageLoop is processing events. The second close is queued
    // after the first has returned, so it gets an event and a question of its own.
    QTimer::singleShot(0, main, [main] {
        main->close(); // asked, answered No: the window stays
        QTimer::singleShot(0, main, [main] { main->close(); });
    });
    // The loop returns once the main window has really closed; the refused close must not end it.
    sys->RunMessageLoop();
    EXPECT_EQ(script.Left(), 0);
    EXPECT_FALSE(main->isVisible());
    sys.reset();
    TRegEx store;
    ASSERT_TRUE(store.LoadFromFile(Inst.Store()));
    int32_t rect[4] = {};
    // The stored value is four 32-bit numbers, 16 bytes: left, top, width and height, here 120,
    // 90, 700 and 500.
    ASSERT_EQ(store.ReadBytes("Forms\\ElMainWCl\\Rect", rect, 16), 16);
    EXPECT_EQ(rect[0], 120);
    EXPECT_EQ(rect[1], 90);
    EXPECT_EQ(rect[2], 700);
    EXPECT_EQ(rect[3], 500);
    EXPECT_TRUE(fs::exists(Inst.Marker()));
}

TEST_F(ShellTest, OnlyTheAdministratorSeesTheAdministratorsCommands) {
    auto sys = StartAsAdmin();
    EXPECT_TRUE(sys->IsAdmin());
    for (const char* name : {"oActConfigUser", "oActConfigValid", "oActConfigISQL"}) {
        // The commands are found by object name, and a missing one ends the test before its
        // pointer is used.
        auto* action = sys->MainWindow()->findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_TRUE(action->isVisible()) << name;
    }
}

TEST_F(ShellTest, ValidationReportsASoundDatabaseAndTheFindingsOnADamagedOne) {
    // Runs one validation and returns the text of its report. ValidateDatabase blocks through both
    // boxes, so the variables the steps fill are complete when it returns.
    auto validate = [](TElSys& sys) {
        QString question, report, caption;
        TModalScript script;
        script
            .Then([&](QWidget* box) {
                question = BoxText(box);
                Press(box, "Да");
            })
            .Then([&](QWidget* box) {
                report = BoxText(box);
                caption = box->windowTitle();
                Press(box, "ОК");
            });
        sys.ValidateDatabase();
        EXPECT_EQ(question, "Запустить проверку?");
        EXPECT_EQ(caption, "Информация");
        return report;
    };
    {
        // The block ends the data set before the system object whose connection it uses, and
        // closes the database before its file is edited below.
        auto sys = StartAsAdmin();
        EXPECT_EQ(validate(*sys), "Результаты проверки:\nОшибок не обнаружено");
        TSaDs ds;
        ds.SetSaDb(sys->Db());
        // The index on s makes the engine store the marker text a second time, apart from the
        // table row; the damage relies on these two copies.
        for (const char* sql : {"CREATE TABLE t (id INTEGER PRIMARY KEY, s VARCHAR(40))", "CREATE INDEX ix_t ON t (s)",
                                "INSERT INTO t (s) VALUES ('MARKER-AAAAAAAA')"}) {
            ds.SetQuerySql(sql);
            ds.ExecSql();
        }
    }
    // Change the row's bytes in the table (the first copy of the marker), not in the index.
    std::string bytes = ReadWholeFile(Inst.Database());
    const size_t at = bytes.find("MARKER-AAAAAAAA");
    ASSERT_NE(at, std::string::npos);
    // Both texts are 15 bytes long, so nothing else in the file moves. The row now says B while
    // the index entry still says A, a mismatch the validation has to find.
    bytes.replace(at, 15, "MARKER-BBBBBBBB");
    WriteWholeFile(Inst.Database(), bytes);

    auto sys = StartAsAdmin();
    const QString report = validate(*sys);
    EXPECT_TRUE(report.startsWith("Результаты проверки:\n")) << report.toStdString();
    EXPECT_NE(report, "Результаты проверки:\nОшибок не обнаружено");
    // The exact wording of the finding is left open; it only has to name the index.
    EXPECT_TRUE(report.contains("ix_t")) << report.toStdString();
}

TEST_F(ShellTest, AnErrorDuringTheStartIsShownAndEndsIt) {
    Args({"UserName=DBA", "UserPwd=SQL"});
    auto sys = NewSys();
    // The factory is replaced before Startup and throws in place of making the main window, which
    // happens after the login; hence the password warning is the first step and the exception
    // window the second.
    sys->MainWindowFactory = []() -> std::unique_ptr<QWidget> { throw std::runtime_error("нет главного окна"); };
    QString text, details;
    TModalScript script;
    script.Then([](QWidget* box) { Press(box, "ОК"); }).Then([&](QWidget* window) {
        auto* except = dynamic_cast<TElExceptWCl*>(window);
        ASSERT_NE(except, nullptr);
        // The texts are copied while the window is open, for the checks after Startup.
        text = except->Text();
        details = except->Details();
        except->close();
    });
    EXPECT_FALSE(sys->Startup());
    EXPECT_EQ(text, "Исключение");
    EXPECT_EQ(details, "нет главного окна");
    // The run was connected: its end is clean.
    sys.reset();
    EXPECT_TRUE(fs::exists(Inst.Marker()));
}

TEST_F(ShellTest, TheFrameworksDialogsAreWindowsOfTheProgramWhileItRuns) {
    auto sys = StartAsAdmin();
    // While the system object lives, the framework's form factories give windows derived from
    // TElBaseWCl, which enter its window list and get a layout key made from their name.
    std::unique_ptr<QDialog> host = CreateHostForm("CVDBOrderHost");
    auto* window = dynamic_cast<TElBaseWCl*>(host.get());
    ASSERT_NE(window, nullptr);
    EXPECT_NE(std::find(sys->Windows().begin(), sys->Windows().end(), window), sys->Windows().end());
    EXPECT_EQ(window->LayoutKey(), "Forms\\CVDBOrderHost");
    // The temporary form lives until the end of the whole expression, long enough for the cast and
    // the comparison.
    EXPECT_NE(dynamic_cast<TElBaseWCl*>(CreateEditForm("CVDSEdit").get()), nullptr);
    EXPECT_EQ(FrameworkSettings().SearchEditColor, QColor(255, 255, 0));

    // An error caught in a framework window reaches the exception window.
    QString text;
    TModalScript script;
    script.Then([&](QWidget* w) {
        text = dynamic_cast<TElExceptWCl*>(w)->Text();
        w->close();
    });
    // The call returns only after the step has closed the window, so text is filled by then.
    ReportException(std::make_exception_ptr(CVException("Дата уже присутствует в базе")));
    EXPECT_EQ(text, "Дата уже присутствует в базе");

    // The form is destroyed before the system object in whose window list it stands.
    host.reset();
    sys.reset();
    // With the system object gone the factory no longer gives a program window, and the handler it
    // had installed is cleared, so no later error can reach a destroyed object.
    EXPECT_EQ(dynamic_cast<TElBaseWCl*>(CreateHostForm("CVDBOrderHost").get()), nullptr);
    EXPECT_FALSE(FrameworkSettings().OnException);
}

TEST_F(ShellTest, TheBooksAreDeclaredAfterTheLoginShownFromTheMenuAndFreedBeforeTheStoreIsWritten) {
    Args({"UserName=DBA", "UserPwd=SQL"});
    auto sys = NewSys();
    bool connected = false;
    // Set before Startup, which calls it once the database is connected and the settings are open.
    // The connection state is noted here, because a check after Startup could not prove that
    // order.
    sys->DeclareBooks = [&](TElSys& s) {
        connected = s.Db() && s.Db()->Active();
        EXPECT_EQ(s.Books()->Db, s.Db());
        EXPECT_EQ(s.Books()->Store, s.Settings());
        // The collection hands out a pointer to its own entry, the same one Item(0) returns below,
        // so nothing is deleted here.
        TCVDBBook* firms = s.Books()->Add();
        firms->Caption = "Справочник марок авто";
        firms->TblNames = "tblSprCarFirms";
        firms->TblKeys = "IdRec";
        s.CarFirmsBook = firms;
    };
    {
        TModalScript script;
        script.Then([](QWidget* box) { Press(box, "ОК"); });
        ASSERT_TRUE(sys->Startup());
    }
    EXPECT_TRUE(connected);
    ASSERT_NE(sys->Books(), nullptr);
    EXPECT_EQ(sys->Books()->Count(), 1);
    EXPECT_EQ(sys->CarFirmsBook, sys->Books()->Item(0));

    QString shown;
    TModalScript script;
    script.Then([&](QWidget* window) {
        shown = window->objectName() + " " + window->windowTitle() +
                (dynamic_cast<TElBaseWCl*>(window) ? " program window" : "");
        // The position is changed before closing so that rect[0] can be recognised as 60 in the
        // store.
        window->move(60, 50);
        window->close();
    });
    auto* books = sys->MainWindow()->findChild<QAction*>("oActTableBooks");
    ASSERT_NE(books, nullptr);
    EXPECT_EQ(books->text(), "Справочники");
    // The books window is modal, so trigger() returns after the step has closed it.
    books->trigger();
    EXPECT_EQ(shown, "ElBooksWCl Справочники program window");

    sys.reset();
    TRegEx store;
    ASSERT_TRUE(store.LoadFromFile(Inst.Store()));
    // The default of 0 fails the test if the width was not saved.
    EXPECT_GT(store.ReadInteger("TCVDBBooksWCl\\oTV.Width", 0), 0) << "the books window wrote its layout";
    int32_t rect[4] = {};
    ASSERT_EQ(store.ReadBytes("Forms\\ElBooksWCl\\Rect", rect, 16), 16);
    EXPECT_EQ(rect[0], 60);
}
