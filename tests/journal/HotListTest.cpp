// The hot list under an edit box and under a grid's cell editor, over a journal filled by the
// workshop generator: typing with the pause, the rows offered against the engine's own query,
// picking by keyboard and mouse, the whole-book request, the modes and the closing paths.
#include "GridFixture.h"

#include "framework/TCVDBBook.h"
#include "framework/TCVDBBookHotList.h"
#include "framework/TCVDBBooks.h"
#include "framework/TCVDBGrid.h"
#include "framework/TCVHotListWnd.h"
#include "framework/TCVSimpleDBN.h"

#include "TJournalGen.h"
#include "controls/TCVEdit.h"
#include "controls/TCVEditExtension.h"
#include "journal/DeclareBooks.h"
#include "shell/TElConfig.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <optional>

namespace {

constexpr THotListModes Typing = hlFilter | hlBookBtn | hlPrefix; // a name column, opened by its button
constexpr THotListModes AutoTyping = Typing | hlAuto;             // the same, opened while typing

class HotListTest : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        TJournalGenOptions options;
        options.Cars = 150;
        TJournalGen(Db).Generate(options);
        Books.Db = &Db;
        TElConfig config(nullptr);
        Declared = DeclareBooks(Books, config);
        Form.setObjectName("form");
        Edit = new TCVEdit(&Form);
        Edit->setObjectName("oEdit");
        Edit->setGeometry(10, 10, 200, 24);
        Outside = new QPushButton("Другое", &Form);
        Outside->setObjectName("oOutside");
        Outside->setGeometry(400, 10, 100, 24);
        Form.resize(640, 480);
        Form.show();
        QApplication::setActiveWindow(&Form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
        Edit->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Edit->hasFocus(); }));
    }

    // Runs the list under `edit`; `script` acts once its window is up. A list the script leaves
    // open is closed with Escape, so that a failing script cannot hang the test.
    THotListResult RunList(QLineEdit* edit, TCVDBBook* book, THotListModes mode, const std::string& field,
                           const std::function<void()>& script = {}, int tag1 = 0,
                           const TBookSelectEvent& event = nullptr) {
        ScriptRan = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!List().Active() || !List().Window()->isVisible()) return;
            poll.stop();
            ScriptRan = true;
            if (script) script();
            if (List().Active()) QTest::keyClick(edit, Qt::Key_Escape);
        });
        poll.start();
        return book->HotList(edit, field, mode, tag1, 0, event);
    }

    // Types the text into the edit box as key events, one character after another.
    static void Type(QWidget* edit, const QString& text) {
        for (QChar ch : text) {
            const auto key = Qt::Key(ch.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, edit, key, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, edit, key, QString(ch), Qt::NoModifier);
        }
    }

    // The texts the list's grid shows in a field's column.
    std::vector<std::string> ListShown(const std::string& field) {
        std::vector<std::string> out;
        const TCVDBGrid* grid = List().Grid();
        const int column = grid->ColumnOfField(field);
        for (int r = 0; r < grid->GridModel().DataRows(); ++r)
            out.push_back(grid->GridModel().Text(r, column).toStdString());
        return out;
    }
    int ActiveRow() { return List().Grid()->DataLink().ActiveRecord(); }
    std::string Current(const std::string& field) { return List().DataSet().FieldByName(field).AsString(); }

    // The first rows of the reference answer, as many as the list shows.
    static std::vector<std::string> Head(std::vector<std::string> rows) {
        if (rows.size() > TCVHotListWnd::GridRows) rows.resize(TCVHotListWnd::GridRows);
        return rows;
    }
    // The makes whose name begins with `prefix`, in the book's order.
    std::vector<std::string> MakesFrom(const std::string& prefix) {
        return Query("SELECT sCarFirm FROM tblSprCarFirms WHERE sCarFirm LIKE '" + prefix +
                     "%' ORDER BY ISNULL(sCarFirm, '  '), IdRec");
    }

public:
    QWidget Form;
    TCVDBBooks Books;
    TElJournalBooks Declared;
    TCVDBBookHotList& List() { return *Books.HotList(); }
    TCVEdit* Edit = nullptr;
    QPushButton* Outside = nullptr;
    bool ScriptRan = false;
};

// Each letter, after the pause, narrows the list to the names that begin with the text, in the
// book's order, whatever the case typed and the alphabet.
TEST_F(HotListTest, FollowsTypingInBothAlphabetsWhateverTheCase) {
    struct Case {
        QString Typed;
        std::string Prefix; // how the names found begin
    };
    const std::vector<Case> cases = {{"ваз 21", "ВАЗ 21"}, {"dAEw", "Daew"}, {"Во", "Во"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        Edit->clear();
        const THotListResult result = RunList(Edit, Declared.CarFirmsBook, Typing, "sCarFirm", [&] {
            EXPECT_EQ(ListShown("sCarFirm"), Head(MakesFrom("")));
            QString typed;
            for (QChar ch : c.Typed) {
                Type(Edit, ch);
                typed += ch;
                const auto expected = Head(MakesFrom(typed.toStdString()));
                EXPECT_TRUE(QTest::qWaitFor([&] { return ListShown("sCarFirm") == expected; }))
                    << typed.toStdString() << ": " << ListShown("sCarFirm").size() << " rows shown";
            }
            ASSERT_FALSE(ListShown("sCarFirm").empty());
            for (const std::string& name : ListShown("sCarFirm"))
                EXPECT_EQ(name.substr(0, c.Prefix.size()), c.Prefix); // the case typed does not matter
            QTest::keyClick(Edit, Qt::Key_Return);
        });
        EXPECT_TRUE(ScriptRan);
        EXPECT_EQ(result, hrChosen);
        EXPECT_EQ(Current("sCarFirm"), MakesFrom(c.Typed.toStdString()).at(0));
        EXPECT_EQ(Edit->text(), c.Typed);
        EXPECT_TRUE(Edit->hasFocus());
        EXPECT_FALSE(List().Window()->isVisible());
    }
}

// Each of the journal's hot lists, called as the journal window calls them, hands the chosen row
// to the caller's event with the caller's tag: the first row of the book's order that matches.
TEST_F(HotListTest, PickFillsTheCallersValuesWithItsTag) {
    struct Case {
        const char* What;
        TCVDBBook* Book;
        const char* Field;
        THotListModes Mode;
        QString Text;
        int Tag;
        std::string Reference; // the names the book offers, in its order
    };
    const std::vector<Case> cases = {
        {"works", Declared.WorksBook, "sWorkName", Typing, "зам", 0,
         "SELECT sWorkName FROM tblSprWorks WHERE sWorkName LIKE 'зам%' ORDER BY ISNULL(sWorkName, '  '), IdRec"},
        {"parts", Declared.DetailsBook, "sDetailName", Typing, "Ф", 1,
         "SELECT sDetailName FROM tblSprDetails WHERE sDetailName LIKE 'ф%' ORDER BY ISNULL(sDetailName, '  '), IdRec"},
        {"makes", Declared.CarFirmsBook, "sCarFirm", Typing, "toy", 2,
         "SELECT sCarFirm FROM tblSprCarFirms WHERE sCarFirm LIKE 'toy%' ORDER BY ISNULL(sCarFirm, '  '), IdRec"},
        {"cars by number", Declared.CarNumHotList, "sCarNum", hlFilter | hlBookBtn | hlContains | hlPageNav, "77", 3,
         "SELECT DISTINCT sCarNum, sCarFirm, sCarOwner FROM tblCars WHERE sCarNum LIKE '%77%' ORDER BY sCarNum"},
        {"cars by owner", Declared.OwnerHotList, "sCarOwner", hlFilter | hlBookBtn | hlPrefix | hlPageNav, "ива", 4,
         "SELECT DISTINCT sCarOwner, sCarNum, sCarFirm FROM tblCars WHERE sCarOwner LIKE 'ива%' ORDER BY sCarOwner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::vector<std::string> offered = Query(c.Reference);
        ASSERT_FALSE(offered.empty());
        Edit->setText(c.Text);
        int calls = 0;
        int tag = -1;
        std::string value;
        QWidget* grid = nullptr;
        const THotListResult result = RunList(
            Edit, c.Book, c.Mode, c.Field,
            [&] {
                EXPECT_EQ(ListShown(c.Field), Head(offered));
                QTest::keyClick(Edit, Qt::Key_Return);
            },
            c.Tag,
            [&](TDataSet& ds, QWidget* shown, int tag1, int) {
                ++calls;
                tag = tag1;
                value = ds.FieldByName(c.Field).AsString();
                grid = shown;
            });
        EXPECT_EQ(result, hrChosen);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(tag, c.Tag);
        EXPECT_EQ(value, offered.front());
        EXPECT_EQ(grid, List().Grid());
    }
    // Escape: no event.
    int calls = 0;
    Edit->setText("зам");
    EXPECT_EQ(RunList(
                  Edit, Declared.WorksBook, Typing, "sWorkName", [&] { QTest::keyClick(Edit, Qt::Key_Escape); }, 0,
                  [&](TDataSet&, QWidget*, int, int) { ++calls; }),
              hrNone);
    EXPECT_EQ(calls, 0);
}

// The modes and keys that decide how the list closes.
TEST_F(HotListTest, ModesAndKeysCloseWithTheirResult) {
    struct Case {
        const char* What;
        THotListModes Mode;
        QString Text;
        std::function<void(HotListTest&)> Keys; // none: the list must close before it is shown
        THotListResult Result;
        int ChosenIndex; // of the makes beginning with the text; -1 when nothing is chosen
    };
    const auto key = [](int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return [k, mods](HotListTest& t) { QTest::keyClick(t.Edit, Qt::Key(k), mods); };
    };
    const auto keys = [](std::vector<int> ks) {
        return [ks](HotListTest& t) {
            for (int k : ks) QTest::keyClick(t.Edit, Qt::Key(k));
        };
    };
    const std::vector<Case> cases = {
        {"Escape", Typing, "ВАЗ", key(Qt::Key_Escape), hrNone, -1},
        {"Enter", Typing, "ВАЗ", key(Qt::Key_Return), hrChosen, 0},
        {"Down then Enter", Typing, "ВАЗ", keys({Qt::Key_Down, Qt::Key_Return}), hrChosen, 1},
        {"auto, empty text", AutoTyping, "", nullptr, hrNone, -1},
        {"auto, nothing matches", AutoTyping, "ЯЯЯ", nullptr, hrNone, -1},
        {"auto, Enter while collapsed", AutoTyping, "ВАЗ", key(Qt::Key_Return), hrNone, -1},
        {"auto, Down expands, Enter picks the row it was on", AutoTyping, "ВАЗ", keys({Qt::Key_Down, Qt::Key_Return}),
         hrChosen, 0},
        {"auto, Down expands, second Down moves", AutoTyping, "ВАЗ", keys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}),
         hrChosen, 1},
        {"Enter with nothing listed", Typing, "ЯЯЯ", key(Qt::Key_Return), hrNone, -1},
        {"Ctrl+Enter with the book button", Typing, "ВАЗ", key(Qt::Key_Return, Qt::ControlModifier), hrBook, -1},
        {"Ctrl+Enter without it", hlFilter | hlPrefix, "ВАЗ",
         [](HotListTest& t) {
             QTest::keyClick(t.Edit, Qt::Key_Return, Qt::ControlModifier);
             QTest::keyClick(t.Edit, Qt::Key_Escape);
         },
         hrNone, -1},
        {"the whole-book button", Typing, "ВАЗ", [](HotListTest& t) { t.List().Window()->BookButton()->click(); },
         hrBook, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Edit->setText(c.Text);
        QSignalSpy entered(Edit, &QLineEdit::returnPressed);
        const THotListResult result = RunList(Edit, Declared.CarFirmsBook, c.Mode, "sCarFirm",
                                              c.Keys ? [&] { c.Keys(*this); } : std::function<void()>());
        EXPECT_EQ(ScriptRan, c.Keys != nullptr);
        EXPECT_EQ(result, c.Result);
        if (c.ChosenIndex >= 0) {
            EXPECT_EQ(Current("sCarFirm"), MakesFrom(c.Text.toStdString()).at(size_t(c.ChosenIndex)));
        }
        // Enter on a collapsed list is the edit box's own.
        EXPECT_EQ(entered.count(), std::string(c.What) == "auto, Enter while collapsed" ? 1 : 0);
        EXPECT_FALSE(List().Active());
        EXPECT_FALSE(List().Window()->isVisible());
        EXPECT_EQ(Edit->text(), c.Text);
    }
}

// A list opened while typing starts collapsed: no navigator row and no highlighted row; Down or
// the wheel expands it by the navigator's row.
TEST_F(HotListTest, CollapsedListExpandsByTheNavigatorRow) {
    for (const bool byWheel : {false, true}) {
        SCOPED_TRACE(byWheel ? "wheel" : "Down");
        Edit->setText("в");
        RunList(Edit, Declared.CarFirmsBook, AutoTyping, "sCarFirm", [&] {
            TCVHotListWnd* wnd = List().Window();
            EXPECT_FALSE(wnd->Navigator()->isVisible());
            EXPECT_FALSE(wnd->BookButton()->isVisible());
            EXPECT_TRUE(List().Grid()->CVExtension().HasOpt(goNoSelRow));
            const int collapsed = wnd->height();
            const int row = ActiveRow();
            if (byWheel) {
                QWheelEvent turn(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                                 Qt::NoScrollPhase, false);
                QApplication::sendEvent(Edit, &turn);
            } else {
                QTest::keyClick(Edit, Qt::Key_Down);
            }
            EXPECT_EQ(wnd->height(), collapsed + TCVHotListWnd::NavHeight + 4);
            EXPECT_TRUE(wnd->Navigator()->isVisible());
            EXPECT_TRUE(wnd->BookButton()->isVisible());
            EXPECT_FALSE(List().Grid()->CVExtension().HasOpt(goNoSelRow));
            EXPECT_EQ(ActiveRow(), row);
        });
    }
}

// With page movement the keys and the wheel stay among the rows shown, though more rows follow;
// without it they scroll the book.
TEST_F(HotListTest, PageMovementStaysAmongTheRowsShown) {
    const std::vector<std::string> all = MakesFrom("");
    ASSERT_GT(all.size(), size_t(TCVHotListWnd::GridRows));
    const int last = TCVHotListWnd::GridRows - 1;
    struct Case {
        const char* What;
        THotListModes Mode;
        std::vector<int> Keys;
        int Chosen; // index into the whole book
    };
    const std::vector<Case> cases = {
        {"Page Down to the last row shown", Typing | hlPageNav, {Qt::Key_PageDown}, last},
        {"Down on the last row shown does nothing", Typing | hlPageNav, {Qt::Key_PageDown, Qt::Key_Down}, last},
        {"Page Down twice stays", Typing | hlPageNav, {Qt::Key_PageDown, Qt::Key_PageDown}, last},
        {"Up from the last row", Typing | hlPageNav, {Qt::Key_PageDown, Qt::Key_Up}, last - 1},
        {"Page Up to the first row shown", Typing | hlPageNav, {Qt::Key_Down, Qt::Key_Down, Qt::Key_PageUp}, 0},
        {"Up on the first row does nothing", Typing | hlPageNav, {Qt::Key_Up}, 0},
        {"wheel down within the rows shown", Typing | hlPageNav, {-120, -120}, 2},
        {"without page movement Down goes past them", Typing,
         std::vector<int>(size_t(TCVHotListWnd::GridRows), Qt::Key_Down), last + 1},
        {"without page movement the wheel goes past them", Typing,
         std::vector<int>(size_t(TCVHotListWnd::GridRows + 1), -120), last + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Edit->clear();
        const THotListResult result = RunList(Edit, Declared.CarFirmsBook, c.Mode, "sCarFirm", [&] {
            for (int k : c.Keys) {
                if (k < 0) {
                    QWheelEvent turn(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, k), Qt::NoButton, Qt::NoModifier,
                                     Qt::NoScrollPhase, false);
                    QApplication::sendEvent(Edit, &turn);
                } else {
                    QTest::keyClick(Edit, Qt::Key(k));
                }
            }
            QTest::keyClick(Edit, Qt::Key_Return);
        });
        EXPECT_EQ(result, hrChosen);
        EXPECT_EQ(Current("sCarFirm"), all.at(size_t(c.Chosen)));
    }
}

// Ctrl+Enter asks for the whole book on its second key event: the press alone leaves the list open.
TEST_F(HotListTest, CtrlEnterAsksForTheBookOnlyOnRelease) {
    Edit->setText("ВАЗ");
    bool openAfterPress = false;
    const THotListResult result = RunList(Edit, Declared.CarFirmsBook, Typing, "sCarFirm", [&] {
        QTest::keyPress(Edit, Qt::Key_Return, Qt::ControlModifier);
        QApplication::processEvents();
        openAfterPress = List().Active() && List().Window()->isVisible();
        QTest::keyRelease(Edit, Qt::Key_Return, Qt::ControlModifier);
    });
    EXPECT_TRUE(openAfterPress);
    EXPECT_EQ(result, hrBook);
}

// A click on a row picks it; a click elsewhere closes the list and still reaches its target; the
// right button on the list does nothing.
TEST_F(HotListTest, MousePicksARowAndAClickElsewhereStillArrives) {
    Edit->setText("ВАЗ");
    THotListResult result = RunList(Edit, Declared.CarFirmsBook, Typing, "sCarFirm", [&] {
        TCVDBGrid* grid = List().Grid();
        const QPoint third = grid->visualRect(grid->GridModel().index(2, grid->ColumnOfField("sCarFirm"))).center();
        QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::NoModifier, third);
        EXPECT_TRUE(List().Active());
        EXPECT_EQ(ActiveRow(), 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, third);
    });
    EXPECT_EQ(result, hrChosen);
    EXPECT_EQ(Current("sCarFirm"), MakesFrom("ВАЗ").at(2));
    EXPECT_TRUE(Edit->hasFocus());

    QSignalSpy clicked(Outside, &QPushButton::clicked);
    result =
        RunList(Edit, Declared.CarFirmsBook, Typing, "sCarFirm", [&] { QTest::mouseClick(Outside, Qt::LeftButton); });
    EXPECT_EQ(result, hrNone);
    EXPECT_EQ(clicked.count(), 1);
}

// Without the filter the list holds the whole book and the current row jumps to the first row
// that contains the text; a book without a key reads its rows from the first one.
TEST_F(HotListTest, WithoutFilterTheCurrentRowJumpsToTheMatch) {
    const std::vector<std::string> numbers =
        Query("SELECT DISTINCT sCarNum, sCarFirm, sCarOwner FROM tblCars ORDER BY sCarNum");
    const std::string wanted = numbers.at(numbers.size() / 2);
    const QString part = QString::fromStdString(wanted).mid(1, 4).toLower();
    std::string first;
    for (const std::string& n : numbers)
        if (QString::fromStdString(n).contains(part, Qt::CaseInsensitive)) {
            first = n;
            break;
        }
    ASSERT_FALSE(first.empty());
    const THotListResult result = RunList(Edit, Declared.CarNumHotList, hlContains | hlPageNav, "sCarNum", [&] {
        EXPECT_EQ(ListShown("sCarNum"), Head(numbers));
        Type(Edit, part);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Current("sCarNum") == first; })) << Current("sCarNum");
        QTest::keyClick(Edit, Qt::Key_Return);
    });
    EXPECT_EQ(result, hrChosen);
    EXPECT_EQ(Current("sCarNum"), first);
}

// The list is as wide as its columns, each at the width its field asks for (a name column of 60
// characters, also as the only column), under the edit box's lower left corner; the same book runs
// again on a refreshed dataset without its last filter.
TEST_F(HotListTest, LaysOutUnderTheEditAndComesBackUnfiltered) {
    struct Case {
        TCVDBBook* Book;
        const char* Field;
    };
    for (const Case& c : {Case{Declared.WorksBook, "sWorkName"}, Case{Declared.CarFirmsBook, "sCarFirm"}}) {
        SCOPED_TRACE(c.Field);
        Edit->setText("О");
        RunList(Edit, c.Book, Typing | hlTitles, c.Field, [&] {
            TCVHotListWnd* wnd = List().Window();
            TCVDBGrid* grid = List().Grid();
            EXPECT_EQ(wnd->geometry().topLeft(), Edit->mapToGlobal(QPoint(0, Edit->height())));
            const int key = grid->ColumnOfField("IdRec");
            EXPECT_TRUE(key < 0 || !grid->Column(key).Shown());
            const int name = grid->ColumnOfField(c.Field);
            EXPECT_GE(grid->Column(name).Width, 60 * QFontMetrics(grid->font()).horizontalAdvance('0'));
            int columns = 0;
            for (int i : grid->ShownColumns()) columns += grid->Column(i).Width + 1;
            // A single column ends two pixels short of the grid's edge, as the grid narrows it.
            EXPECT_GE(wnd->contentsRect().width(), columns);
            EXPECT_LE(wnd->contentsRect().width(), columns + 2);
            EXPECT_TRUE(grid->Options() & gdoTitles);
            EXPECT_EQ(wnd->Navigator()->Btns(), TCVSimpleDBN::AllBtns);
        });
    }
    Edit->clear();
    RunList(Edit, Declared.WorksBook, Typing | hlPageNav, "sWorkName", [&] {
        EXPECT_EQ(ListShown("sWorkName"),
                  Head(Query("SELECT sWorkName FROM tblSprWorks ORDER BY ISNULL(sWorkName, '  '), IdRec")));
        EXPECT_FALSE(List().Grid()->Options() & gdoTitles);
        EXPECT_EQ(List().Window()->Navigator()->Btns(), 1u << dbRefresh);
    });
}

// A field the book lacks fails before anything is shown; the list can run again afterwards.
TEST_F(HotListTest, UnknownFieldFailsBeforeShowing) {
    Edit->setText("В");
    EXPECT_ANY_THROW(RunList(Edit, Declared.CarFirmsBook, Typing, "sNoSuchField"));
    EXPECT_FALSE(ScriptRan);
    EXPECT_FALSE(List().Active());
    EXPECT_FALSE(List().Window()->isVisible());
    EXPECT_EQ(RunList(Edit, Declared.CarFirmsBook, Typing, "sCarFirm", [&] { QTest::keyClick(Edit, Qt::Key_Return); }),
              hrChosen);
}

// The edit box losing the focus or being hidden closes the list without a choice.
TEST_F(HotListTest, EditLosingFocusOrHiddenClosesTheList) {
    Edit->setText("В");
    EXPECT_EQ(RunList(Edit, Declared.CarFirmsBook, Typing, "sCarFirm", [&] { Outside->setFocus(); }), hrNone);
    Edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Edit->hasFocus(); }));
    EXPECT_EQ(RunList(Edit, Declared.CarFirmsBook, Typing, "sCarFirm", [&] { Edit->hide(); }), hrNone);
}

// Under a grid's cell editor, opened by the editor itself while the user types (as the journal
// does with its automatic hot lists): the list offers the makes, Down expands it, Enter picks, the
// pick fills the record's field and the editor shows it, and the editor keeps the focus.
TEST_F(HotListTest, RunsUnderAGridCellEditorOpenedWhileTyping) {
    OpenCars();
    ShowPanel();
    Center.FieldProps().FindProp("sCarFirm")->SetFlags(0xE00 | fpPickUpOnChange);
    Center.SetDsOpts((DefaultDsOpts & ~dsoDialogEdit) | dsoInplaceEdit);
    THotListResult result = hrNone;
    int runs = 0;
    Center.OnCenterFldBtnClick = [&](TCVDSCenter&, TCVEditExtension* extension, TField* field) {
        ++runs;
        const THotListResult r =
            Declared.CarFirmsBook->HotList(extension->Edit(), "sCarFirm", AutoTyping, 2, 0, nullptr);
        if (r == hrNone && List().Active()) return; // typed on while the list is open
        result = r;
        if (r != hrChosen) return;
        if (Cars.State() != dsEdit && Cars.State() != dsInsert) Cars.Edit();
        field->SetAsString(List().DataSet().FieldByName("sCarFirm").AsString());
    };
    const std::string number = Cars.FieldByName("sCarNum").AsString();
    Grid()->SetSelectedIndex(Grid()->ColumnOfField("sCarFirm"));
    QTest::keyClick(Grid(), Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Grid()->InplaceEditor() != nullptr; }));
    TCVInplaceEditor* editor = Grid()->InplaceEditor();
    // The list runs its loop inside the editor's own action: the keys come from within it.
    bool scripted = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!List().Active() || !List().Window()->isVisible()) return;
        poll.stop();
        scripted = true;
        EXPECT_TRUE(QTest::qWaitFor([&] { return ListShown("sCarFirm") == Head(MakesFrom("ваз 21")); }));
        EXPECT_FALSE(List().Window()->Navigator()->isVisible());
        EXPECT_EQ(List().Window()->geometry().topLeft(), editor->mapToGlobal(QPoint(0, editor->height())));
        QTest::keyClick(editor, Qt::Key_Down);
        QTest::keyClick(editor, Qt::Key_Down);
        QTest::keyClick(editor, Qt::Key_Return);
    });
    poll.start();
    editor->selectAll();
    Type(editor, "ваз 21");
    ASSERT_TRUE(QTest::qWaitFor([&] { return scripted && !List().Active(); }));
    EXPECT_EQ(result, hrChosen);
    const std::string chosen = MakesFrom("ваз 21").at(1);
    EXPECT_EQ(Cars.FieldByName("sCarFirm").AsString(), chosen);
    EXPECT_EQ(Cars.FieldByName("sCarNum").AsString(), number);
    ASSERT_EQ(Grid()->InplaceEditor(), editor);
    EXPECT_EQ(editor->text().toStdString(), chosen);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_GE(runs, 1);
    Grid()->HideEditor();
    Cars.Cancel();
}

} // namespace
