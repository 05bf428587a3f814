// The record controller with its edit window against a real journal database: new, edit and
// delete with real keys and clicks, confirmations answered both ways, required fields, read-only
// controllers, notifications, state in the settings store, and the shared objects' lifetime.
#include "CenterFixture.h"

#include "framework/TCVCenterListener.h"
#include "framework/TCVCenterShared.h"
#include "framework/TCVColumnDialog.h"
#include "framework/TCVDSEdits.h"
#include "framework/TCVShortCuts.h"

#include "TempDir.h"
#include "controls/TCVLabelExtension.h"
#include "controls/base/TRegEx.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Adds nothing to the fixture. It gives the tests their own suite name, while Center, Cars, Db,
// Window and the dialog helpers used below are inherited.
class CenterTest : public CenterFixture {};

// Both texts are compared letter for letter with what the message boxes showed, so rewording a
// question in the controller means changing it here too.
const char* const PostQuestion = "Внести изменения?";
const char* const LoseQuestion = "Внимание! Все внесенные изменения будут потеряны! Продолжить?";

// Records the notifications it hears, tagged with its name.
class TRecorder : public TCVCenterListener {
public:
    // Log is kept by reference, so the vector must outlive the recorder. Two recorders can share
    // one log, which is what makes their relative order visible.
    TRecorder(std::vector<std::string>& log, std::string name) : Log(log), Name(std::move(name)) {}
    // The event is written as its number, so recorder "a" hearing event 5 logs "a5". Renumbering
    // TCenterEvent therefore breaks the expectations that spell such strings out.
    void CenterEvent(TCVDSCenter&, TCenterEvent event) override { Log.push_back(Name + std::to_string(event)); }
    void CenterDestroyed(TCVDSCenter&) override { Log.push_back(Name + "-gone"); }

private:
    std::vector<std::string>& Log;
    std::string Name;
};

// Keeps the order in which the boxes appeared, so a single vector comparison checks their number,
// order and wording together.
std::vector<QString> Texts(const TBoxAnswers& boxes) {
    std::vector<QString> out;
    for (const TBoxSeen& b : boxes.Seen()) out.push_back(b.Text);
    return out;
}

} // namespace

TEST_F(CenterTest, NewRecordIsTypedIntoTheEditWindowAndPosted) {
    TBoxAnswers boxes({"Да"});
    // The checks live in a callback that runs only if the window opens. Without this flag a
    // controller that opened nothing would skip them unnoticed.
    bool ran = false;
    // Must be set up before RecordNew, because that call does not return until the modal window
    // has closed. The callback does the user's part from inside it.
    OnModal("CVDSEditWCl", [&](QDialog* host) {
        ran = true;
        EXPECT_EQ(host->windowTitle(), "Добавление записи");
        EXPECT_EQ(Cars.State(), dsInsert);
        ASSERT_TRUE(WaitEditing(host, "sCarNum"));
        // One editor moves from value to value, so this pointer stays good for the later fields.
        // WaitEditing is what tells that it has reached the named one.
        TCVDBEdit* editor = EditorOf(host);
        TypeText(editor, "Е001КХ77");
        QTest::keyClick(editor, Qt::Key_Tab);
        ASSERT_TRUE(WaitEditing(host, "sCarFirm"));
        TypeText(editor, "Москвич");
        QTest::keyClick(editor, Qt::Key_Return); // Enter walks on as Tab does
        ASSERT_TRUE(WaitEditing(host, "sCarOwner"));
        // The owner is passed over empty and the record is still posted, unlike the car number,
        // which the next test shows to be required.
        QTest::keyClick(editor, Qt::Key_Tab);
        ASSERT_TRUE(WaitEditing(host, "iCarRun"));
        TypeText(editor, "12x5");
        EXPECT_EQ(editor->text(), "125") << "an integer field takes digits only";
        // The run is still in the editor when OK is clicked. The 125 found in the table afterwards
        // shows that OK writes the pending value before it posts.
        QTest::mouseClick(Button(host, "oBtnOK"), Qt::LeftButton);
    });
    Center.RecordNew(&Window);
    EXPECT_TRUE(ran);
    EXPECT_EQ(Texts(boxes), std::vector<QString>{PostQuestion});
    EXPECT_EQ(boxes.Seen()[0].Caption, "Вопрос");
    EXPECT_EQ(boxes.Seen()[0].Icon, QMessageBox::Question);
    // The table starts with three cars, so one posted record makes four.
    EXPECT_EQ(Int("select count(*) from tblCars"), 4);
    EXPECT_EQ(Str("select sCarFirm from tblCars where sCarNum = 'Е001КХ77'"), "Москвич");
    EXPECT_EQ(Int("select iCarRun from tblCars where sCarNum = 'Е001КХ77'"), 125);
    EXPECT_EQ(Cars.State(), dsBrowse);
}

TEST_F(CenterTest, EmptyRequiredFieldIsRefusedBeforeThePostQuestion) {
    // The first two answers dismiss the refusals, for the empty number and for the blank one. Only
    // the third goes to the post question, once the number is filled in.
    TBoxAnswers boxes({"ОК", "ОК", "Да"});
    OnModal("CVDSEditWCl", [&](QDialog* host) {
        ASSERT_TRUE(WaitEditing(host, "sCarNum"));
        TCVDBEdit* editor = EditorOf(host);
        QTest::keyClick(editor, Qt::Key_Tab);
        TypeText(editor, "Москвич");
        QTest::mouseClick(Button(host, "oBtnOK"), Qt::LeftButton);
        EXPECT_TRUE(host->isVisible()) << "the window stays open";
        EXPECT_EQ(Cars.State(), dsInsert);
        EXPECT_EQ(Cars.FieldByName("sCarFirm").AsString(), "Москвич") << "leaving the value wrote it";
        // Clicking a value brings the editor back to it, here to the field that was refused.
        QTest::mouseClick(ValueOf(host, "sCarNum"), Qt::LeftButton);
        ASSERT_TRUE(WaitEditing(host, "sCarNum"));
        TypeText(editor, "   ");
        QTest::mouseClick(Button(host, "oBtnOK"), Qt::LeftButton);
        EXPECT_TRUE(host->isVisible()) << "blanks are empty too";
        QTest::mouseClick(ValueOf(host, "sCarNum"), Qt::LeftButton);
        ASSERT_TRUE(WaitEditing(host, "sCarNum"));
        // Selecting everything makes the new number replace the three blanks. Left in front of it,
        // they would be stored too and the query at the end would not find the record.
        editor->selectAll();
        TypeText(editor, "Х999ХХ99");
        QTest::mouseClick(Button(host, "oBtnOK"), Qt::LeftButton);
    });
    Center.RecordNew(&Window);
    // An assertion rather than an expectation: with fewer boxes the indexing below would run past
    // the end of the vector.
    ASSERT_EQ(boxes.Seen().size(), 3u);
    // The message uses the field's display label, including its bar character, and not the column
    // name sCarNum.
    EXPECT_EQ(boxes.Seen()[0].Text, "Поле 'Номер|гос.' не может быть пустым");
    EXPECT_EQ(boxes.Seen()[0].Caption, "Информация");
    EXPECT_EQ(boxes.Seen()[0].Icon, QMessageBox::Information);
    EXPECT_EQ(boxes.Seen()[1].Text, boxes.Seen()[0].Text);
    EXPECT_EQ(boxes.Seen()[2].Text, PostQuestion);
    EXPECT_EQ(Str("select sCarFirm from tblCars where sCarNum = 'Х999ХХ99'"), "Москвич");
}

TEST_F(CenterTest, ConfirmationsAnsweredBothWaysKeepOrDropTheChanges) {
    // Edit car 1: No to the post question keeps the window; No to losing the changes keeps it;
    // Yes to losing them cancels.
    TBoxAnswers boxes({"Нет", "Нет", "Да"});
    OnModal("CVDSEditWCl", [&](QDialog* host) {
        EXPECT_EQ(host->windowTitle(), "Редактирование записи");
        ASSERT_TRUE(WaitEditing(host, "sCarNum"));
        TCVDBEdit* editor = EditorOf(host);
        QTest::keyClick(editor, Qt::Key_Tab);
        editor->selectAll();
        TypeText(editor, "Запорожец");
        // The first "Нет" goes to the post question, so nothing is posted and the dataset is still
        // in dsEdit.
        QTest::mouseClick(Button(host, "oBtnOK"), Qt::LeftButton);
        EXPECT_TRUE(host->isVisible());
        EXPECT_EQ(Cars.State(), dsEdit);
        // Escape takes the same road as the Cancel button: it asks about losing the changes, and
        // the second "Нет" keeps the window open.
        QTest::keyClick(EditorOf(host), Qt::Key_Escape);
        EXPECT_TRUE(host->isVisible());
        // The last answer, "Да", accepts the loss. Only now does the window close, and the dataset
        // returns to browsing with "Лада" untouched in the table.
        QTest::mouseClick(Button(host, "oBtnCancel"), Qt::LeftButton);
        EXPECT_FALSE(host->isVisible());
    });
    Center.RecordEdit(&Window);
    EXPECT_EQ(Texts(boxes), (std::vector<QString>{PostQuestion, LoseQuestion, LoseQuestion}));
    EXPECT_EQ(Cars.State(), dsBrowse);
    EXPECT_EQ(Str("select sCarFirm from tblCars where idRec = 1"), "Лада");

    // This script stays in scope to the end of the test, so it is stopped before the next one
    // takes over the message boxes.
    boxes.Stop();
    // Nothing changed: Escape closes at once; a typed but unwritten value counts as a change.
    TBoxAnswers quiet;
    OnModal("CVDSEditWCl", [&](QDialog* host) {
        ASSERT_TRUE(WaitEditing(host, "sCarNum"));
        QTest::keyClick(EditorOf(host), Qt::Key_Escape);
        EXPECT_FALSE(host->isVisible());
    });
    Center.RecordEdit(&Window);
    EXPECT_TRUE(quiet.Seen().empty());
    quiet.Stop();

    TBoxAnswers pending({"Да"});
    OnModal("CVDSEditWCl", [&](QDialog* host) {
        ASSERT_TRUE(WaitEditing(host, "sCarNum"));
        // The typed character is still only in the editor when Escape is pressed. The controller
        // has to look there as well as at the dataset to know that something would be lost.
        TypeText(EditorOf(host), "1");
        QTest::keyClick(EditorOf(host), Qt::Key_Escape);
    });
    Center.RecordEdit(&Window);
    EXPECT_EQ(Texts(pending), std::vector<QString>{LoseQuestion});
    EXPECT_EQ(Str("select sCarNum from tblCars where idRec = 1"), "А123ВС77");
}

TEST_F(CenterTest, WithoutConfirmationOptionsOkPostsAndCancelDropsSilently) {
    // Clears just these two bits, so the permissions and the edit window stay as the fixture set
    // them.
    Center.SetDsOpts(Center.DsOpts() & ~(dsoPostConfirm | dsoCancelConfirm));
    // One script without answers spans both windows, so a box raised by either the Cancel or the
    // OK would show up in the check at the end.
    TBoxAnswers boxes;
    OnModal("CVDSEditWCl", [&](QDialog* host) {
        ASSERT_TRUE(WaitEditing(host, "sCarNum"));
        TypeText(EditorOf(host), "Ж");
        QTest::mouseClick(Button(host, "oBtnCancel"), Qt::LeftButton);
    });
    Center.RecordEdit(&Window);
    OnModal("CVDSEditWCl", [&](QDialog* host) {
        ASSERT_TRUE(WaitEditing(host, "sCarNum"));
        EditorOf(host)->selectAll();
        TypeText(EditorOf(host), "М777ММ77");
        // Space on the button is the keyboard way to press OK, and it must write and post the
        // pending number just as a click does.
        QTest::keyClick(Button(host, "oBtnOK"), Qt::Key_Space);
    });
    Center.RecordEdit(&Window);
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_EQ(Str("select sCarNum from tblCars where idRec = 1"), "М777ММ77");
}

TEST_F(CenterTest, DeleteAsksOnceOrTwiceAndCancelLeavesTheRecord) {
    {
        // The script lives only in this block, so the next one starts with its own answers and its
        // own list of seen boxes.
        TBoxAnswers boxes({"Отмена"});
        Center.RecordDel();
        EXPECT_EQ(Texts(boxes), std::vector<QString>{"Удалить?"});
        EXPECT_EQ(Int("select count(*) from tblCars"), 3);
    }
    // The option stays on for the rest of the test, which is why the deletions in the loop below
    // need two answers apiece.
    Center.SetDsOpts(Center.DsOpts() | dsoDeleteHardConfirm);
    {
        TBoxAnswers boxes({"ОК", "Отмена"});
        Center.RecordDel();
        EXPECT_EQ(Texts(boxes), (std::vector<QString>{"Удалить?", "Точно удалить???"}));
        // The second question has the cancelling button as its default, so pressing Enter out of
        // habit keeps the record.
        EXPECT_EQ(boxes.Seen()[1].Default, "Отмена");
        EXPECT_EQ(boxes.Seen()[1].Caption, "Вопрос");
        EXPECT_EQ(Int("select count(*) from tblCars"), 3);
    }
    // Deleting to the last record, and then nothing is left to delete.
    for (int left = 3; left > 0; --left) {
        // Puts the cursor on an existing record before deleting. left is the count before the
        // deletion, so it runs 3, 2, 1 while the table goes to 2, 1 and 0.
        Cars.Last();
        TBoxAnswers boxes({"ОК", "ОК"});
        Center.RecordDel();
        EXPECT_EQ(boxes.Seen().size(), 2u);
        EXPECT_EQ(Int("select count(*) from tblCars"), left - 1);
    }
    EXPECT_TRUE(Cars.IsEmpty());
    TBoxAnswers none;
    // With an empty dataset the call must stop before its first question. The script has no
    // answers, and no box may be seen.
    Center.RecordDel();
    EXPECT_TRUE(none.Seen().empty());
}

TEST_F(CenterTest, WithoutDirectDeleteOnlyTheOwnerIsTold) {
    std::vector<TCenterEvent> events;
    Center.OnEvent = [&](TCVDSCenter&, TCenterEvent e) { events.push_back(e); };
    // The hard confirmation is switched on deliberately: without direct deletion even that option
    // must not bring up a question.
    Center.SetDsOpts((Center.DsOpts() & ~dsoDirectDelete) | dsoDeleteHardConfirm);
    // Changing the options sends a notification of its own, which has to go before the comparison
    // with the single ceClickDelete.
    events.clear();
    TBoxAnswers none;
    Center.RecordDel();
    EXPECT_TRUE(none.Seen().empty());
    EXPECT_EQ(events, std::vector<TCenterEvent>{ceClickDelete});
    EXPECT_EQ(Int("select count(*) from tblCars"), 3);
}

TEST_F(CenterTest, ReadOnlyControllerRefusesEveryChange) {
    // Takes away the three permissions to change data and leaves the other defaults, so a refusal
    // below comes from the permissions and not from a missing edit window option.
    Center.SetDsOpts(DefaultDsOpts & ~(dsoCanEdit | dsoCanNew | dsoCanDelete));
    TBoxAnswers none;
    Center.RecordNew(&Window);
    Center.RecordEdit(&Window);
    Center.RecordOpen(&Window);
    Center.RecordDel();
    // The shared objects are made on first use, so finding none alive proves that the calls were
    // refused before they reached the window pool.
    EXPECT_FALSE(TCVCenterShared::AnyAlive()) << "no edit window was made";
    EXPECT_TRUE(none.Seen().empty());
    EXPECT_EQ(Cars.State(), dsBrowse);

    // View is a read-only look: nothing can be typed, OK and Cancel just close.
    Center.SetDsOpts(Center.DsOpts() | dsoCanView);
    bool opened = false;
    OnModal("CVDSEditWCl", [&](QDialog* host) {
        opened = true;
        EXPECT_EQ(host->windowTitle(), "Просмотр записи");
        ASSERT_TRUE(WaitEditing(host, "sCarNum"));
        // The value still gets an editor in view mode, but the typed letter is dropped and the
        // whole original number remains.
        TypeText(EditorOf(host), "Z");
        EXPECT_EQ(EditorOf(host)->text(), "А123ВС77");
        QTest::mouseClick(Button(host, "oBtnOK"), Qt::LeftButton);
        EXPECT_FALSE(host->isVisible());
    });
    Center.RecordView(&Window);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(none.Seen().empty());
}

TEST_F(CenterTest, RecordActionsWithoutTheEditWindow) {
    std::vector<TCenterEvent> events;
    Center.OnEvent = [&](TCVDSCenter&, TCenterEvent e) { events.push_back(e); };
    // Without the window but with in-place editing, the actions work on the dataset itself: New
    // puts it into dsInsert and Open into dsEdit.
    Center.SetDsOpts((DefaultDsOpts & ~dsoDialogEdit) | dsoInplaceEdit | dsoAppend | dsoCanView | dsoCanOpen);
    Cars.Last();
    Center.RecordNew(&Window);
    EXPECT_EQ(Cars.State(), dsInsert);
    // The dataset must be back in browse mode before the next action, or its state would say
    // nothing about what that action did.
    Cars.Cancel();
    Center.RecordView(&Window);
    EXPECT_EQ(Cars.State(), dsBrowse) << "viewing in place does nothing";
    Center.RecordOpen(&Window);
    EXPECT_EQ(Cars.State(), dsEdit);
    Cars.Cancel();

    // With neither the window nor in-place editing left, the four actions only notify the owner,
    // and the dataset stays in browse mode.
    Center.SetDsOpts(Center.DsOpts() & ~dsoInplaceEdit);
    events.clear();
    Center.RecordEdit(&Window);
    Center.RecordNew(&Window);
    Center.RecordView(&Window);
    Center.RecordOpen(&Window);
    EXPECT_EQ(events, (std::vector<TCenterEvent>{ceClickEdit, ceClickNew, ceClickView, ceClickOpen}));
    EXPECT_EQ(Cars.State(), dsBrowse);
}

TEST_F(CenterTest, ListenersHearEveryNotificationAfterOnEventInRegistrationOrder) {
    std::vector<std::string> log;
    TRecorder first(log, "a"), second(log, "b");
    Center.OnEvent = [&](TCVDSCenter&, TCenterEvent e) { log.push_back("e" + std::to_string(e)); };
    Center.AddListener(&first);
    Center.AddListener(&second);
    // A second registration is not filtered out. The listener is called once per registration, so
    // the log below reads a5, b5 and then a5 again.
    Center.AddListener(&first);
    Center.SetDsOpts(Center.DsOpts() | dsoCanView);
    EXPECT_EQ(log, (std::vector<std::string>{"e5", "a5", "b5", "a5"}));
    Center.SetDsOpts(Center.DsOpts());
    EXPECT_EQ(log.size(), 4u) << "the same options send nothing";

    Center.RemoveListener(&first);
    log.clear();
    // One move may send more than one notification, so only a minimum size is asked for and just
    // the first two entries are compared: OnEvent first, then the remaining listener.
    Cars.Next();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "e4") << "moving is a dataset change";
    EXPECT_EQ(log[1], "b4");
    log.clear();
    Cars.Edit();
    Cars.Cancel();
    // Edit and Cancel each change the dataset's state, and each change is heard by OnEvent and by
    // "b", which makes at least four entries.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "e3");
    log.clear();
    Cars.Close();
    EXPECT_TRUE(log.empty()) << "closing sends nothing";
    Cars.Open();
    // Opening can send several notifications, so the expected one is searched for instead of being
    // tied to a position.
    EXPECT_NE(std::find(log.begin(), log.end(), "b2"), log.end());

    log.clear();
    {
        // A separate controller with only "b" registered. Leaving the block destroys it, and the
        // log then holds that farewell alone, since this controller has no OnEvent and Center
        // takes no part.
        TCVDSCenter other;
        other.AddListener(&second);
    }
    EXPECT_EQ(log, std::vector<std::string>{"b-gone"});
    // The recorders go before the fixture's controller: they leave it first.
    Center.RemoveListener(&second);
}

TEST_F(CenterTest, ActivationAppliesTheFieldRecords) {
    // A field record may name its field by position instead of by name. The width of 7 turning up
    // on sCarFirm below shows that "4" was resolved.
    Center.FieldProps().AddProp("4")->Width = 7; // the fourth field: sCarFirm
    Center.FieldProps().FindProp("sCarOwner")->SetFlags(0xE00 | fpReadOnly | fpGridHidden);
    // Field records are applied when the dataset becomes active, so it is reopened to make the new
    // width and flags reach the fields.
    Cars.Close();
    Cars.Open();
    const TField& num = Cars.FieldByName("sCarNum");
    EXPECT_EQ(num.DisplayLabel(), "Номер|гос.");
    EXPECT_TRUE(num.Required());
    EXPECT_FALSE(Cars.FieldByName("idRec").Visible());
    EXPECT_EQ(Cars.FieldByName("sCarFirm").DisplayWidth(), 7);
    EXPECT_TRUE(Cars.FieldByName("sCarOwner").ReadOnly());
    EXPECT_FALSE(Cars.FieldByName("sCarOwner").Visible());
    EXPECT_EQ(Center.FieldFlags(&Cars.FieldByName("sCarFirm")), 0xE00u);
    // A null field is accepted and has no flags, so callers need not test for it first.
    EXPECT_EQ(Center.FieldFlags(nullptr), 0u);

    TFieldProp* note = Center.FieldProps().FindProp("sCarNote");
    // Adds one bit to the existing flags. Setting fpUserHidden alone would drop the pick list that
    // is read just below.
    note->SetFlags(note->Flags() | fpUserHidden);
    EXPECT_FALSE(Cars.FieldByName("sCarNote").Visible()) << "flags apply at once to an open dataset";
    // Starts with a leftover entry to show that GetPickList replaces the contents. For a field
    // without a pick list it leaves the list empty.
    QStringList picks{"old"};
    Center.GetPickList(&Cars.FieldByName("sCarNote"), picks);
    EXPECT_EQ(picks, (QStringList{"кузов", "мотор", "ходовая"}));
    Center.GetPickList(&Cars.FieldByName("sCarNum"), picks);
    EXPECT_TRUE(picks.isEmpty());
}

TEST_F(CenterTest, StateIsSavedAndRestoredUnderTheControllersKey) {
    TempDir dir;
    auto sort = std::make_unique<TSortItem>();
    sort->Name = "По марке";
    sort->AddField("sCarFirm", true);
    Center.Sorts().Add(std::move(sort));
    auto filter = std::make_unique<TFilter>();
    filter->Name = "Лады";
    filter->AddCond(fiEqual, "Лада", nullptr, "sCarFirm");
    Center.Filters().Add(std::move(filter));
    // A search without a name. It must survive the round trip as an item whose name is empty, and
    // not be skipped.
    Center.Finds().Add(std::make_unique<TFilter>());
    Center.FieldProps().AddProp("sCarOwner")->SetFlags(0xE00 | fpUserHideable | fpUserHidden);
    Center.FieldProps().FindProp("sCarNote")->SetFlags(fpPickList | fpUserHideable | fpUserHidden);
    Center.SetDsOpts(Center.DsOpts() | dsoAutoColWidths);

    // The state goes from memory to a file and into a second store, so the file format is tested
    // along with the controller's own reading and writing.
    TRegEx store;
    Center.SaveToReg(&store, "CarsCenter");
    ASSERT_TRUE(store.SaveToFile(dir / "Garagio.r"));
    TRegEx file;
    ASSERT_TRUE(file.LoadFromFile(dir / "Garagio.r"));
    // The hidden columns are kept as one string of field names with a space between them.
    EXPECT_EQ(file.ReadString("CarsCenter\\Hidden", "?"), "sCarOwner sCarNote");
    EXPECT_TRUE(file.ReadBool("CarsCenter\\Autofit", false));
    // List items are stored under their index, padded to eight digits, so the first sort is
    // 00000000.
    EXPECT_EQ(file.ReadString("CarsCenter\\Sorts\\00000000\\Name", ""), "По марке");

    TCVDSCenter restored;
    // The field records are not part of the saved state, so they are copied over. The next two
    // lines then clear the hidden flag, and if it is set after loading it can only have come from
    // the file.
    restored.FieldProps().Assign(Center.FieldProps());
    restored.FieldProps().FindProp("sCarOwner")->SetFlags(0xE00 | fpUserHideable);
    restored.FieldProps().FindProp("sCarNote")->SetFlags(fpPickList | fpUserHideable);
    std::vector<TCenterEvent> events;
    restored.OnEvent = [&](TCVDSCenter&, TCenterEvent e) { events.push_back(e); };
    restored.LoadFromReg(&file, "CarsCenter");
    EXPECT_EQ(restored.SortCount(), 1);
    EXPECT_EQ(restored.SortName(0), "По марке");
    EXPECT_EQ(restored.FilterName(0), "Лады");
    EXPECT_EQ(restored.FindName(0), "");
    EXPECT_TRUE(restored.FieldProps().FindProp("sCarOwner")->HasFlag(fpUserHidden));
    EXPECT_TRUE(restored.FieldProps().FindProp("sCarNote")->HasFlag(fpUserHidden));
    EXPECT_TRUE(restored.HasOpt(dsoAutoColWidths));
    // Loading restores lists, hidden columns and autofit, yet sends just one notification, for the
    // options that changed.
    EXPECT_EQ(events, std::vector<TCenterEvent>{ceDSOptsChanged});

    // Without a stored list the flags stay; an empty one shows every hideable column.
    TRegEx empty;
    // Asks for the column settings only. A missing hidden list leaves the flags alone, but a
    // missing autofit value switches that option off.
    restored.LoadFromReg(&empty, "CarsCenter", TCVDSCenter::rpColumns);
    EXPECT_TRUE(restored.FieldProps().FindProp("sCarOwner")->HasFlag(fpUserHidden));
    EXPECT_FALSE(restored.HasOpt(dsoAutoColWidths));
    empty.WriteString("CarsCenter\\Hidden", "");
    restored.LoadFromReg(&empty, "CarsCenter", TCVDSCenter::rpColumns);
    EXPECT_FALSE(restored.FieldProps().FindProp("sCarOwner")->HasFlag(fpUserHidden));
    EXPECT_EQ(restored.SortCount(), 1) << "the lists were not asked for";
    // A null store must be tolerated: the call has nothing to write to and simply has to return.
    restored.SaveToReg(nullptr, "x");
}

TEST_F(CenterTest, SharedObjectsLiveFromFirstUseToTheLastController) {
    // Made early but given no dataset yet. It is the second controller that later asks for a
    // window while the first one's is still open.
    auto second = std::make_unique<TCVDSCenter>();
    OnModal("CVDSEditWCl", [](QDialog* host) { host->reject(); });
    Center.RecordView(&Window); // not allowed: nothing made
    Center.SetDsOpts(Center.DsOpts() | dsoCanView);
    // The first permitted use creates the pool and one window in it. The refused call just before
    // had created nothing.
    Center.RecordView(&Window);
    ASSERT_TRUE(TCVCenterShared::AnyAlive());
    EXPECT_EQ(TCVCenterShared::EditPool().Count(), 1);

    // An edit window opened from within another one is a second window.
    TDataSource source(&Cars);
    second->SetDataSource(&source);
    second->SetDsOpts(second->DsOpts() | dsoCanView);
    OnModal("CVDSEditWCl", [&](QDialog* outer) {
        OnModal(
            "CVDSEditWCl", [](QDialog* inner) { inner->reject(); }, outer);
        // Runs inside Center's open window, so that window is busy and the pool has to make
        // another. Center itself reused the window from its first view, hence 2 in the pool and
        // not 3.
        second->RecordView(&Window);
    });
    Center.RecordView(&Window);
    EXPECT_EQ(TCVCenterShared::EditPool().Count(), 2);

    // The fixture's own controller counts too, so the test compares with the number before the
    // reset and not with a fixed one.
    const int centers = TCVCenterShared::CenterCount();
    // Destroys the controller while its data source still exists. Left to the end of the test, the
    // source would go first, as it was declared later.
    second.reset();
    EXPECT_EQ(TCVCenterShared::CenterCount(), centers - 1);
    EXPECT_TRUE(TCVCenterShared::AnyAlive());
}

// The controller's own link asks for one record: opening a long table under it, going to its end,
// editing a record in the edit window and posting read only the few rows the dataset's window
// holds, never the table.
TEST_F(CenterTest, TheControllerReadsNoMoreRowsThanTheDatasetsWindowHolds) {
    // Adds ids 4 to 5000, which with the three existing cars makes 5000 rows. The number is "Б"
    // and the last four digits of the zero-padded id: 4 gives "Б0004", 5000 gives "Б5000". The old
    // car "С789МН50" still comes last.
    Exec("INSERT INTO tblCars (idRec, IdDate, sCarNum, sCarFirm) WITH RECURSIVE c(i) AS (SELECT 4 UNION ALL "
         "SELECT i + 1 FROM c WHERE i < 5000) SELECT i, 1, 'Б' || substr('0000' || i, -4), 'Лада' FROM c");
    Cars.Close();
    // The counter runs on from earlier reads, so only the difference counts. Opening, jumping to
    // the end, editing and posting together must stay below ten rows out of 5000.
    const int64_t before = Cars.FetchedRows();
    Cars.Open();
    Cars.Last();
    EXPECT_EQ(Cars.FieldByName("sCarNum").AsString(), "С789МН50");
    TBoxAnswers boxes({"Да"});
    OnModal("CVDSEditWCl", [&](QDialog* host) {
        ASSERT_TRUE(WaitEditing(host, "sCarNum"));
        QTest::keyClick(EditorOf(host), Qt::Key_Tab);
        ASSERT_TRUE(WaitEditing(host, "sCarFirm"));
        EditorOf(host)->selectAll();
        TypeText(EditorOf(host), "Нива 4x4");
        QTest::mouseClick(Button(host, "oBtnOK"), Qt::LeftButton);
    });
    Center.RecordEdit(&Window);
    EXPECT_EQ(Str("select sCarFirm from tblCars where idRec = 3"), "Нива 4x4");
    // After posting, the cursor must still stand on the edited record and not fall back to the
    // start of the long table.
    EXPECT_EQ(Cars.FieldByName("idRec").AsInteger(), 3);
    EXPECT_LT(Cars.FetchedRows() - before, 10);
}

TEST_F(CenterTest, FieldButtonsAndPickListsOfTheEditors) {
    TFieldProp* firm = Center.FieldProps().FindProp("sCarFirm");
    // The flag is added to those the fixture gave the field, and it is what turns the editor's
    // button into one that calls OnCenterFldBtnClick.
    firm->SetFlags(firm->Flags() | fpEllipsis);
    std::vector<std::string> clicks;
    // Notes the field's value at the moment of the click, which tells whether the typed text had
    // already reached the dataset when the handler ran.
    Center.OnCenterFldBtnClick = [&](TCVDSCenter& center, TCVEditExtension*, TField* field) {
        clicks.push_back(field->FieldName() + "=" + field->AsString());
        EXPECT_EQ(&center, &Center);
    };
    TBoxAnswers boxes({"Да"});
    OnModal("CVDSEditWCl", [&](QDialog* host) {
        ASSERT_TRUE(WaitEditing(host, "sCarNum"));
        TCVDBEdit* editor = EditorOf(host);
        QTest::keyClick(editor, Qt::Key_Tab);
        ASSERT_TRUE(WaitEditing(host, "sCarFirm"));
        EXPECT_EQ(editor->CVExtension()->BtnType(), ebDoProc);
        editor->selectAll();
        TypeText(editor, "Ока");
        // With Ctrl held, Enter presses the button. Without it, Enter would move the editor on to
        // the next value.
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier); // the button's key
        EXPECT_EQ(clicks, std::vector<std::string>{"sCarFirm=Ока"}) << "the record is written first";

        QTest::mouseClick(ValueOf(host, "sCarNote"), Qt::LeftButton);
        ASSERT_TRUE(WaitEditing(host, "sCarNote"));
        // The same editor has been set up anew for the note field: the ellipsis of the previous
        // field is gone and the pick list has taken its place.
        EXPECT_EQ(editor->CVExtension()->BtnType(), ebPickUp);
        EXPECT_EQ(editor->CVExtension()->ExtStringList(), (QStringList{"кузов", "мотор", "ходовая"}));
        QTest::mouseClick(Button(host, "oBtnOK"), Qt::LeftButton);
    });
    Center.RecordEdit(&Window);
    EXPECT_EQ(Str("select sCarFirm from tblCars where idRec = 1"), "Ока");
}

TEST_F(CenterTest, EditorSetupFollowsTheFieldTypeAndFlags) {
    TDataSource datesSource;
    TSaDs dates;
    dates.SetSaDb(&Db);
    // The tables are listed without a join condition, because only the types of the columns matter
    // here and not which rows meet.
    dates.SetQuerySql("SELECT d.dDate, c.iCarRun, c.sCarNum, c.sCarNote, w.fWorkRubleCost FROM tblDates d, tblCars c, "
                      "tblWorks w");
    datesSource.SetDataSet(&dates);
    dates.Open();
    TCVDSCenter center;
    // Piles all the button flags onto a read-only field to show which one wins: the pick list and
    // the pick-up give way, the ellipsis stays.
    center.FieldProps().AddProp("sCarNum")->SetFlags(fpReadOnly | fpPickList | fpEllipsis | fpPickUp);
    *center.FieldProps().FindProp("sCarNum")->PickList() = {"a"};
    center.FieldProps().AddProp("sCarNote")->SetFlags(fpPickList | fpPickUpOnChange | fpNoTyping);
    *center.FieldProps().FindProp("sCarNote")->PickList() = {"b", "c"};
    // The data source is attached only after the field records are filled in, so they are already
    // there when the controller first meets the open dataset.
    center.SetDataSource(&datesSource);
    struct Case {
        const char* Field;
        TCVEditEnterLimit Limit;
        TCVEditBtn Btn;
        TCVEditBtnAction Action;
        bool NoKeyBoard, ActionOnChange;
        QStringList Strings;
    } cases[] = {
        {"dDate", elDateMask, ebDate, baPickUpCalendar, false, false, {}},
        {"iCarRun", elInt, ebNone, baNone, false, false, {}},
        {"fWorkRubleCost", elFloat, ebNone, baNone, false, false, {}},
        // Read-only: no pick list and no pick-up button, but the ellipsis stays.
        {"sCarNum", elNone, ebDoProc, baNone, true, false, {}},
        {"sCarNote", elNone, ebPickUp, baPickUpStringList, true, true, {"b", "c"}},
    };
    for (const Case& c : cases) {
        TCVEditProperties props(nullptr);
        // The bit is set beforehand, so a case expecting false proves that the setup clears it and
        // does not merely leave it unset.
        props.Opts |= eoBtnActionOnChange;
        center.SetupInplaceProperties(&props, dates.FindField(c.Field));
        EXPECT_EQ(props.EnterLimitation, c.Limit) << c.Field;
        EXPECT_EQ(props.BtnType, c.Btn) << c.Field;
        EXPECT_EQ(props.BtnAction, c.Action) << c.Field;
        EXPECT_EQ((props.Opts & eoNoKeyBoard) != 0, c.NoKeyBoard) << c.Field;
        EXPECT_EQ((props.Opts & eoBtnActionOnChange) != 0, c.ActionOnChange) << c.Field;
        EXPECT_EQ(props.Strings, c.Strings) << c.Field;
        // A click handler is needed for an ellipsis button or for an action on change. The note
        // field therefore has one although its button is ebPickUp, while the date field, with
        // ebDate, has none.
        EXPECT_EQ(props.OnBtnClick != nullptr, c.Btn == ebDoProc || c.ActionOnChange) << c.Field;
    }
    TCVEditProperties plain(nullptr);
    // The plain setup gives the same field its pick list but no click handler, although its flags
    // ask for an action on change.
    center.SetupEditProperties(&plain, dates.FindField("sCarNote"));
    EXPECT_EQ(plain.BtnType, ebPickUp) << "a pick list without the field buttons";
    EXPECT_FALSE(plain.OnBtnClick);
    // Detaches the controller while the data source and the dataset are both still alive.
    center.SetDataSource(nullptr);
}

namespace {

// A column dialog for the controller's hook: hides the fields named, switches autofit.
class TFakeColumns : public TCVColumnDialog {
public:
    // Box is created as a child of the widget held by Owner, so Owner has to stay declared before
    // Box: members are initialised in the order of declaration.
    TFakeColumns() : Owner(new QWidget), Box(new QWidget(Owner.get())) {
        auto* ok = new QPushButton("&OK", Box);
        ok->setObjectName("ok");
        // The window is looked up at the click and not here, because by then the panel sits inside
        // the host dialog, which is the one to accept.
        QObject::connect(ok, &QPushButton::clicked, [this] { qobject_cast<QDialog*>(Box->window())->accept(); });
        (new QVBoxLayout(Box))->addWidget(ok);
    }
    QWidget* Form() override { return Owner.get(); }
    QWidget* Panel() override { return Box; }
    QString Caption() const override { return "Настройка"; }
    void Clear() override { Hidden.clear(), Shown.clear(); }
    // Appends to one of the two lists, so both keep the order in which the controller offers the
    // fields.
    void AddField(TField* field, bool hidden) override { (hidden ? Hidden : Shown).push_back(field); }
    void SetAutoFit(bool value) override { Fit = value; }
    bool AutoFit() const override { return Fit; }
    std::vector<TField*> HiddenFields() const override { return Hidden; }
    std::vector<TField*> VisibleFields() const override { return Shown; }

    std::unique_ptr<QWidget> Owner;
    // Not owned through this pointer: Qt's parent and child rule governs the widget's lifetime.
    QWidget* Box;
    std::vector<TField*> Hidden, Shown;
    bool Fit = false;
};

} // namespace

TEST_F(CenterTest, ColumnDialogHidesTheChosenColumnsAndSwitchesAutofit) {
    // Checked before a factory is set. Without one the call returns false and opens no window.
    EXPECT_FALSE(Center.ConfigDlg(&Window)) << "no column dialog registered";
    TFakeColumns* fake = nullptr;
    // The factory hands the dialog over to the controller and keeps only a plain pointer for the
    // test. That pointer is good just while the dialog lives, so it is used only inside the
    // callback.
    SetColumnDialogFactory([&fake] {
        auto dialog = std::make_unique<TFakeColumns>();
        fake = dialog.get();
        return dialog;
    });
    Center.FieldProps().FindProp("sCarOwner")->SetFlags(0xE00 | fpUserHideable);
    std::vector<TCenterEvent> events;
    Center.OnEvent = [&](TCVDSCenter&, TCenterEvent e) { events.push_back(e); };
    OnModal("CVDBColumnsHost", [&](QDialog* host) {
        EXPECT_EQ(host->windowTitle(), "Настройка");
        ASSERT_EQ(fake->Shown.size(), 2u) << "the user-hideable fields, in field order";
        EXPECT_EQ(fake->Shown[0]->FieldName(), "sCarOwner");
        EXPECT_EQ(fake->Shown[1]->FieldName(), "sCarNote");
        // Plays the user moving all the columns across: the two shown fields become the hidden
        // ones and the shown list is left empty.
        std::swap(fake->Hidden, fake->Shown);
        fake->Fit = true;
        QTest::mouseClick(host->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    EXPECT_TRUE(Center.ConfigDlg(&Window));
    EXPECT_FALSE(Cars.FieldByName("sCarOwner").Visible());
    EXPECT_FALSE(Cars.FieldByName("sCarNote").Visible());
    EXPECT_TRUE(Center.HasOpt(dsoAutoColWidths));
    // Hiding columns may send notifications as well, so the change of options is searched for
    // among them.
    EXPECT_NE(std::find(events.begin(), events.end(), ceDSOptsChanged), events.end());
    // The factory outlives the test and its lambda refers to a local variable, so it must be taken
    // out before the test returns.
    SetColumnDialogFactory(nullptr);
}

// Uses no fixture, because that one holds a controller of its own and the count could then never
// fall to zero.
TEST(CenterShared, SharedObjectsAreFreedWithTheLastController) {
    ASSERT_FALSE(TCVCenterShared::AnyAlive());
    {
        TCVDSCenter first;
        {
            TCVDSCenter second;
            // Touching each accessor is enough to create its object. The results are not needed,
            // only the fact that something shared is alive.
            TCVCenterShared::EditPool();
            TCVCenterShared::OrderHost();
            TCVCenterShared::FieldMenu();
            EXPECT_EQ(TCVCenterShared::CenterCount(), 2);
        }
        EXPECT_TRUE(TCVCenterShared::AnyAlive()) << "one controller still lives";
    }
    EXPECT_EQ(TCVCenterShared::CenterCount(), 0);
    EXPECT_FALSE(TCVCenterShared::AnyAlive());
}

TEST(CenterShortCuts, TheSharedTableParsesItsTextsOnce) {
    // One case is a table index, a pressed key with its modifiers, and the expected verdict. The
    // keypad's Enter counts as Return for index 2, Delete without Ctrl fails for index 3, and key
    // 0 matches neither index 0 nor 15.
    struct Case {
        int Index;
        int Key;
        Qt::KeyboardModifiers Mods;
        bool Matches;
    } cases[] = {
        {1, Qt::Key_Insert, Qt::ControlModifier, true},
        {2, Qt::Key_Return, Qt::ControlModifier, true},
        {2, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, true},
        {16, Qt::Key_Return, Qt::ControlModifier, true},
        {3, Qt::Key_Delete, Qt::ControlModifier, true},
        {3, Qt::Key_Delete, Qt::NoModifier, false},
        {7, Qt::Key_F3, Qt::ShiftModifier, true},
        {6, Qt::Key_F3, Qt::ShiftModifier, false},
        {10, Qt::Key_F, Qt::ControlModifier, true},
        {14, Qt::Key_F9, Qt::ControlModifier, true},
        {0, 0, Qt::NoModifier, false},
        {15, 0, Qt::NoModifier, false},
        {17, Qt::Key_F9, Qt::NoModifier, false},
    };
    // The index is printed on failure, since a bare true or false would not tell which entry went
    // wrong.
    for (const Case& c : cases) EXPECT_EQ(IsDBShortCut(c.Index, c.Key, c.Mods), c.Matches) << c.Index;
    // Equal addresses mean that both calls return the same stored entry and not a freshly parsed
    // copy.
    EXPECT_EQ(&DBShortCut(4), &DBShortCut(4));
    EXPECT_STREQ(DBShortCut(12).Text, "Ctrl+Q");
    EXPECT_EQ(DBShortCut(12).ShortCut, QKeySequence("Ctrl+Q"));
}
