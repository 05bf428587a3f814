// The generated record edit window: its rows and their layout, the keyboard walk, and values the
// field refuses.
#include "CenterFixture.h"

#include "framework/TCVFrameworkSettings.h"

#include "controls/TCVLabel.h"

#include <gtest/gtest.h>

namespace {

// Adds nothing to the inherited fixture. RecordEdit returns only after its window has closed, so
// each test first hands OnModal a script that drives the window, then opens it, and checks the
// database or the message boxes afterwards.
class EditWindowTest : public CenterFixture {};

} // namespace

TEST_F(EditWindowTest, RowsFollowTheFieldsAndTheLayoutRules) {
    TFieldProp* note = Center.FieldProps().FindProp("sCarNote");
    // Adds a flag to those already there; hidden in the grid alone, the field must still get a row
    // in the window.
    note->SetFlags(note->Flags() | fpGridHidden);
    Center.FieldProps().FindProp("sCarOwner")->SetFlags(0xE00 | fpEditHidden);
    // The flags are changed first and the dataset reopened after, so the window is built over a
    // dataset opened with them.
    Cars.Close();
    Cars.Open();
    OnModal("CVDSEditWCl", [&](QDialog* host) {
        // A failed ASSERT leaves only this script, not the test around it.
        ASSERT_TRUE(WaitEditing(host, "sCarNum"));
        QStringList captions;
        int w = 0;
        for (TCVLabel* label : host->findChildren<TCVLabel*>(QRegularExpression("^lbl"))) {
            captions << label->text();
            // w is the width of the widest caption; every horizontal position below is worked out
            // from it.
            w = std::max(w, label->fontMetrics().horizontalAdvance(label->text()));
        }
        EXPECT_EQ(captions, (QStringList{"Номер. гос.", "Марка", "Пробег", "Примечание"}))
            << "no rows for hidden keys and fields hidden in the window; grid-hidden fields get one";
        auto* num = host->findChild<TCVLabel*>("lblsCarNum");
        auto* firm = host->findChild<TCVLabel*>("lblsCarFirm");
        // Of the two fields compared, sCarNum is the required one and its label takes the other
        // colour.
        EXPECT_EQ(num->palette().color(QPalette::WindowText), FrameworkSettings().RequiredLabelColor);
        EXPECT_EQ(firm->palette().color(QPalette::WindowText), FrameworkSettings().LabelColor);

        TCVDBText* numValue = ValueOf(host, "sCarNum");
        TCVDBText* firmValue = ValueOf(host, "sCarFirm");
        // With w = 80 the label runs from 10 to 100, the value from 100 to 400, the buttons from
        // 410 to 500, and the window is 510 wide.
        EXPECT_EQ(num->geometry(), QRect(10, 10, w + 10, num->height()));
        EXPECT_EQ(numValue->geometry(), QRect(w + 20, 10, 300, num->height()));
        // QRect::bottom() is the last row inside the rectangle, hence the + 1; the 5 is the gap
        // between rows. A label 20 high at y = 10 has its bottom at 29, so the next one starts at
        // 35.
        EXPECT_EQ(firm->y(), num->geometry().bottom() + 1 + 5);
        EXPECT_EQ(firmValue->text(), "Лада");
        QPushButton* ok = Button(host, "oBtnOK");
        QPushButton* cancel = Button(host, "oBtnCancel");
        EXPECT_EQ(ok->geometry(), QRect(w + 330, 10, 90, 30));
        EXPECT_EQ(cancel->geometry(), QRect(w + 330, 50, 90, 30));
        EXPECT_EQ(ok->text(), "&OK");
        EXPECT_EQ(cancel->text(), "О&тмена");
        EXPECT_FALSE(ok->isDefault());
        EXPECT_FALSE(cancel->isDefault());
        EXPECT_EQ(host->width(), w + 330 + 90 + 10);
        const int lastBottom = ValueOf(host, "sCarNote")->geometry().bottom() + 1;
        // The two buttons end at 80, so with a margin of 10 the window is never lower than 90,
        // however few rows it has.
        EXPECT_EQ(host->height(), std::max(lastBottom + 10, 90));
        EXPECT_EQ(EditorOf(host)->geometry(), numValue->geometry()) << "the editor covers the value being edited";
    });
    Center.RecordEdit(&Window);
}

TEST_F(EditWindowTest, KeyboardWalksTheValuesThenTheButtons) {
    OnModal("CVDSEditWCl", [&](QDialog* host) {
        ASSERT_TRUE(WaitEditing(host, "sCarNum"));
        // One editor serves all the values and moves from one to the next, so this pointer stays
        // good for the whole walk.
        TCVDBEdit* editor = EditorOf(host);
        // The order of the fields here is the order Tab must follow, starting from sCarNum.
        for (const char* field : {"sCarFirm", "sCarOwner", "iCarRun", "sCarNote"}) {
            QTest::keyClick(editor, Qt::Key_Tab);
            EXPECT_TRUE(WaitEditing(host, field)) << field;
        }
        // Down leaves the last value just as Tab would.
        QTest::keyClick(editor, Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), Button(host, "oBtnOK")) << "after the last value: OK";
        QTest::keyClick(Button(host, "oBtnOK"), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Button(host, "oBtnCancel"));
        QTest::keyClick(Button(host, "oBtnCancel"), Qt::Key_Tab);
        EXPECT_TRUE(WaitEditing(host, "sCarNum")) << "round to the first value";
        // The walk is a ring: stepping back from the first value lands on Cancel, the last stop.
        QTest::keyClick(editor, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), Button(host, "oBtnCancel"));
        QTest::keyClick(Button(host, "oBtnCancel"), Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), Button(host, "oBtnOK"));
        QTest::keyClick(Button(host, "oBtnOK"), Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_TRUE(WaitEditing(host, "sCarNote")) << "back into the last value";
        // Goes on from the last value to OK and then to Cancel, so that Return falls on Cancel and
        // closes the window.
        QTest::keyClick(editor, Qt::Key_Tab);
        QTest::keyClick(Button(host, "oBtnOK"), Qt::Key_Tab);
        QTest::keyClick(Button(host, "oBtnCancel"), Qt::Key_Return);
        EXPECT_FALSE(host->isVisible()) << "Enter presses the focused button";
    });
    Center.RecordEdit(&Window);
}

TEST_F(EditWindowTest, AValueTheFieldRefusesKeepsTheEditorOnIt) {
    TSaDs dates;
    dates.SetSaDb(&Db);
    dates.SetDsType(dsTable);
    dates.SetTblNames("tblDates");
    dates.SetTblKeys("idRec");
    TDataSource source(&dates);
    dates.Open();
    TCVDSCenter center;
    center.FieldProps().AddProp("idRec")->SetFlags(fpHidden);
    center.FieldProps().AddProp("dDate")->Caption = "Дата";
    center.SetDataSource(&source);

    // Answers in the order the boxes come: the error after Tab, the error after OK, and at last
    // the question whether to save.
    TBoxAnswers boxes({"ОК", "ОК", "Да"});
    OnModal("CVDSEditWCl", [&](QDialog* host) {
        ASSERT_TRUE(WaitEditing(host, "dDate"));
        TCVDBEdit* editor = EditorOf(host);
        EXPECT_EQ(editor->CVExtension()->EnterLimitation(), elDateMask);
        // Only digits are typed and the mask puts in the dots. The text is well formed, but
        // February has no 31st, so the refusal comes from writing the field and not from the
        // editor.
        TypeText(editor, "31022024");
        EXPECT_EQ(editor->text(), "31.02.2024");
        QTest::keyClick(editor, Qt::Key_Tab); // leaves for OK: the error comes once the focus settles
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.Seen().size() == 1; }));
        EXPECT_TRUE(WaitEditing(host, "dDate")) << "back on the value it could not write";
        EXPECT_EQ(editor->text(), "31.02.2024");
        // The value is still refused, so OK must raise the count from one box to two and leave the
        // window open.
        QTest::mouseClick(Button(host, "oBtnOK"), Qt::LeftButton);
        EXPECT_EQ(boxes.Seen().size(), 2u) << "OK reports the refused value once";
        EXPECT_TRUE(host->isVisible());
        // The editor has to be back on the date before typing, or the keys would go elsewhere.
        ASSERT_TRUE(WaitEditing(host, "dDate"));
        editor->selectAll();
        TypeText(editor, "28022024");
        QTest::mouseClick(Button(host, "oBtnOK"), Qt::LeftButton);
    });
    center.RecordEdit(&Window);
    // The boxes are read by index below, so their number is asserted first.
    ASSERT_EQ(boxes.Seen().size(), 3u);
    EXPECT_EQ(boxes.Seen()[0].Caption, "Ошибка");
    EXPECT_TRUE(boxes.Seen()[0].Text.contains("31.02.2024")) << boxes.Seen()[0].Text.toStdString();
    EXPECT_EQ(boxes.Seen()[2].Text, "Внести изменения?");
    // Read from the table itself, which shows that the corrected date was stored and not merely
    // accepted.
    EXPECT_EQ(Str("select dDate from tblDates where idRec = 1"), "28.02.2024");
    center.SetDataSource(nullptr);
}

TEST_F(EditWindowTest, ABooleanFieldIsASquareCheckBoxThatSetsTheFieldAtOnce) {
    Exec("CREATE TABLE tblFlags (idRec INTEGER PRIMARY KEY, sName VARCHAR(20), bDone BIT)");
    Exec("INSERT INTO tblFlags (idRec, sName, bDone) VALUES (1, 'Мойка', 0)");
    TSaDs flags;
    flags.SetSaDb(&Db);
    flags.SetDsType(dsTable);
    flags.SetTblNames("tblFlags");
    flags.SetTblKeys("idRec");
    TDataSource source(&flags);
    flags.Open();
    TCVDSCenter center;
    center.FieldProps().AddProp("idRec")->SetFlags(fpHidden);
    center.FieldProps().AddProp("bDone")->Caption = "Готово";
    center.SetDataSource(&source);
    // The rest makes sense only if the BIT column is taken for a boolean field.
    ASSERT_EQ(flags.FieldByName("bDone").DataType(), ftBoolean);

    // The single answer is for the question about saving; ticking the box must raise none.
    TBoxAnswers boxes({"Да"});
    OnModal("CVDSEditWCl", [&](QDialog* host) {
        ASSERT_TRUE(WaitEditing(host, "sName"));
        TCVDBText* done = ValueOf(host, "bDone");
        EXPECT_EQ(done->width(), done->height()) << "a square as high as the row";
        EXPECT_TRUE(done->CVExtension()->HasOpt(loCheckBox));
        // The check box keeps its state as text, "0" or "1", which is what the checks below
        // compare.
        EXPECT_EQ(done->text(), "0");
        QTest::keyClick(EditorOf(host), Qt::Key_Tab);
        ASSERT_TRUE(WaitEditing(host, "bDone"));
        EXPECT_EQ(EditorOf(host)->text(), "0") << "reaching the check box does not toggle it";
        EXPECT_FALSE(flags.FieldByName("bDone").AsBoolean());
        // Space toggles it, and the field is read while the editor is still there, before any move
        // or OK could have written it.
        QTest::keyClick(EditorOf(host), Qt::Key_Space);
        EXPECT_TRUE(flags.FieldByName("bDone").AsBoolean()) << "the field follows the check box at once";
        EXPECT_EQ(done->text(), "1");
        QTest::mouseClick(Button(host, "oBtnOK"), Qt::LeftButton);
    });
    center.RecordEdit(&Window);
    EXPECT_EQ(boxes.Seen().size(), 1u);
    // The stored row started as 0, so 1 here means that OK saved the change.
    EXPECT_EQ(Int("select bDone from tblFlags where idRec = 1"), 1);
    center.SetDataSource(nullptr);
}
