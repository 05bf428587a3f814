/*
 * Checks labels that are edited in place by one shared line edit, and how labels draw themselves.
 * The fixture attaches three labels to the editor, which lies over the label being edited, takes
 * on its settings and writes each change back to the caption. Tab, Enter and the arrows walk
 * through the labels in their tab order, and the focus passes to the neighbouring control at the
 * end. Drawing tests render a label to an image and count or compare pixels. The remaining tests
 * cover automatic height, stored tab orders, null parents and the grid's in-place editor.
 */
#include "controls/TCVLabel.h"
#include "controls/TCVEditLabel.h"
#include "controls/TCVEditLabelExtension.h"
#include "controls/TCVEditProperties.h"
#include "controls/TCVGridEditExtension.h"
#include "controls/TCVInplaceEditor.h"

#include "QtTestApp.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Builds a label owned by its parent. The extension is switched on before its shape, style and
// options are set; with loCanEdit among the options the label also has edit properties, which
// callers use right away.
TCVLabel* MakeLabel(QWidget* parent, const QString& caption, const QRect& bounds, TCVLabelOpts opts,
                    TCVLabelShape shape = lshBottom, TCVLabelStyle style = lsSunk) {
    auto* label = new TCVLabel(caption, parent);
    label->setGeometry(bounds);
    label->SetHasCVExtension(true);
    label->CVExtension()->SetCVShape(shape);
    label->CVExtension()->SetCVStyle(style);
    label->CVExtension()->SetOpts(opts);
    return label;
}

// One fixed pixel format makes two renderings comparable and gives Drawn opaque pixels.
QImage Render(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// How many pixels of the area differ from the window colour.
int Drawn(const QImage& image, const QRect& area) {
    int n = 0;
    // rgb() gives full alpha, and so does pixel() on an RGB32 image, so the comparison below
    // depends on colour alone.
    const QRgb bg = QApplication::palette().color(QPalette::Window).rgb();
    // QRect's bottom and right are the last row and column inside the area, hence "<=". The area
    // must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += image.pixel(x, y) != bg;
    return n;
}

// A dialog: an edit, three editable labels sharing one editor, and a button after them.
class TCVLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Window.resize(300, 200);
        // Qt's tab chain follows the order of creation, so the edit, the label editor and the
        // button must be created in this order for the Tab tests.
        Before = new QLineEdit(&Window);
        Before->setObjectName("before");
        Before->setGeometry(10, 5, 100, 20);
        Editor = new TCVEditLabel(&Window);
        for (int i = 0; i < 3; ++i) {
            Labels[i] =
                MakeLabel(&Window, QString("Значение %1").arg(i + 1), QRect(10, 40 + i * 30, 200, 22), loCanEdit);
            Labels[i]->setObjectName(QString("label%1").arg(i + 1));
            // Attaches the label to the shared editor; the order of attaching gives the tab orders
            // 0, 1 and 2.
            Props(i)->SetEditor(Editor);
        }
        After = new QPushButton("OK", &Window);
        After->setObjectName("after");
        After->setGeometry(10, 150, 80, 25);
        Window.show();
        QApplication::setActiveWindow(&Window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
    }

    // Valid only while the label has its extension and can be edited.
    TCVEditProperties* Props(int i) { return Labels[i]->CVExtension()->CVEditProperties(); }
    TCVEditLabelExtension* Ext() { return Editor->LabelExtension(); }
    QWidget* Focused() { return QApplication::focusWidget(); }

    QWidget Window;
    QLineEdit* Before = nullptr;
    TCVEditLabel* Editor = nullptr;
    TCVLabel* Labels[3] = {};
    QPushButton* After = nullptr;
};

} // namespace

TEST_F(TCVLabelTest, TabAndShiftTabWalkTheLabelsThenLeaveForTheNextControl) {
    EXPECT_EQ(Ext()->LabelCount(), 3);
    EXPECT_EQ(Props(2)->TabOrder(), 2);
    // Qt's Tab skips hidden widgets, so the idle editor stays visible with an empty size and can
    // still receive the focus.
    EXPECT_TRUE(Editor->isVisible());
    EXPECT_EQ(Editor->size(), QSize(0, 0)); // unseen until a label is edited

    Before->setFocus();
    // Entering by Tab picks the first label: the editor moves over it, loads its caption and
    // selects all of it.
    QTest::keyClick(Before, Qt::Key_Tab);
    EXPECT_EQ(Focused(), Editor);
    EXPECT_EQ(GetEditedLabel(Editor), Labels[0]);
    EXPECT_EQ(Editor->geometry(), Labels[0]->geometry());
    EXPECT_EQ(Editor->text(), "Значение 1");
    EXPECT_EQ(Editor->selectedText(), "Значение 1");

    QTest::keyClick(Editor, Qt::Key_Tab);
    EXPECT_EQ(GetEditedLabel(Editor), Labels[1]);
    EXPECT_EQ(Editor->geometry(), Labels[1]->geometry());
    QTest::keyClick(Editor, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(GetEditedLabel(Editor), Labels[0]);
    // Enter and Down both step forward like Tab, so the two keys lead from label 0 to label 2.
    QTest::keyClick(Editor, Qt::Key_Return);
    QTest::keyClick(Editor, Qt::Key_Down);
    EXPECT_EQ(GetEditedLabel(Editor), Labels[2]);

    // There is no label after the last one, so the focus leaves for the button and the editor
    // shrinks to nothing again.
    QTest::keyClick(Editor, Qt::Key_Tab);
    EXPECT_EQ(Focused(), After);
    EXPECT_EQ(GetEditedLabel(Editor), nullptr);
    EXPECT_EQ(Editor->size(), QSize(0, 0));

    // Coming back with Shift+Tab starts from the last label.
    QTest::keyClick(After, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), Editor);
    EXPECT_EQ(GetEditedLabel(Editor), Labels[2]);
    QTest::keyClick(Editor, Qt::Key_Up);
    EXPECT_EQ(GetEditedLabel(Editor), Labels[1]);
}

TEST_F(TCVLabelTest, ActivatingALabelNeverChangesItsValue) {
    // A plain label, a check box and a date, as the settings dialog has them.
    Props(1)->EnterLimitation = elCheckBox;
    Labels[1]->setText("1");
    Props(2)->EnterLimitation = elDateMask;
    Labels[2]->setText("01.02.2005");

    Before->setFocus();
    QTest::keyClick(Before, Qt::Key_Tab);
    EXPECT_EQ(GetEditedLabel(Editor), Labels[0]);
    QTest::keyClick(Editor, Qt::Key_Tab);
    EXPECT_EQ(GetEditedLabel(Editor), Labels[1]);
    EXPECT_EQ(Labels[1]->text(), "1");
    EXPECT_TRUE(Ext()->IsChecked());
    QTest::keyClick(Editor, Qt::Key_Tab);
    EXPECT_EQ(GetEditedLabel(Editor), Labels[2]);
    EXPECT_EQ(Labels[2]->text(), "01.02.2005");
    EXPECT_EQ(Editor->text(), "01.02.2005");
    QTest::keyClick(Editor, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Labels[1]->text(), "1");
    EXPECT_EQ(Labels[0]->text(), "Значение 1");

    // A time reached from the plain label.
    Props(2)->EnterLimitation = elTimeMask;
    Labels[2]->setText("09:30");
    // Steps back to the plain label, so the walk to the time label passes through the check box
    // once more.
    QTest::keyClick(Editor, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(GetEditedLabel(Editor), Labels[0]);
    QTest::keyClick(Editor, Qt::Key_Tab);
    QTest::keyClick(Editor, Qt::Key_Tab);
    EXPECT_EQ(GetEditedLabel(Editor), Labels[2]);
    EXPECT_EQ(Labels[2]->text(), "09:30");

    // Pressing the mouse on the check box activates it as it is; the user's click then toggles it.
    QTest::mouseClick(After, Qt::LeftButton);
    EXPECT_EQ(GetEditedLabel(Editor), nullptr);
    QTest::mousePress(Labels[1], Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(GetEditedLabel(Editor), Labels[1]);
    EXPECT_EQ(Labels[1]->text(), "1");
    // The press has put the editor over the label, so the release goes to the editor. Both have
    // the same geometry, so the same point fits, and this release is what turns "1" into "0".
    QTest::mouseRelease(Editor, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(Labels[1]->text(), "0");
}

TEST_F(TCVLabelTest, ClickingALabelEditsItWithTheCaretWhereClicked) {
    // At 190 of 200 pixels the click is right of the short caption, so the caret lands at its end.
    // Unlike entering by Tab, a click selects nothing.
    QTest::mouseClick(Labels[1], Qt::LeftButton, Qt::NoModifier, QPoint(190, 10));
    EXPECT_EQ(Focused(), Editor);
    EXPECT_EQ(GetEditedLabel(Editor), Labels[1]);
    EXPECT_FALSE(Editor->hasSelectedText());
    EXPECT_EQ(Editor->cursorPosition(), Editor->text().size());
}

TEST_F(TCVLabelTest, ADisabledLabelIsSkippedAndCannotBeClicked) {
    Labels[1]->setEnabled(false);
    QTest::mouseClick(Labels[1], Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(GetEditedLabel(Editor), nullptr);

    QTest::mouseClick(Labels[0], Qt::LeftButton);
    EXPECT_EQ(GetEditedLabel(Editor), Labels[0]);
    // Label 1 is disabled, so Tab goes from label 0 straight to label 2.
    QTest::keyClick(Editor, Qt::Key_Tab);
    EXPECT_EQ(GetEditedLabel(Editor), Labels[2]);

    // Disabling the label being edited releases it.
    Labels[2]->setEnabled(false);
    EXPECT_EQ(GetEditedLabel(Editor), nullptr);
    EXPECT_TRUE(Editor->isVisible());
    // Labels 1 and 2 are disabled already, so hiding this one leaves nothing to edit and the
    // editor hides, which also takes it out of the Tab order. Enabling any label brings it back.
    Labels[0]->hide();
    EXPECT_FALSE(Editor->isVisible()); // no label left to edit
    Labels[1]->setEnabled(true);
    EXPECT_TRUE(Editor->isVisible());
}

TEST_F(TCVLabelTest, TypingChangesTheCaptionAfterEveryKey) {
    QStringList changes;
    Labels[0]->CVExtension()->OnChange = [&](QLabel* label) { changes << label->text(); };
    QTest::mouseClick(Labels[0], Qt::LeftButton);
    // With everything selected, the first letter replaces the old caption, so the first change
    // reported is "В" alone.
    Editor->selectAll();
    TypeText(Editor, "ВАЗ");
    EXPECT_EQ(Labels[0]->Caption(), "ВАЗ");
    EXPECT_EQ(changes, QStringList({"В", "ВА", "ВАЗ"}));

    // A caption set from outside reaches the editor.
    Labels[0]->SetCaption("ГАЗ");
    EXPECT_EQ(Editor->text(), "ГАЗ");
    EXPECT_EQ(changes.last(), "ГАЗ");
}

TEST_F(TCVLabelTest, PasswordLabelsShowStarsAndTheEditorHidesTheText) {
    // SetOpts replaces the whole set, so loCanEdit is repeated; without it the label would be
    // detached from the editor.
    Labels[2]->CVExtension()->SetOpts(loCanEdit | loPassword);
    Labels[2]->SetCaption("abc");
    // A plain label reading "***" with the same size and frame serves as the reference picture for
    // the password "abc", one star for each character.
    TCVLabel stars("***", &Window);
    stars.setGeometry(Labels[2]->geometry());
    stars.SetHasCVExtension(true);
    stars.CVExtension()->SetCVShape(lshBottom);
    stars.CVExtension()->SetCVStyle(lsSunk);
    EXPECT_EQ(Render(Labels[2]), Render(&stars));

    QTest::mouseClick(Labels[2], Qt::LeftButton);
    EXPECT_EQ(Editor->echoMode(), QLineEdit::Password);
    // The star comes from a style set on the editor, so it matches what the label draws.
    EXPECT_EQ(Editor->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, Editor), '*');
    EXPECT_EQ(Editor->text(), "abc");
    // Moves to a label without loPassword, which must give back both the normal echo mode and the
    // application's style.
    QTest::keyClick(Editor, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Editor->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(Editor->style(), QApplication::style());
}

TEST_F(TCVLabelTest, TheEditorTakesEachLabelsSettingsAndColour) {
    // Without SelfColor the editor shows its own highlight, the cyan checked below, while it is on
    // this label.
    Props(1)->SelfColor = false;
    Props(1)->BtnType = ebPickUp;
    Props(1)->BtnAction = baPickUpStringList;
    Props(1)->Strings = QStringList({"Да", "Нет"});
    Props(1)->EnterLimitation = elInt;
    Labels[1]->setToolTip("Число");
    // Read before any label is active, to compare with after the editor has moved on.
    const QColor own = Editor->palette().color(QPalette::Base);

    QTest::mouseClick(Labels[1], Qt::LeftButton);
    EXPECT_EQ(Editor->palette().color(QPalette::Base), QColor(0, 255, 255));
    EXPECT_EQ(Ext()->BtnType(), ebPickUp);
    EXPECT_EQ(Ext()->BtnAction(), baPickUpStringList);
    EXPECT_EQ(Ext()->ExtStringList(), QStringList({"Да", "Нет"}));
    EXPECT_TRUE(Ext()->HasOpt(eoExtStrings));
    EXPECT_TRUE(Ext()->ButtonVisible());
    EXPECT_EQ(Editor->toolTip(), "Число");
    Editor->selectAll();
    // elInt refuses the "x", so "4x2" reaches the caption as "42".
    QTest::keyClicks(Editor, "4x2");
    EXPECT_EQ(Labels[1]->Caption(), "42");

    // Label 2 has default properties; nothing of label 1's button, limitation or colour may
    // remain.
    QTest::keyClick(Editor, Qt::Key_Tab);
    EXPECT_EQ(Editor->palette().color(QPalette::Base), own);
    EXPECT_EQ(Ext()->BtnType(), ebNone);
    EXPECT_EQ(Ext()->EnterLimitation(), elNone);
}

TEST_F(TCVLabelTest, CheckBoxLabelsShowAMarkOnlyWhenTrue) {
    TCVLabel* box = MakeLabel(&Window, "1", QRect(220, 40, 22, 22), loCheckBox, lshRect, lsSunk);
    // Covers pixels 4 to 17 of a 22-pixel box, so the frame is left out and only the mark counts.
    const QRect inside(4, 4, 14, 14);
    EXPECT_GT(Drawn(Render(box), inside), 10);
    box->SetCaption("0");
    EXPECT_EQ(Drawn(Render(box), inside), 0);

    // Edit properties in check-box mode make a check-box label as well, and a blank toggles it.
    Props(0)->EnterLimitation = elCheckBox;
    Labels[0]->SetCaption("0");
    // Press and release both go to the label here, so the click only activates it; the blank then
    // toggles "0" to "1".
    QTest::mouseClick(Labels[0], Qt::LeftButton);
    QTest::keyClick(Editor, Qt::Key_Space);
    EXPECT_EQ(Labels[0]->Caption(), "1");
}

TEST(TCVLabel, AHorizontalLineRunsFromTheCaptionToTheRightEdgeAtMidHeight) {
    QWidget window;
    window.resize(300, 40);
    TCVLabel* label = MakeLabel(&window, "Итого", QRect(0, 0, 200, 20), 0, lshHLine, lsSunk);
    window.show();
    const QImage image = Render(label);
    const int textEnd = QFontMetrics(label->font()).horizontalAdvance("Итого");
    EXPECT_GT(Drawn(image, QRect(0, 0, textEnd, 20)), 10);                                  // the caption
    // The area starts 4 pixels behind the caption and ends at the label's right edge, and every
    // pixel of rows 10 and 11 must be drawn. With a caption 40 pixels wide that is x from 44 to
    // 199, 156 columns and 312 pixels.
    EXPECT_EQ(Drawn(image, QRect(textEnd + 4, 10, 196 - textEnd, 2)), 2 * (196 - textEnd)); // the line
    // Rows 0 to 8 above the line and 12 to 19 below it must be empty.
    EXPECT_EQ(Drawn(image, QRect(textEnd + 4, 0, 196 - textEnd, 9)), 0);
    EXPECT_EQ(Drawn(image, QRect(textEnd + 4, 12, 196 - textEnd, 8)), 0);
}

TEST(TCVLabel, AutoHeightFollowsTheFontAndTheFrame) {
    QFont font;
    // A size in pixels keeps the text height independent of the screen's resolution.
    font.setPixelSize(16);
    const int text = QFontMetrics(font).height();
    // Extra is what the label adds to the font's height: 8 for a rectangle or bottom edge in a
    // sunk or etched style, 6 for the simple style. No frame or a horizontal line also adds 6,
    // even when sunk.
    const struct {
        TCVLabelShape Shape;
        TCVLabelStyle Style;
        int Extra;
    } cases[] = {{lshRect, lsSunk, 8},
                 {lshBottom, lsEtch, 8},
                 {lshRect, lsSimple, 6},
                 {lshNone, lsSunk, 6},
                 {lshHLine, lsSunk, 6}};
    for (const auto& c : cases) {
        TCVLabel label("x");
        label.SetHasCVExtension(true);
        label.CVExtension()->SetCVShape(c.Shape);
        label.CVExtension()->SetCVStyle(c.Style);
        int resized = 0;
        // Set before the options and the font, so that a resize caused by either is counted.
        label.CVExtension()->OnResize = [&](QLabel*) { ++resized; };
        label.CVExtension()->SetOpts(loAutoHeight);
        // The font changes after loAutoHeight is on, so the height must follow later changes too:
        // a text height of 19 with an Extra of 8 gives 27.
        label.setFont(font);
        EXPECT_EQ(label.height(), text + c.Extra) << c.Shape << " " << c.Style;
        EXPECT_GT(resized, 0);
    }
}

TEST(TCVLabel, StoredTabOrdersRearrangeTheWalkOnceAllLabelsAttached) {
    QWidget window;
    TCVEditLabel editor(&window);
    // Announces how many labels will come, so the stored orders are applied only when the third is
    // attached; before that an order of 2 would have no place to go.
    editor.LabelExtension()->SetLabelCount(3);
    TCVLabel* labels[3];
    const int stored[3] = {2, 0, 1};
    for (int i = 0; i < 3; ++i) {
        labels[i] = MakeLabel(&window, QString::number(i), QRect(0, i * 20, 50, 18), loCanEdit);
        // Stored before the label is attached, while it has no editor yet.
        labels[i]->CVExtension()->CVEditProperties()->SetTabOrder(stored[i]);
        labels[i]->CVExtension()->CVEditProperties()->SetEditor(&editor);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(labels[i]->CVExtension()->CVEditProperties()->TabOrder(), stored[i]);
    // Once all labels are attached a new order takes effect at once: label 0 moves from place 2 to
    // the front.
    labels[0]->CVExtension()->CVEditProperties()->SetTabOrder(0);
    EXPECT_EQ(editor.LabelExtension()->LabelAt(0)->Label(), labels[0]);
    // Switching editing off detaches the label.
    labels[1]->CVExtension()->SetOpts(0);
    EXPECT_EQ(editor.LabelExtension()->LabelCount(), 2);
}

TEST(TCVLabel, ExtensionsNeedTheirWidget) {
    try {
        TCVLabelExtension ext(nullptr);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Неверный родитель");
    }
}

TEST(TCVInplaceEditor, CarriesTheGridSettingsAndReportsButtonActions) {
    TCVInplaceEditor editor;
    TCVGridEditExtension* ext = editor.GridExtension();
    EXPECT_TRUE(ext->HasOpt(eoAutoHideBtn));
    EXPECT_TRUE(ext->HasOpt(eoFlatBtn));
    EXPECT_EQ(ext->LeftMargin(), 2);
    EXPECT_EQ(ext->MultiTopMargin(), 2);
    // The spy records only signals sent after it was made, so it comes before the click.
    QSignalSpy done(&editor, &TCVInplaceEditor::ButtonActionDone);
    int clicks = 0;
    ext->OnBtnClick = [&](TCVEditExtension*) { ++clicks; };
    // Runs the action directly, without a mouse event; the callback and the signal must each come
    // exactly once.
    ext->ButtonClick();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(done.count(), 1);
}
