/*
 * Drives extended line edits with simulated keys, mouse clicks and clipboard pastes, then checks
 * the text, focus and button state that result. The fixture shows three edits in an active window,
 * focuses the first, and gives back the global format settings after each test. Tests set up an
 * edit through its extension, send events to the edit itself, and read results from both. Popup
 * tests register a handler before the key that opens the list or calendar, because the checks
 * after that key expect the pick to be finished. Two tests at the end need no window and cover
 * creating, copying and removing an extension.
 */
#include "controls/TCVEdit.h"
#include "controls/TCVPickUpCalendar.h"
#include "controls/TCVPickUpList.h"

#include "core/DateTime.h"

#include "ModalHelper.h"
#include "QtTestApp.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A window with three extended edits, the first one focused.
class TCVEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The format settings are global, so the copy is taken before the first change and
        // TearDown puts it back, even when a test has failed.
        Saved = FormatSettings();
        // Time masks and time texts follow this format: "hh:nn" gives the mask "99:99" and texts
        // of five characters such as "09:05".
        FormatSettings().LongTimeFormat = "hh:nn";
        auto* layout = new QVBoxLayout(&Window);
        for (auto*& e : Edits) {
            // The window is the parent and deletes the edits; the array only refers to them.
            e = new TCVEdit(&Window);
            e->SetHasCVExtension(true);
            layout->addWidget(e);
        }
        Window.resize(300, 120);
        Window.show();
        QApplication::setActiveWindow(&Window);
        // Key focus arrives only in an active window, so focus is set after this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
        Edits[0]->setFocus();
    }
    void TearDown() override { FormatSettings() = Saved; }

    // Dereferences the pointer, so it may be used only while the edit has its extension switched
    // on.
    TCVEditExtension& Ext(int i = 0) { return *Edits[i]->CVExtension(); }

    TFormatSettings Saved;
    QWidget Window;
    TCVEdit* Edits[3] = {};
};

} // namespace

TEST_F(TCVEditTest, MasksComeFromTheDateAndTimeFormatsAndClearTheText) {
    Edits[0]->setText("abc");
    // SetUp fixes just the time format; the date part of these masks comes from the settings
    // already in force.
    const struct {
        TCVEditEnterLimit Limit;
        QString Mask;
    } cases[] = {{elDateMask, "99.99.9999"}, {elTimeMask, "99:99"}, {elDateTimeMask, "99.99.9999 99:99"}};
    for (const auto& c : cases) {
        Ext().SetEnterLimitation(c.Limit);
        EXPECT_EQ(Ext().EnterMask(), c.Mask);
        EXPECT_EQ(Edits[0]->text(), "");
        Ext().SetEnterMask("99-99"); // ignored for the date and time kinds
        EXPECT_EQ(Ext().EnterMask(), c.Mask);
    }
}

TEST_F(TCVEditTest, TypingADateFillsTheMaskAndDeletingEveryDigitEmptiesIt) {
    Ext().SetEnterLimitation(elDateMask);
    // Only the eight digits are typed; the mask supplies the dots, so the text has ten characters.
    QTest::keyClicks(Edits[0], "01022005");
    EXPECT_EQ(Edits[0]->text(), "01.02.2005");
    EXPECT_TRUE(Edits[0]->isModified());

    // A letter is refused, and literals cannot be overwritten.
    Edits[0]->setCursorPosition(0);
    QTest::keyClicks(Edits[0], "x");
    EXPECT_EQ(Edits[0]->text(), "01.02.2005");

    // Position 10 is behind the last character. Ten Backspaces pass eight digits and two dots,
    // after which the text reads as empty and not as bare dots.
    Edits[0]->setCursorPosition(10);
    for (int i = 0; i < 10; ++i) QTest::keyClick(Edits[0], Qt::Key_Backspace);
    EXPECT_EQ(Edits[0]->text(), "");

    QTest::keyClicks(Edits[0], "3112");
    // A partly filled mask keeps its literals, and the four missing year digits read as blanks.
    EXPECT_EQ(Edits[0]->text(), "31.12.    ");
    Edits[0]->selectAll();
    QTest::keyClick(Edits[0], Qt::Key_Delete);
    EXPECT_EQ(Edits[0]->text(), "");
}

TEST_F(TCVEditTest, PastingIntoAMaskKeepsOnlyWhatTheMaskAllows) {
    Ext().SetEnterLimitation(elMask);
    Ext().SetEnterMask("99-99");
    // Pasted characters line up with the mask place by place. In "1a345" the "a" leaves a blank,
    // the "3" falls on the dash and is dropped, and "45" fits, giving "1 -45". In "123456789" the
    // "3" is lost the same way and everything after the "5" is cut off.
    const struct {
        QString Pasted;
        QString Expected;
    } cases[] = {{"12x45", "12-45"}, {"1a345", "1 -45"}, {"123456789", "12-45"}, {"ab", ""}};
    for (const auto& c : cases) {
        Edits[0]->clear();
        QGuiApplication::clipboard()->setText(c.Pasted);
        QTest::keyClick(Edits[0], Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Edits[0]->text(), c.Expected) << c.Pasted.toStdString();
    }
    Ext().SetText("9");
    // Text set by code passes through the mask too: one digit takes the first place and the other
    // three stay blank.
    EXPECT_EQ(Edits[0]->text(), "9 -  ");
}

TEST_F(TCVEditTest, NumberLimitationsRefuseWhatCannotBeANumber) {
    // Set before any typing, as the float cases expect a comma to be the separator; TearDown
    // restores it.
    FormatSettings().DecimalSeparator = ',';
    // A refused key leaves the text alone and later keys still count: in "1,2,3" the second comma
    // is dropped, giving "1,23". A minus is taken only at the front of a signed kind, so "7" with
    // the caret behind it stays "7". Nothing may go before an existing minus, neither a digit nor
    // another minus.
    const struct {
        TCVEditEnterLimit Limit;
        QString Start;
        int Caret;
        QString Typed;
        QString Expected;
    } cases[] = {
        {elUFloat, "", 0, "1,2,3", "1,23"}, {elUFloat, "", 0, "-5", "5"},   {elFloat, "", 0, "-1,5,", "-1,5"},
        {elFloat, "7", 1, "-", "7"},        {elInt, "12", 0, "-", "-12"},   {elInt, "-12", 0, "5", "-12"},
        {elInt, "-12", 0, "-", "-12"},      {elInt, "12", 2, ",x3", "123"}, {elUInt, "", 0, "-4,2", "42"},
    };
    for (const auto& c : cases) {
        Ext().SetEnterLimitation(c.Limit);
        Edits[0]->setText(c.Start);
        // The caret decides the outcome: "-" at 0 turns "12" into "-12", while the same key at the
        // end would be refused.
        Edits[0]->setCursorPosition(c.Caret);
        QTest::keyClicks(Edits[0], c.Typed);
        EXPECT_EQ(Edits[0]->text(), c.Expected) << c.Limit << " " << c.Typed.toStdString();
    }
    // Control keys still work.
    QTest::keyClick(Edits[0], Qt::Key_Backspace);
    // The last case left "42" under elUInt with the caret at the end, so Backspace removes the
    // "2".
    EXPECT_EQ(Edits[0]->text(), "4");
}

TEST_F(TCVEditTest, CheckBoxTogglesWithBlankAndClickAndRefusesTyping) {
    // Set before the check-box mode, which would otherwise refuse or convert it; "0" is the
    // unchecked value and stays as it is.
    Edits[0]->setText("0");
    Ext().SetEnterLimitation(elCheckBox);
    EXPECT_FALSE(Ext().IsChecked());
    QTest::keyClick(Edits[0], Qt::Key_Space);
    EXPECT_EQ(Edits[0]->text(), "1");
    EXPECT_TRUE(Ext().IsChecked());
    QTest::keyClicks(Edits[0], "abc");
    QTest::keyClick(Edits[0], Qt::Key_Backspace);
    EXPECT_EQ(Edits[0]->text(), "1");
    QTest::mouseClick(Edits[0], Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    EXPECT_EQ(Edits[0]->text(), "0");
    // Only the left button toggles.
    QTest::mouseClick(Edits[0], Qt::RightButton, Qt::NoModifier, QPoint(10, 5));
    EXPECT_EQ(Edits[0]->text(), "0");

    // Any true text becomes "1".
    Ext().SetEnterLimitation(elNone);
    // "00" can be set as it stands because the limitation is off; on the way into check-box mode
    // anything but a false value is rewritten, and "00" does not count as false.
    Edits[0]->setText("00");
    Ext().SetEnterLimitation(elCheckBox);
    EXPECT_EQ(Edits[0]->text(), "1");

    // With eoNoKeyBoard the box is read-only for the mouse as well, so the click leaves "1".
    Ext().SetOpts(Ext().Opts() | eoNoKeyBoard);
    QTest::mouseClick(Edits[0], Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    EXPECT_EQ(Edits[0]->text(), "1");
}

TEST_F(TCVEditTest, TheDelayedActionRunsOnce300MsAfterTheLastOfQuickCharacters) {
    int runs = 0;
    qint64 ranAt = 0;
    QElapsedTimer clock;
    Ext().SetOpts(Ext().Opts() | eoBtnActionOnChange);
    Ext().OnBtnClick = [&](TCVEditExtension*) {
        ++runs;
        ranAt = clock.elapsed();
    };
    // Started before the first key, since the callback reads the clock.
    clock.start();
    qint64 lastKey = 0;
    for (const char* c : {"a", "b", "c"}) {
        QTest::keyClicks(Edits[0], c);
        // Read after the key was handled, so the delay began slightly earlier than this value.
        lastKey = clock.elapsed();
        // Each key starts the delay again.
        EXPECT_TRUE(Ext().ActionPending());
        EXPECT_EQ(runs, 0);
    }
    // Waits for the event, not for a fixed time; the 20 seconds are only an upper limit for slow
    // machines.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 1; }, 20000));
    // The limit is 290 and not 300 because lastKey is taken a little after the delay started and
    // timers are not exact to the millisecond.
    EXPECT_GE(ranAt - lastKey, 290);
    EXPECT_FALSE(Ext().ActionPending());

    // Emptying the text starts nothing; a click stops a pending action.
    Edits[0]->selectAll();
    QTest::keyClick(Edits[0], Qt::Key_Delete);
    EXPECT_FALSE(Ext().ActionPending());
    QTest::keyClicks(Edits[0], "x");
    EXPECT_TRUE(Ext().ActionPending());
    QTest::mouseClick(Edits[0], Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_FALSE(Ext().ActionPending());
    EXPECT_EQ(runs, 1);
}

TEST_F(TCVEditTest, TheButtonShowsWhileFocusedAndRunsItsAction) {
    Ext(1).SetBtnType(ebDoProc);
    EXPECT_FALSE(Ext(1).ButtonVisible()); // auto-hidden without the focus
    // The right margin keeps text from running under the button: 0 while it is hidden, 16 while it
    // shows.
    EXPECT_EQ(Edits[1]->textMargins().right(), 0);
    Edits[1]->setFocus();
    EXPECT_TRUE(Ext(1).ButtonVisible());
    EXPECT_EQ(Edits[1]->textMargins().right(), 16);
    EXPECT_FALSE(Ext(0).ButtonVisible()); // ebNone: never

    int clicks = 0;
    Ext(1).OnBtnClick = [&](TCVEditExtension* sender) {
        EXPECT_EQ(sender, &Ext(1));
        ++clicks;
    };
    // Asked for after the edit got the focus, when the button is showing.
    const QPoint button = Ext(1).ButtonRect().center();
    QTest::mousePress(Edits[1], Qt::LeftButton, Qt::NoModifier, button);
    EXPECT_TRUE(Ext(1).ButtonPressed());
    QTest::mouseRelease(Edits[1], Qt::LeftButton, Qt::NoModifier, button);
    EXPECT_EQ(clicks, 1);
    // Released outside the button: no click.
    QTest::mousePress(Edits[1], Qt::LeftButton, Qt::NoModifier, button);
    QTest::mouseRelease(Edits[1], Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(clicks, 1);
    // Ctrl+Enter runs the same action as a click on the button.
    QTest::keyClick(Edits[1], Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 2);

    // The built-in action writes the time into the edit, and OnBtnClick still runs, so the count
    // goes from 2 to 3.
    Ext(1).SetBtnAction(baSetCurTime);
    QTest::keyClick(Edits[1], Qt::Key_Return, Qt::ControlModifier);
    TDateTime t = 0;
    EXPECT_TRUE(TryStrToTime(Edits[1]->text().toStdString(), t)) << Edits[1]->text().toStdString();
    EXPECT_EQ(Edits[1]->text().size(), 5);
    EXPECT_EQ(clicks, 3);

    // Without auto-hiding the button stays after the focus has moved to another edit.
    Ext(1).SetOpts(Ext(1).Opts() & ~eoAutoHideBtn);
    Edits[0]->setFocus();
    EXPECT_TRUE(Ext(1).ButtonVisible());
}

TEST_F(TCVEditTest, EnterAndArrowsMoveBetweenControls) {
    QTest::keyClick(Edits[0], Qt::Key_Return);
    EXPECT_TRUE(Edits[1]->hasFocus());
    QTest::keyClick(Edits[1], Qt::Key_Down);
    EXPECT_TRUE(Edits[2]->hasFocus());
    QTest::keyClick(Edits[2], Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(Edits[1]->hasFocus());
    QTest::keyClick(Edits[1], Qt::Key_Up);
    EXPECT_TRUE(Edits[0]->hasFocus());

    // Both flags are cleared, so neither key may move the focus away.
    Ext(0).SetOpts(Ext(0).Opts() & ~(eoNavEnter | eoNavArrows));
    QTest::keyClick(Edits[0], Qt::Key_Return);
    QTest::keyClick(Edits[0], Qt::Key_Down);
    EXPECT_TRUE(Edits[0]->hasFocus());
}

TEST_F(TCVEditTest, NoKeyboardRefusesTypingButKeepsEnter) {
    Edits[0]->setText("abc");
    Ext().SetOpts(Ext().Opts() | eoNoKeyBoard);
    QTest::keyClicks(Edits[0], "xyz");
    QTest::keyClick(Edits[0], Qt::Key_Backspace);
    QTest::keyClick(Edits[0], Qt::Key_Delete);
    EXPECT_EQ(Edits[0]->text(), "abc");
    // Enter is navigation, not typing, so eoNoKeyBoard does not stop it.
    QTest::keyClick(Edits[0], Qt::Key_Return);
    EXPECT_TRUE(Edits[1]->hasFocus());
}

TEST_F(TCVEditTest, TheListButtonPicksAValueAndReportsIt) {
    Ext().SetBtnType(ebPickUp);
    Ext().SetBtnAction(baPickUpStringList);
    Ext().SetExtStrings({"Замена масла", "Развал-схождение", "Шиномонтаж"});
    // Differs from the second entry only in case, and the list must still open with that entry
    // selected.
    Edits[0]->setText("развал-СХОЖДЕНИЕ");
    int after = 0;
    Ext().AfterPickUp = [&](QObject* sender) {
        EXPECT_EQ(sender, Edits[0]);
        ++after;
    };
    QString selectedWhenOpen;
    // Registered before Ctrl+Enter opens the list. The edit keeps the focus while the list is
    // open, so the keys go to the edit: Down moves from the second entry to the third, Enter takes
    // it.
    WhenFound<TCVPickUpList>(VisibleTopLevel<TCVPickUpList>, [&](TCVPickUpList* list) {
        selectedWhenOpen = list->currentItem() ? list->currentItem()->text() : QString();
        EXPECT_TRUE(Edits[0]->hasFocus());
        QTest::keyClick(Edits[0], Qt::Key_Down);
        QTest::keyClick(Edits[0], Qt::Key_Return);
    });
    QTest::keyClick(Edits[0], Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(selectedWhenOpen, "Развал-схождение");
    EXPECT_EQ(Edits[0]->text(), "Шиномонтаж");
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(Edits[0]->isModified());
}

TEST_F(TCVEditTest, TheDateButtonOpensTheCalendarOnTheEditsDate) {
    Ext().SetBtnType(ebDate);
    Ext().SetBtnAction(baPickUpCalendar);
    Ext().SetEnterLimitation(elDateMask);
    int after = 0;
    Ext().AfterPickUp = [&](QObject*) { ++after; };
    const struct {
        QString Text;
        TDateTime Shown;
        QString Result;
    } cases[] = {
        {"05.03.2005", EncodeDate(2005, 3, 5), "06.03.2005"},
        {"", Date(), QString::fromStdString(DateToStr(Date() + 1))},
    };
    for (const auto& c : cases) {
        Ext().SetText(c.Text);
        // Stays 0 if no calendar opens, so the comparison below fails instead of passing by
        // chance.
        TDateTime shown = 0;
        WhenFound<TCVPickUpCalendar>(VisibleTopLevel<TCVPickUpCalendar>, [&](TCVPickUpCalendar* cal) {
            shown = cal->SelectedDate();
            // Stay inside the month whatever today is.
            int y = 0, m = 0, d = 0;
            DecodeDate(shown, y, m, d);
            // Right adds a day, except on the last day of a month, where Left is used: 5 March
            // gives 6 March, 31 January gives 30 January.
            QTest::keyClick(Edits[0], d < DaysInMonth(y, m) ? Qt::Key_Right : Qt::Key_Left);
            QTest::keyClick(Edits[0], Qt::Key_Return);
        });
        QTest::keyClick(Edits[0], Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(shown, c.Shown) << c.Text.toStdString();
        int y = 0, m = 0, d = 0;
        DecodeDate(c.Shown, y, m, d);
        // Makes the same choice as the handler, so the empty case, which opens on today, holds on
        // every day of the month.
        const QString expected = d < DaysInMonth(y, m) ? c.Result : QString::fromStdString(DateToStr(c.Shown - 1));
        EXPECT_EQ(Edits[0]->text(), expected);
    }
    EXPECT_EQ(after, 2);
}

TEST(TCVEditExtension, AnExtensionWithoutAnEditIsRefused) {
    try {
        TCVEditExtension ext(nullptr);
        // Reached only if the constructor accepted the null parent.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Неверный родитель");
    }
}

TEST(TCVEdit, SwitchingTheExtensionOffGivesThePlainEditBack) {
    TCVEdit edit;
    EXPECT_FALSE(edit.HasCVExtension());
    edit.SetHasCVExtension(true);
    ASSERT_NE(edit.CVExtension(), nullptr);
    edit.CVExtension()->SetBtnType(ebText);
    edit.CVExtension()->SetBtnText("...");
    edit.CVExtension()->SetOpts(eoFlatBtn);

    TCVEdit other;
    other.SetHasCVExtension(true);
    // Copies the settings into the extension that the other edit already has, which is why it was
    // switched on first.
    other.SetCVExtension(*edit.CVExtension());
    EXPECT_EQ(other.CVExtension()->BtnType(), ebText);
    EXPECT_EQ(other.CVExtension()->BtnText(), "...");
    EXPECT_EQ(other.CVExtension()->Opts(), unsigned(eoFlatBtn));

    edit.SetHasCVExtension(false);
    EXPECT_EQ(edit.CVExtension(), nullptr);
    // The edit must remain usable for plain text once its extension is gone.
    edit.setText("abc");
    EXPECT_EQ(edit.text(), "abc");
}
