// Multi-line extended edits: the box shown over the line edit, kept in step with it, and the
// edit's rules (navigation, button, limitations, delayed action) working in it.

#include "controls/TCVEdit.h"
#include "controls/TCVEditLabel.h"
#include "controls/TCVEditLabelExtension.h"
#include "controls/TCVEditProperties.h"
#include "controls/TCVGridEditExtension.h"
#include "controls/TCVInplaceEditor.h"
#include "controls/TCVLabel.h"
#include "controls/TCVLabelExtension.h"
#include "controls/TCVPickUpList.h"

#include "ModalHelper.h"
#include "QtTestApp.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The client area of a box: inside its frame, left of a shown vertical scroll bar.
QRect ClientRect(QPlainTextEdit* box) {
    QRect client = box->contentsRect();
    if (box->verticalScrollBar()->isVisible())
        client.setRight(box->verticalScrollBar()->mapTo(box, QPoint(0, 0)).x() - 1);
    return client;
}

// The margins of the formatting rectangle (the viewport) inside the client area.
QMargins FormatMargins(QPlainTextEdit* box) {
    const QRect client = ClientRect(box);
    const QRect text = box->viewport()->geometry();
    return QMargins(text.left() - client.left(), text.top() - client.top(), client.right() - text.right(),
                    client.bottom() - text.bottom());
}

// A window with a single-line edit, a multi-line edit and another single-line edit; the
// multi-line one is focused.
class TCVEditMultiLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&Window);
        for (auto*& e : Edits) {
            e = new TCVEdit(&Window);
            e->SetHasCVExtension(true);
            layout->addWidget(e);
        }
        Edits[1]->setMinimumHeight(90);
        Ext().SetOpts(Ext().Opts() | eoMultyLine);
        Window.resize(220, 200);
        Window.show();
        QApplication::setActiveWindow(&Window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
        Edits[1]->setFocus();
    }

    TCVEditExtension& Ext() { return *Edits[1]->CVExtension(); }
    QPlainTextEdit* Box() { return Ext().MultiLineBox(); }
    QWidget* Focused() const { return QApplication::focusWidget(); }
    // Number of lines the box shows for its text, wrapped lines counted.
    int ShownLines() {
        int lines = 0;
        for (QTextBlock b = Box()->document()->firstBlock(); b.isValid(); b = b.next())
            lines += b.layout()->lineCount();
        return lines;
    }

    QWidget Window;
    TCVEdit* Edits[3] = {};
};

} // namespace

TEST_F(TCVEditMultiLineTest, TypedLinesReachTheEditAndTheEditsTextCaretAndSelectionReachTheBox) {
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Focused(), Box());
    EXPECT_TRUE(Edits[1]->hasFocus());
    Ext().SetOpts(Ext().Opts() & ~eoNavEnter);

    TypeText(Box(), "первая");
    QTest::keyClick(Box(), Qt::Key_Return);
    TypeText(Box(), "вторая");
    QTest::keyClick(Box(), Qt::Key_Return);
    TypeText(Box(), "3");
    EXPECT_EQ(Edits[1]->text(), "первая\nвторая\n3");
    EXPECT_TRUE(Edits[1]->isModified());
    EXPECT_EQ(Box()->blockCount(), 3);
    EXPECT_EQ(Edits[1]->cursorPosition(), 15);
    QTest::keyClick(Box(), Qt::Key_Up);
    EXPECT_EQ(Edits[1]->cursorPosition(), 8);

    // From outside: the text (Windows line breaks become one), the caret, the selection.
    Edits[1]->setText("a\r\nbc");
    EXPECT_EQ(Box()->toPlainText(), "a\nbc");
    EXPECT_EQ(Edits[1]->text(), "a\nbc");
    EXPECT_FALSE(Edits[1]->isModified());
    Edits[1]->setCursorPosition(3);
    EXPECT_EQ(Box()->textCursor().position(), 3);
    Edits[1]->selectAll();
    EXPECT_EQ(Box()->textCursor().selectionStart(), 0);
    EXPECT_EQ(Box()->textCursor().selectionEnd(), 4);

    // Shift+arrows in the box select in the edit too.
    QTest::keyClick(Box(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(Box(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Edits[1]->selectedText(), "a");
}

TEST_F(TCVEditMultiLineTest, EnterAndArrowsLeaveOnlyAsTheNavigationOptionsAndTheCaretLineSay) {
    Edits[1]->setText("one\ntwo\nthree");
    Edits[1]->setCursorPosition(5); // second line

    // Up and Down move inside the box until the first or the last line.
    QTest::keyClick(Box(), Qt::Key_Down);
    EXPECT_EQ(Focused(), Box());
    EXPECT_EQ(Box()->textCursor().block().blockNumber(), 2);
    QTest::keyClick(Box(), Qt::Key_Down);
    EXPECT_EQ(Focused(), Edits[2]);
    QTest::keyClick(Edits[2], Qt::Key_Up);
    EXPECT_EQ(Focused(), Box());
    EXPECT_EQ(Edits[1]->cursorPosition(), 0); // the focus puts the caret at the start
    QTest::keyClick(Box(), Qt::Key_Up);
    EXPECT_EQ(Focused(), Edits[0]);

    // Enter and Shift+Enter move on with eoNavEnter, and break no line.
    QTest::keyClick(Edits[0], Qt::Key_Return);
    EXPECT_EQ(Focused(), Box());
    QTest::keyClick(Box(), Qt::Key_Return);
    EXPECT_EQ(Focused(), Edits[2]);
    QTest::keyClick(Edits[2], Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), Box());
    QTest::keyClick(Box(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), Edits[0]);
    EXPECT_EQ(Edits[1]->text(), "one\ntwo\nthree");

    // Without the options Enter breaks the line and the arrows stay in the box.
    Edits[1]->setFocus();
    Ext().SetOpts(Ext().Opts() & ~(eoNavEnter | eoNavArrows));
    QTest::keyClick(Box(), Qt::Key_Up);
    QTest::keyClick(Box(), Qt::Key_Return);
    EXPECT_EQ(Focused(), Box());
    EXPECT_EQ(Edits[1]->text(), "\none\ntwo\nthree");
    QTest::keyClick(Box(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(Box(), Qt::Key_Down);
    EXPECT_EQ(Focused(), Box());

    // eoNoKeyBoard refuses the new line as it refuses typing.
    Ext().SetOpts(Ext().Opts() | eoNoKeyBoard);
    QTest::keyClick(Box(), Qt::Key_Return);
    TypeText(Box(), "x");
    QTest::keyClick(Box(), Qt::Key_Backspace);
    EXPECT_EQ(Edits[1]->text(), "\none\ntwo\nthree");
}

TEST_F(TCVEditMultiLineTest, WordWrapTurnsSidewaysScrollingOff) {
    Edits[1]->setText(QString("word ").repeated(30));
    EXPECT_TRUE(Box()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(Box()->horizontalScrollBar()->isVisible());

    // Without eoWordWrap: one long line; the view follows the caret to its end.
    EXPECT_EQ(Box()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(ShownLines(), 1);
    EXPECT_GT(Box()->horizontalScrollBar()->maximum(), 0);
    QTest::keyClick(Box(), Qt::Key_End);
    EXPECT_GT(Box()->horizontalScrollBar()->value(), 0);
    EXPECT_GE(Box()->cursorRect().left(), 0); // the caret is at the right edge of the view
    EXPECT_LE(Box()->cursorRect().left(), Box()->viewport()->width());

    // With it: the line wraps within the box and nothing scrolls sideways.
    Ext().SetOpts(Ext().Opts() | eoWordWrap);
    QApplication::processEvents();
    EXPECT_GT(ShownLines(), 2);
    EXPECT_EQ(Box()->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(Box()->horizontalScrollBar()->value(), 0);

    Ext().SetOpts(Ext().Opts() & ~eoWordWrap);
    QApplication::processEvents();
    EXPECT_EQ(ShownLines(), 1);
    EXPECT_GT(Box()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(TCVEditMultiLineTest, TheMarginsAndTheButtonMakeTheFormattingRectangle) {
    Ext().SetBtnType(ebDoProc);
    Ext().SetLeftMargin(5);
    Ext().SetRightMargin(3);
    Ext().SetMultiTopMargin(4);
    Ext().SetMultiBotMargin(6);
    EXPECT_EQ(FormatMargins(Box()), QMargins(5, 4, 16 + 3, 6));

    // The text starts at the top-left of the rectangle; the button is the client area's right edge.
    const QRect client = ClientRect(Box());
    const QRect text = Box()->viewport()->geometry();
    EXPECT_EQ(text.topLeft(), client.topLeft() + QPoint(5, 4));
    EXPECT_EQ(text.right(), client.right() - 16 - 3);
    EXPECT_EQ(text.bottom(), client.bottom() - 6);
    EXPECT_EQ(Ext().ButtonRect(), QRect(client.right() - 15, client.top(), 16, client.height()));
    EXPECT_EQ(Box()->viewport()->mapTo(Box(), Box()->cursorRect().topLeft()), text.topLeft());

    // Without the focus the auto-hidden button gives its width back.
    Edits[0]->setFocus();
    EXPECT_EQ(FormatMargins(Box()), QMargins(5, 4, 3, 6));

    // The caret stays in view when the rectangle shrinks.
    Edits[1]->setFocus();
    QStringList lines;
    for (int i = 0; i < 30; ++i) lines << QString::number(i);
    Edits[1]->setText(lines.join('\n'));
    Edits[1]->setCursorPosition(int(Edits[1]->text().size()));
    Ext().SetMultiBotMargin(30);
    EXPECT_TRUE(Box()->viewport()->rect().contains(Box()->cursorRect().center()));
}

TEST_F(TCVEditMultiLineTest, TheButtonInsideTheRightEdgeIsDrawnAndClickable) {
    Ext().SetBtnType(ebDoProc);
    Edits[1]->setText("abc\ndef");
    Edits[1]->setCursorPosition(2);
    int clicks = 0;
    Ext().OnBtnClick = [&](TCVEditExtension*) { ++clicks; };

    const QRect button = Ext().ButtonRect();
    ASSERT_TRUE(Ext().ButtonVisible());
    EXPECT_LT(button.right(), Box()->verticalScrollBar()->mapTo(Box(), QPoint(0, 0)).x());
    const QImage shot = Box()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(button.topLeft() + QPoint(1, 1)), Box()->palette().color(QPalette::Button));
    EXPECT_EQ(shot.pixelColor(Box()->viewport()->geometry().center()), Box()->palette().color(QPalette::Base));

    QTest::mouseMove(Box(), button.center());
    EXPECT_TRUE(Ext().ButtonHot());
    QTest::mousePress(Box(), Qt::LeftButton, Qt::NoModifier, button.center());
    EXPECT_TRUE(Ext().ButtonPressed());
    QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, button.center());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Edits[1]->cursorPosition(), 2);

    // A click in the text places the caret and is no button click; Ctrl+Enter is.
    QTest::mouseClick(Box()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 3));
    EXPECT_EQ(Edits[1]->cursorPosition(), 0);
    EXPECT_EQ(clicks, 1);
    QTest::keyClick(Box(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(Edits[1]->text(), "abc\ndef");
}

TEST_F(TCVEditMultiLineTest, ThePickUpListReadsTheKeysTypedInTheBox) {
    Ext().SetBtnType(ebPickUp);
    Ext().SetBtnAction(baPickUpStringList);
    Ext().SetExtStrings({"Замена масла", "Шиномонтаж"});
    int finished = 0;
    QObject::connect(Edits[1], &QLineEdit::editingFinished, [&] { ++finished; });
    bool open = false;
    WhenFound<TCVPickUpList>(VisibleTopLevel<TCVPickUpList>, [&](TCVPickUpList*) {
        open = true;
        QTest::keyClick(Box(), Qt::Key_Down);
        QTest::keyClick(Box(), Qt::Key_Down);
        QTest::keyClick(Box(), Qt::Key_Return);
    });
    QTest::keyClick(Box(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(open);
    EXPECT_EQ(Edits[1]->text(), "Шиномонтаж");
    EXPECT_EQ(Box()->toPlainText(), "Шиномонтаж");
    EXPECT_TRUE(Edits[1]->isModified());
    EXPECT_EQ(Focused(), Box());
    EXPECT_EQ(finished, 0);

    // Leaving the box ends the editing as leaving a line edit does.
    Edits[2]->setFocus();
    EXPECT_EQ(finished, 1);
}

TEST_F(TCVEditMultiLineTest, LimitationsAndTheDelayedActionApplyToTyping) {
    int runs = 0;
    Ext().SetEnterLimitation(elInt);
    Ext().SetOpts(Ext().Opts() | eoBtnActionOnChange);
    Ext().OnBtnClick = [&](TCVEditExtension*) { ++runs; };
    TypeText(Box(), "1a-2");
    EXPECT_EQ(Edits[1]->text(), "12");
    EXPECT_TRUE(Ext().ActionPending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 1; }, 20000));
    EXPECT_FALSE(Ext().ActionPending());

    Ext().SetEnterLimitation(elMask);
    Ext().SetEnterMask("99-99");
    TypeText(Box(), "1234");
    EXPECT_EQ(Edits[1]->text(), "12-34");
    EXPECT_EQ(Box()->toPlainText(), "12-34");
}

TEST_F(TCVEditMultiLineTest, SwitchingMultiLineOffOrTheExtensionOffGivesTheLineEditBack) {
    Edits[1]->setText("abc");
    Ext().SetOpts(Ext().Opts() & ~eoMultyLine);
    EXPECT_EQ(Box(), nullptr);
    EXPECT_EQ(Focused(), Edits[1]);
    EXPECT_EQ(Edits[1]->text(), "abc");

    // A check box stays single-line.
    Ext().SetOpts(Ext().Opts() | eoMultyLine);
    EXPECT_EQ(Focused(), Box());
    Ext().SetEnterLimitation(elCheckBox);
    EXPECT_EQ(Box(), nullptr);
    EXPECT_EQ(Focused(), Edits[1]);
    Ext().SetEnterLimitation(elNone);
    ASSERT_NE(Box(), nullptr);

    Edits[1]->SetHasCVExtension(false);
    EXPECT_EQ(Edits[1]->findChild<QPlainTextEdit*>(), nullptr);
    EXPECT_EQ(Focused(), Edits[1]);
}

TEST(TCVInplaceEditor, IsAlwaysMultiLineWithItsMarginsAndNoScrollBars) {
    QWidget grid;
    auto* editor = new TCVInplaceEditor(&grid);
    editor->setFrame(false);
    editor->setGeometry(10, 10, 120, 22);
    grid.resize(200, 60);
    grid.show();
    QApplication::setActiveWindow(&grid);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));

    TCVGridEditExtension* ext = editor->GridExtension();
    EXPECT_EQ(ext->Opts() & eoMultyLine, 0u);
    QPlainTextEdit* box = ext->MultiLineBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(FormatMargins(box), QMargins(2, 2, 0, 0));
    EXPECT_FALSE(box->verticalScrollBar()->isVisible());
    EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::NoWrap);

    int done = 0;
    QObject::connect(editor, &TCVInplaceEditor::ButtonActionDone, [&] { ++done; });
    ext->SetBtnType(ebPickUp);
    editor->setFocus();
    EXPECT_EQ(FormatMargins(box), QMargins(2, 2, 16, 0));
    TypeText(box, "42");
    EXPECT_EQ(editor->text(), "42");
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, ext->ButtonRect().center());
    EXPECT_EQ(done, 1);
}

TEST(TCVEditLabel, WalksIntoAndOutOfAMultiLineLabel) {
    QWidget window;
    window.resize(300, 200);
    auto* before = new QLineEdit(&window);
    before->setGeometry(10, 5, 100, 20);
    auto* editor = new TCVEditLabel(&window);
    TCVLabel* labels[3] = {};
    for (int i = 0; i < 3; ++i) {
        labels[i] = new TCVLabel(QString("Значение %1").arg(i + 1), &window);
        labels[i]->setGeometry(10, 40 + i * 40, 200, i == 1 ? 36 : 22);
        labels[i]->SetHasCVExtension(true);
        labels[i]->CVExtension()->SetOpts(loCanEdit);
        labels[i]->CVExtension()->CVEditProperties()->SetEditor(editor);
    }
    TCVEditProperties* props = labels[1]->CVExtension()->CVEditProperties();
    props->Opts = (props->Opts | eoMultyLine) & ~eoNavEnter;
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto focused = [] { return QApplication::focusWidget(); };

    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(GetEditedLabel(editor), labels[0]);
    EXPECT_EQ(editor->CVExtension()->MultiLineBox(), nullptr);
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(GetEditedLabel(editor), labels[1]);
    QPlainTextEdit* box = editor->CVExtension()->MultiLineBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(focused(), box);
    EXPECT_EQ(box->toPlainText(), "Значение 2");
    EXPECT_EQ(box->geometry(), QRect(QPoint(0, 0), labels[1]->size()));

    // Typing a second line reaches the label; Tab walks on and the editor is single-line again.
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Return);
    TypeText(box, "ещё");
    EXPECT_EQ(labels[1]->text(), "Значение 2\nещё");
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(GetEditedLabel(editor), labels[2]);
    EXPECT_EQ(editor->CVExtension()->MultiLineBox(), nullptr);
    EXPECT_EQ(focused(), editor);
    QTest::keyClick(editor, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(GetEditedLabel(editor), labels[1]);
    ASSERT_NE(editor->CVExtension()->MultiLineBox(), nullptr);
    EXPECT_EQ(focused(), editor->CVExtension()->MultiLineBox());
    QTest::keyClick(focused(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(GetEditedLabel(editor), labels[0]);

    // A password label is edited single-line, with its stars, whatever its options say.
    labels[1]->CVExtension()->SetOpts(loCanEdit | loPassword);
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(GetEditedLabel(editor), labels[1]);
    EXPECT_EQ(editor->CVExtension()->MultiLineBox(), nullptr);
    EXPECT_EQ(editor->echoMode(), QLineEdit::Password);
    EXPECT_EQ(focused(), editor);
}
