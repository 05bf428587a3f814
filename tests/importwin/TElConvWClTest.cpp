// The import window with real key and mouse events, against real journal databases and DBF files
// written with shapelib: what it shows during a run, what it leaves in the database, its errors,
// the cancel, the check run, the clearing and the folder it remembers.
#include "ImportFixture.h"
#include "ShellTestApp.h"

#include "controls/TCVEdit.h"
#include "controls/TCVLabel.h"
#include "controls/TCVWork.h"
#include "controls/base/TRegEx.h"
#include "import/TElImporter.h"
#include "importwin/TElConvWCl.h"
#include "shell/TElExceptCatcher.h"
#include "shell/TElExceptWCl.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>

#include <functional>
#include <memory>
#include <set>
#include <sstream>

namespace {

// Runs the import window on a database and DBF files written for each test, then compares what it
// showed with what the tables hold. A test queues its modal steps first and then clicks or types,
// because the click comes back only after the boxes and the run are over. The steps write what
// they saw into locals of the test, which are checked after the click. The window, its store and
// the count of journal changes live in the fixture, and loops over cases free the window at the
// end of each round.
const char* const FolderKey = "Forms\\ElConvWCl\\DBFPath";

// The work window, or null before the first request.
QWidget* WorkWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "CVWorkWndName") return w;
    return nullptr;
}

bool WorkWindowShown() {
    // The pointer is tested first because the window may not exist yet; one that exists but is
    // hidden counts as not shown too.
    QWidget* w = WorkWindow();
    return w && w->isVisible();
}

// A click on the widget as it arrives from the window system: queued, taken when events are processed.
void PostClick(QWidget* w) {
    const QPointF at(w->width() / 2, w->height() / 2);
    // The event queue owns posted events and deletes them, so nothing is freed here. Sending them
    // directly would run the click inside the caller's own signal handler instead of when the run
    // next processes events.
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
    // A button needs both press and release to count a click. The release names the left button as
    // its cause, but no button as still held.
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                                                   Qt::NoButton, Qt::NoModifier));
}

// What the exception window showed.
struct TShownError {
    QString Text, Details;
};

TModalScript::TStep LookAtError(TShownError& seen) {
    // The result is kept by reference, so the variable must live until the script has run. The
    // cast makes the step fail on any other window, for instance a plain message box.
    return [&seen](QWidget* window) {
        auto* except = dynamic_cast<TElExceptWCl*>(window);
        ASSERT_NE(except, nullptr) << window->windowTitle().toStdString();
        // Both texts are copied out before the button is pressed, since the window may be gone
        // afterwards.
        seen = {except->Text(), except->Details()};
        QTest::mouseClick(except->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    };
}

// Answers a message box with the button of that caption, noting its text.
TModalScript::TStep Answer(QStringList& texts, const QString& button) {
    // Several steps can share one list, which then holds the texts in the order the boxes came;
    // the caption is copied, as the step runs later.
    return [&texts, button](QWidget* box) {
        texts << BoxText(box);
        Press(box, button);
    };
}

class ConvWindowTest : public ImportFixture {
protected:
    TElConvWCl& Open() {
        // The window works on the fixture's database, catcher and store by reference or pointer,
        // so tests can read the store after the window is freed.
        Window = std::make_unique<TElConvWCl>(Db, Catcher, &Store);
        Window->OnJournalChanged = [this] { ++JournalChanges; };
        Window->show();
        Window->activateWindow();
        // Key events go to the widget with the focus, so the window has to be active before a test
        // starts typing.
        EXPECT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        return *Window;
    }

    template <class T = QWidget> T* Child(const char* name) {
        T* w = Window->findChild<T*>(name);
        // The failing line is the same for each lookup, so the message adds the object name to
        // tell them apart.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString FileLabel() { return Child<TCVLabel>("oCVLCurrFile")->Caption(); }
    int Progress() { return Child<QProgressBar>("oProgress")->value(); }
    void Click(const char* button) { QTest::mouseClick(Child<QPushButton>(button), Qt::LeftButton); }
    // Keys for the widget that has the focus.
    void Key(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

    // Replaces the folder by typing it.
    void TypeFolder(const std::string& folder) {
        auto* edit = Child<TCVEdit>("CVEdit1");
        edit->setFocus();
        // Select all and Delete empty the field first, so the result doesn't depend on what it
        // held. The focus stays in the field, and the tests that walk with Tab count from there.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        TypeText(edit, QString::fromStdString(folder));
    }

    // The window after any run: enabled, no file, empty progress, no work window.
    void ExpectIdle() {
        EXPECT_TRUE(Window->isEnabled());
        EXPECT_EQ(FileLabel(), "");
        EXPECT_EQ(Progress(), 0);
        EXPECT_FALSE(WorkWindowShown());
    }

    void NewFolder() {
        // Removing the whole folder also drops files that an earlier case spoilt or left, so a
        // case sees only what it writes itself.
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directory(Folder);
    }

    TRegEx Store{0};
    TElExceptCatcher Catcher;
    // Declared after the store and the catcher, and so destroyed before them: the window writes
    // its folder into the store when it is freed.
    std::unique_ptr<TElConvWCl> Window;
    int JournalChanges = 0;
};

} // namespace

TEST_F(ConvWindowTest, TheWindowAsDrawnWithItsKeyboardOrderAndTheFolderKeptInTheStore) {
    Store.WriteString(FolderKey, "/home/master/AUTO/WORKS");
    Open();
    EXPECT_EQ(Window->windowTitle(), "Перекачка данных");
    EXPECT_EQ(Child<TCVLabel>("oCVLPath")->Caption(), "Путь к файлам DBF (программы версии 3.0):");
    EXPECT_EQ(Child<TCVEdit>("CVEdit1")->text(), "/home/master/AUTO/WORKS");
    EXPECT_EQ(QApplication::focusWidget(), Child<TCVEdit>("CVEdit1"));
    const struct {
        const char* Name;
        const char* Caption;
    } boxes[] = {{"CheckBox1", "Заполнять/очищать справочники"},
                 {"CheckBox2", "Выбрасывать пустые записи"},
                 {"CheckBox3", "Использовать конвертер"}},
      buttons[] = {{"oBtnStart", "Начать перекачку"},
                   {"oBtnCheck", "Проверить"},
                   {"oBtnClear", "Очистить базу данных"},
                   {"oBtnClose", "&Закрыть"}};
    // All three boxes start checked. Other tests rely on this when they switch a box off with a
    // single Space or click.
    for (const auto& b : boxes) {
        EXPECT_EQ(Child<QCheckBox>(b.Name)->text(), QString::fromUtf8(b.Caption));
        EXPECT_TRUE(Child<QCheckBox>(b.Name)->isChecked()) << b.Name;
    }
    for (const auto& b : buttons) EXPECT_EQ(Child<QPushButton>(b.Name)->text(), QString::fromUtf8(b.Caption));
    ExpectIdle();

    // Tab walks from the folder through the boxes to the buttons.
    TypeFolder(Folder);
    QStringList order;
    // Seven steps cover the three boxes and the four buttons, starting from the folder field where
    // the typing left the focus.
    for (int i = 0; i < 7; ++i) {
        Key(Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(order,
              QStringList({"CheckBox1", "CheckBox2", "CheckBox3", "oBtnStart", "oBtnCheck", "oBtnClear", "oBtnClose"}));

    // The folder goes back into the store when the window is freed; nothing else of it does.
    Window.reset();
    EXPECT_EQ(Store.ReadString(FolderKey, ""), Folder);
    // The store is written out and searched as text, because a lookup would need the exact key
    // under which a position or size might be kept.
    std::ostringstream kept;
    Store.SaveToStream(0, kept, false);
    EXPECT_EQ(kept.str().find("Rect"), std::string::npos) << kept.str();
    EXPECT_EQ(kept.str().find("MaxSize"), std::string::npos) << kept.str();

    // A store without the key gives the user's home folder.
    TRegEx fresh(0);
    // Declared after its store, so it is freed first and can still write its folder there.
    TElConvWCl window(Db, Catcher, &fresh);
    EXPECT_EQ(window.findChild<TCVEdit*>("CVEdit1")->text(), QDir::homePath());
}

TEST_F(ConvWindowTest, AnImportRunByKeyboardShowsEachFileAndKeepsWhatTheBoxesSay) {
    // Both cases read one day, two cars, two works and two parts. With the boxes on, the second
    // car and second work hold only links and are left out: 1,1,1,2. Part 11 stays although the
    // empty work points to it, and the books gain one make, one work and two parts. With the boxes
    // off the rows come in as they are, 1,2,2,2, and the books stay empty.
    const struct {
        bool BoxesOff;
        const char* Counts; // days, cars, works, parts | makes, works book, parts book
        const char* Car;
    } cases[] = {
        // The car and the work without data left out, the books filled, Latin "H" and "p" repaired.
        {false, "1,1,1,2|1,1,2", "Н123р|Нива"},
        {true, "1,2,2,2|0,0,0", "H123p|Hива"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Counts);
        // The rows of the round before must go, or the counts would add up. The query below looks
        // for idRec 1 in both rounds, so numbering has to begin again after the clearing.
        TElImporter(Db, Host).Clear();
        NewFolder();
        WriteDates({{"20020301"}});
        WriteCars({{"20020301", "H123p", "Hива", "", "", "1"}, {"20020301", "", "", "", "", "2"}});
        WriteWorks({{"1", "Замена масла", "500", "", "10"}, {"2", "", "", "", "11"}});
        WriteParts({{"10", "Фильтр", "250", ""}, {"11", "Прокладка", "40", ""}});
        JournalChanges = 0;
        Open();
        TypeFolder(Folder);
        // The boxes by their keys, then the start button.
        for (int i = 0; i < 3; ++i) {
            Key(Qt::Key_Tab);
            // The box is checked at this point, so one Space switches it off.
            if (c.BoxesOff) Key(Qt::Key_Space);
        }
        Key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget()->objectName(), "oBtnStart");

        // What the window shows whenever the progress moves.
        std::set<QString> files;
        // The flags start at the good value and gather over the whole run: one moment with the
        // window enabled, or with the work window hidden, is enough to turn them.
        bool enabledMeanwhile = false, workShown = true;
        QObject::connect(Child<QProgressBar>("oProgress"), &QProgressBar::valueChanged, Window.get(), [&](int value) {
            // Zero is the bar being reset, which also happens outside the reading of a file, when
            // the label may be empty.
            if (value == 0) return;
            files.insert(FileLabel());
            enabledMeanwhile |= Window->isEnabled();
            workShown &= WorkWindowShown();
        });
        QStringList texts;
        TModalScript script;
        script.Then(Answer(texts, "Да")).Then(Answer(texts, "ОК"));
        // Space presses the focused start button. Both answers are queued already, because this
        // call returns only after the last box is closed.
        Key(Qt::Key_Space);
        EXPECT_EQ(script.Left(), 0);
        EXPECT_EQ(texts, QStringList({"Начать перекачку?", "Перекачка завершена."}));
        // Equality also proves that the bar moved at least once for each of the four files, and
        // under no other label.
        EXPECT_EQ(files, (std::set<QString>{
                             QString::fromStdString(File("dates.dbf")), QString::fromStdString(File("cars.dbf")),
                             QString::fromStdString(File("works.dbf")), QString::fromStdString(File("details.dbf"))}));
        EXPECT_FALSE(enabledMeanwhile);
        EXPECT_TRUE(workShown);
        ExpectIdle();
        EXPECT_EQ(JournalChanges, 1);
        EXPECT_EQ(Counts(), c.Counts);
        EXPECT_EQ(Rows("select sCarNum, sCarFirm from tblCars where idRec = 1"), c.Car);
        Window.reset();
    }
}

TEST_F(ConvWindowTest, NothingChangesWithoutAFolderOrWhenTheAnswerIsNo) {
    WriteSmallJournal();
    // Filled by the importer directly, without the window, so there is something to lose and
    // JournalChanges stays at zero.
    TElImporter(Db, Host).Import(Folder);
    Open();
    QStringList texts;
    TModalScript script;
    // "Нет" to both questions.
    TypeFolder(Folder);
    // The answers are used in order: the first for the clear button, the second for the start
    // button.
    script.Then(Answer(texts, "Нет")).Then(Answer(texts, "Нет"));
    Click("oBtnClear");
    Click("oBtnStart");
    EXPECT_EQ(texts, QStringList({"Очистить БД от данных?", "Начать перекачку?"}));
    EXPECT_EQ(Counts(), "2,2,3,2|2,3,2");
    // An empty folder is asked for before anything else.
    TypeFolder("   ");
    script.Then(Answer(texts, "ОК")).Then(Answer(texts, "ОК"));
    Click("oBtnStart");
    Click("oBtnCheck");
    // The list still holds the two questions from above, so the comparison starts at its third
    // entry.
    EXPECT_EQ(texts.mid(2), QStringList({"Укажите папку с файлами DBF.", "Укажите папку с файлами DBF."}));
    EXPECT_EQ(script.Left(), 0);
    EXPECT_EQ(JournalChanges, 0);
    EXPECT_FALSE(WorkWindowShown());
}

TEST_F(ConvWindowTest, AFailureGoesToTheExceptionWindowNamingTheFileAndNothingStays) {
    const struct {
        const char* Case;
        std::function<void()> Spoil;
        std::string Text, Details; // the message, and a part of the details
    } cases[] = {
        {"a car of a deleted day",
         [this] {
             // The flag marks 13 March as deleted. A car of the small journal belongs to that day,
             // so its link breaks at record 2 of cars.dbf, after the dates have already been read.
             WriteDates({{"19990312"}, {"19990313", true}});
         },
         "Broken index", "cars.dbf, запись 2"},
        {"works.dbf no table", [this] { WriteWholeFile(File("works.dbf"), "не таблица"); },
         "Файл «" + File("works.dbf") + "» не является таблицей DBF.", "Исключение"},
        {"details.dbf missing", [this] { std::filesystem::remove(File("details.dbf")); },
         "Не найден файл «" + File("details.dbf") + "».", "Исключение"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Each case needs a good journal again before its one fault is put in. The database needs
        // no clearing between rounds, since each failed run has to leave it empty.
        NewFolder();
        WriteSmallJournal();
        c.Spoil();
        Open();
        TypeFolder(Folder);
        QStringList texts;
        TShownError shown;
        TModalScript script;
        // After the "Да" the next window must be the exception window; a message that the import
        // finished would fail the cast in the step.
        script.Then(Answer(texts, "Да")).Then(LookAtError(shown));
        Click("oBtnStart");
        EXPECT_EQ(script.Left(), 0);
        EXPECT_EQ(shown.Text, QString::fromStdString(c.Text));
        EXPECT_TRUE(shown.Details.contains(QString::fromStdString(c.Details))) << shown.Details.toStdString();
        ExpectIdle();
        EXPECT_EQ(JournalChanges, 0);
        EXPECT_EQ(Counts(), "0,0,0,0|0,0,0");
        Window.reset();
    }
}

TEST_F(ConvWindowTest, CancelInTheWorkWindowMidFileRollsEverythingBack) {
    WriteDates({{"20030101"}, {"20030102"}});
    std::vector<Car> cars;
    // With 200 cars the bar moves in small steps, so a cancel asked for at 30 can take effect well
    // before the end of the file.
    for (int i = 1; i <= 200; ++i)
        cars.push_back({"20030101", "А" + std::to_string(i), "ВАЗ", "1000", "", std::to_string(i)});
    WriteCars(cars);
    WriteWorks({{"1", "Мойка", "100", "", "1"}});
    WriteParts({});
    Open();
    TypeFolder(Folder);
    // A click on Cancel once a third of the cars is read.
    int cancelledAt = -1, carsProgress = 0;
    QObject::connect(Child<QProgressBar>("oProgress"), &QProgressBar::valueChanged, Window.get(), [&](int value) {
        if (!FileLabel().endsWith("cars.dbf")) return;
        // Updated before the early return below, so it goes on following the bar after the click;
        // staying under 100 proves that the run stopped inside the file.
        carsProgress = std::max(carsProgress, value);
        // The first half of the test lets only one click through, however often the bar moves
        // afterwards.
        if (cancelledAt >= 0 || value < 30) return;
        cancelledAt = value;
        PostClick(WorkWindow()->findChild<QPushButton*>("CVWorkCancel"));
    });
    QStringList texts;
    TShownError shown;
    TModalScript script;
    script.Then(Answer(texts, "Да")).Then(LookAtError(shown));
    Click("oBtnStart");
    EXPECT_EQ(script.Left(), 0);
    EXPECT_GE(cancelledAt, 30);
    EXPECT_LT(carsProgress, 100);
    EXPECT_EQ(shown.Text, "Операция прервана!");
    ExpectIdle();
    EXPECT_EQ(JournalChanges, 0);
    EXPECT_EQ(Counts(), "0,0,0,0|0,0,0");
}

TEST_F(ConvWindowTest, TheCheckShowsWhatTheImportWouldDoAndKeepsNothing) {
    const std::string head = "Проверка: в базу ничего не внесено.\n";
    // Read is the sum of added and skipped in each line, for details.dbf 5 = 2 + 3. The added
    // figures 2, 2, 3, 2 and the new book entries 2, 3, 2 are the very counts expected after the
    // real import below.
    const std::string counts =
        "dates.dbf: прочитано 3, внесено 2, пропущено 1 (удалённых 1)\n"
        "cars.dbf: прочитано 4, внесено 2, пропущено 2 (удалённых 1, пустых 1), новых в справочнике 2\n"
        "works.dbf: прочитано 4, внесено 3, пропущено 1 (пустых 1), новых в справочнике 3\n"
        "details.dbf: прочитано 5, внесено 2, пропущено 3 (удалённых 1, пустых 1, без работы 1), "
        "новых в справочнике 2\n";
    WriteSmallJournal();
    Open();
    TypeFolder(Folder);
    QStringList texts;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    TModalScript script;
    // Used for both checks: the icon holds that of the latest box, while the texts pile up.
    auto look = [&](QWidget* box) {
        icon = qobject_cast<QMessageBox*>(box)->icon();
        texts << BoxText(box);
        Press(box, "ОК");
    };
    script.Then(look);
    Click("oBtnCheck");
    // Stops the test here if no box came, because the next line reads the first entry.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0], QString::fromStdString(head + counts));
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(Counts(), "0,0,0,0|0,0,0");
    ExpectIdle();
    EXPECT_EQ(JournalChanges, 0);

    // The import then makes what the check said.
    script.Then(Answer(texts, "Да")).Then(Answer(texts, "ОК"));
    Click("oBtnStart");
    EXPECT_EQ(Counts(), "2,2,3,2|2,3,2");

    // A link to a missing record is shown as a warning with the first one named.
    TElImporter(Db, Host).Clear();
    // Only dates.dbf is rewritten, now with the second day deleted; the cars that point to it stay
    // as they were.
    WriteDates({{"19990312"}, {"19990313", true}});
    script.Then(look);
    Click("oBtnCheck");
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_TRUE(texts.back().contains("\nBroken index: cars.dbf, запись 2")) << texts.back().toStdString();
    EXPECT_EQ(script.Left(), 0);
    EXPECT_EQ(Counts(), "0,0,0,0|0,0,0");
}

TEST_F(ConvWindowTest, ClearingEmptiesTheJournalAndTheBooksOnlyWithTheFirstBox) {
    WriteSmallJournal();
    const struct {
        bool Books;
        const char* Counts;
    } cases[] = {{true, "0,0,0,0|0,0,0"}, {false, "0,0,0,0|2,3,2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Books);
        TElImporter importer(Db, Host);
        // Clearing before the fill gives each round the same starting counts, whatever the round
        // before left.
        importer.Options.ClearFirst = true;
        importer.Import(Folder);
        ASSERT_EQ(Counts(), "2,2,3,2|2,3,2");
        JournalChanges = 0;
        Open();
        // The click goes near the left edge, onto the box itself. The default is the centre of the
        // widget, which can lie beyond the caption and then toggles nothing.
        if (!c.Books) QTest::mouseClick(Child<QCheckBox>("CheckBox1"), Qt::LeftButton, {}, QPoint(8, 8));
        QStringList texts;
        TModalScript script;
        script.Then(Answer(texts, "Да")).Then(Answer(texts, "ОК"));
        Click("oBtnClear");
        EXPECT_EQ(texts, QStringList({"Очистить БД от данных?", "База данных пуста."}));
        // Without the first box the journal tables go to zero but the books keep 2, 3 and 2
        // entries.
        EXPECT_EQ(Counts(), c.Counts);
        EXPECT_EQ(JournalChanges, 1);
        ExpectIdle();
        Window.reset();
    }
}
