// Remembered window layouts and the colour scheme of the base window.
#include "ShellFixture.h"

#include "controls/TCVEditLabel.h"
#include "controls/TCVEditLabelExtension.h"
#include "controls/TCVEditProperties.h"
#include "controls/TCVLabel.h"
#include "controls/base/TRegEx.h"
#include "shell/TElConfig.h"
#include "shell/TElWindow.h"

#include <QDialog>
#include <QMainWindow>
#include <QToolBar>

#include <cstring>

namespace {

// A window that remembers its layout, with three toolbars.
class TTestWCl : public TElWindow<QMainWindow> {
public:
    // The object name becomes part of the store path, Forms\TestWCl, and the toolbar names serve
    // as their own keys. The bounds 100, 100, 600 x 400 are the designed ones that tests expect
    // when no saved rectangle applies.
    explicit TTestWCl(bool centered = false) {
        setObjectName("TestWCl");
        RememberLayout = true;
        Centered = centered;
        for (const char* name : {"oTBMain", "oTBTables", "oTBReports"}) {
            auto* bar = addToolBar(name);
            bar->setObjectName(name);
            bar->addAction(QString(name) + "-action");
        }
        setCentralWidget(new QWidget);
        setGeometry(100, 100, 600, 400);
    }
    // Counts the calls before passing them on, so a test can tell how often the scheme was
    // applied.
    void ApplyScheme() override {
        ++Applied;
        TElWindow<QMainWindow>::ApplyScheme();
    }
    QToolBar* Bar(const char* name) { return findChild<QToolBar*>(name); }
    int Applied = 0;
};

// Stores the rectangle as the window reads it: four 32-bit integers, 16 bytes, in the order left,
// top, width, height.
void WriteRect(TReg& store, const std::string& key, int l, int t, int w, int h) {
    const int32_t rect[4] = {l, t, w, h};
    store.WriteBytes(key, rect, 16);
}

} // namespace

class LayoutTest : public ShellTest {
protected:
    // Opens the settings store directly, without running the program's startup, so windows can
    // load and save layouts with no login.
    void SetUp() override {
        ShellTest::SetUp();
        Sys = NewSys();
        Sys->OpenSettingsStore();
    }
    TRegEx& Store() { return *Sys->Settings(); }
    std::unique_ptr<TElSys> Sys;
};

// Three windows follow one another on the same store: the first saves a normal rectangle, the
// second closes maximised, and the third must restore both facts.
TEST_F(LayoutTest, AWindowSavedMaximisedReopensMaximisedWithItsNormalSizeKept) {
    {
        TTestWCl window;
        window.move(50, 60);
        window.resize(700, 500);
        window.show();
        window.close();
    }
    {
        TTestWCl window;
        window.show();
        window.showMaximized();
        // Maximising may complete only after events have been processed; closing earlier could
        // save the window as normal and defeat the test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }));
        window.close();
    }
    EXPECT_TRUE(Store().ReadBool("Forms\\TestWCl\\MaxSize", false));
    // The rectangle of the normal window is the one saved before.
    int32_t rect[4];
    // Left 50 and width 700 come from the first window. The maximised one must not have replaced
    // them with the size of the desktop.
    ASSERT_EQ(Store().ReadBytes("Forms\\TestWCl\\Rect", rect, 16), 16);
    EXPECT_EQ(rect[0], 50);
    EXPECT_EQ(rect[2], 700);

    TTestWCl again;
    again.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.isMaximized(); }));
    EXPECT_EQ(again.normalGeometry().size(), QSize(700, 500));
    // Leaving the maximised state shows that the remembered size is really used, not just reported
    // by normalGeometry.
    again.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.size() == QSize(700, 500); })) << again.width();
}

TEST_F(LayoutTest, ARectangleBeyondTheDesktopIsPulledBackOntoIt) {
    // Left and top are the window's outer corner, width and height its inside.
    const struct {
        QRect Saved;
        QRect Shown;
    } cases[] = {
        {{2000, 100, 600, 400}, {424, 100, 600, 400}}, // flush with the right edge of 1024
        {{100, 700, 600, 400}, {100, 368, 600, 400}},  // flush with the bottom of 768
        {{-50, -20, 600, 400}, {0, 0, 600, 400}},
        {{200, 150, 600, 400}, {200, 150, 600, 400}},
    };
    // The limits follow from desktop less window: 1024 - 600 = 424 for the left and 768 - 400 =
    // 368 for the top. Negative corners go to 0, and a rectangle that already fits stays where it
    // is.
    for (const auto& c : cases) {
        WriteRect(Store(), "Forms\\TestWCl\\Rect", c.Saved.x(), c.Saved.y(), c.Saved.width(), c.Saved.height());
        // Written anew for each case, so that a maximised state cannot hide the position under
        // test.
        Store().WriteBool("Forms\\TestWCl\\MaxSize", false);
        TTestWCl window;
        window.show();
        EXPECT_EQ(QRect(window.pos(), window.size()), c.Shown) << c.Saved.x() << "," << c.Saved.y();
    }
}

// The stored value has 8 bytes instead of 16, so it holds no width or height. It must be ignored
// as a whole, not used for the corner alone.
TEST_F(LayoutTest, AShortRectFallsBackToTheDesignedBounds) {
    const int32_t two[2] = {700, 700};
    Store().WriteBytes("Forms\\TestWCl\\Rect", two, 8);
    TTestWCl window;
    window.show();
    EXPECT_EQ(QRect(window.pos(), window.size()), QRect(100, 100, 600, 400));
}

// Without a saved rectangle a window designed taller or wider than the desktop (1024 x 768 here)
// comes up within it; a saved one keeps its size (it is pulled back onto the desktop only).
TEST_F(LayoutTest, ADesignedSizeBeyondTheDesktopIsCutToItUnlessTheSizeWasSaved) {
    {
        TTestWCl window;
        window.setGeometry(200, 100, 760, 900);
        // Loading is called directly, without showing the window. The left stays at 200 because
        // 200 + 760 = 960 fits into 1024; the height of 900 is cut to 768, which leaves 0 as the
        // one possible top.
        window.LoadLayout(&Store());
        EXPECT_EQ(QRect(window.pos(), window.size()), QRect(200, 0, 760, 768));
    }
    WriteRect(Store(), "Forms\\TestWCl\\Rect", 10, 10, 700, 800);
    TTestWCl window;
    window.setGeometry(200, 100, 760, 900);
    window.LoadLayout(&Store());
    // The saved height of 800 exceeds the desktop's 768 and still survives, while the designed 760
    // x 900 gives way to the saved size.
    EXPECT_EQ(window.size(), QSize(700, 800));
}

TEST_F(LayoutTest, ToolbarPositionsAreKeptUnderTheirOwnNames) {
    {
        TTestWCl window;
        window.show();
        // Gives each toolbar a different state to remember: oTBTables moves to the bottom,
        // oTBReports starts a second row at the top, and oTBMain is hidden.
        window.addToolBar(Qt::BottomToolBarArea, window.Bar("oTBTables"));
        window.insertToolBarBreak(window.Bar("oTBReports"));
        window.Bar("oTBMain")->hide();
        window.close();
    }
    EXPECT_EQ(Store().ToolBarReadString("oTBTables", "Dock", ""), "Bottom");
    EXPECT_EQ(Store().ToolBarReadInteger("oTBMain", "Visible", 1), 0);
    // Toolbar values are not nested under the window's key, so looking there must find nothing.
    EXPECT_EQ(Store().FindKey("Forms\\TestWCl\\oTBTables"), 0);

    TTestWCl window;
    window.show();
    EXPECT_EQ(window.toolBarArea(window.Bar("oTBTables")), Qt::BottomToolBarArea);
    EXPECT_EQ(window.toolBarArea(window.Bar("oTBReports")), Qt::TopToolBarArea);
    EXPECT_FALSE(window.Bar("oTBMain")->isVisible());
    EXPECT_TRUE(window.Bar("oTBReports")->isVisible());
    // oTBMain and oTBReports keep their two rows.
    window.Bar("oTBMain")->show();
    // The toolbar gets its place when the layout is next processed, hence the wait. Different
    // heights prove that the row break was restored, even though oTBMain was hidden when saved.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Bar("oTBMain")->y() != window.Bar("oTBReports")->y(); }));
    EXPECT_LT(window.Bar("oTBMain")->y(), window.Bar("oTBReports")->y());
}

// The stored rectangle and maximised flag contradict the designed bounds on purpose: if either
// were applied, the size or state checks would fail. The toolbar entry must take effect all the
// same.
TEST_F(LayoutTest, ACentredWindowIgnoresItsRectButKeepsItsToolbars) {
    WriteRect(Store(), "Forms\\TestWCl\\Rect", 5, 5, 700, 500);
    Store().WriteBool("Forms\\TestWCl\\MaxSize", true);
    Store().ToolBarWriteString("oTBTables", "Dock", "Left");
    TTestWCl window(true);
    window.show();
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(window.size(), QSize(600, 400));
    // Centred on 1024 x 768 (give or take the frame).
    EXPECT_NEAR(window.frameGeometry().center().x(), 512, 4);
    EXPECT_NEAR(window.frameGeometry().center().y(), 384, 4);
    EXPECT_EQ(window.toolBarArea(window.Bar("oTBTables")), Qt::LeftToolBarArea);
    window.close();
    int32_t rect[4];
    // Closing must leave the old entries alone: left is still 5 and the flag still true, although
    // the window was shown centred and not maximised.
    ASSERT_EQ(Store().ReadBytes("Forms\\TestWCl\\Rect", rect, 16), 16);
    EXPECT_EQ(rect[0], 5);
    EXPECT_TRUE(Store().ReadBool("Forms\\TestWCl\\MaxSize", false));
}

// RememberLayout is left at its default here, so showing and closing must not even create the
// window's key.
TEST_F(LayoutTest, AWindowThatKeepsNoLayoutWritesNothing) {
    {
        TElWindow<QDialog> window;
        window.setObjectName("PlainWCl");
        window.show();
        window.close();
    }
    EXPECT_EQ(Store().FindKey("Forms\\PlainWCl"), 0);
}

TEST_F(LayoutTest, WindowsRegisterWhileTheyExist) {
    const size_t before = Sys->Windows().size();
    {
        TTestWCl window;
        ASSERT_EQ(Sys->Windows().size(), before + 1);
        // A new window is appended at the end of the list, so back() finds it whatever was
        // registered before.
        EXPECT_EQ(Sys->Windows().back()->Widget(), &window);
    }
    EXPECT_EQ(Sys->Windows().size(), before);
}

// Checks the colours first on a window not yet shown, then counts how many times the scheme is
// applied when several children are added together.
TEST_F(LayoutTest, TheSchemeColoursEditableLabelsAndTheirEditorAndIsReappliedOncePerBurst) {
    TElConfig config(nullptr);
    TTestWCl window;
    auto* panel = new QWidget;
    window.setCentralWidget(panel);
    auto* editor = new TCVEditLabel(panel);
    auto* label = new TCVLabel("значение", panel);
    label->SetHasCVExtension(true);
    label->CVExtension()->SetOpts(loCanEdit);
    label->CVExtension()->CVEditProperties()->SetEditor(editor);
    label->setGeometry(10, 10, 100, 20);
    auto* fixed = new TCVLabel("не настраивается", panel);
    fixed->SetHasCVExtension(true);
    // Differs from the other label by loNoAutoConfig, the flag that must keep the scheme from
    // filling its background although it is editable.
    fixed->CVExtension()->SetOpts(loCanEdit | loNoAutoConfig);
    config.ApplyTo(&window);
    EXPECT_EQ(editor->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_TRUE(label->autoFillBackground());
    EXPECT_EQ(label->palette().color(QPalette::Window), config.LabelColor);
    EXPECT_FALSE(fixed->autoFillBackground());
    // The editor keeps the colour while it edits the label.
    label->CVExtension()->CVEditProperties()->Clicked(QPoint(1, 1));
    // Activating the label's properties could give the editor other colours, so its yellow base is
    // checked again afterwards.
    editor->LabelExtension()->Activate(label->CVExtension()->CVEditProperties());
    EXPECT_EQ(editor->palette().color(QPalette::Base), QColor(255, 255, 0));

    window.show();
    // Showing may apply the scheme more than once, so the count reached here is the baseline, not
    // a fixed number.
    const int shown = window.Applied;
    EXPECT_GE(shown, 1);
    // Five labels are added before any event is processed, so their requests must merge into a
    // single application. The panel owns the labels and deletes them.
    for (int i = 0; i < 5; ++i) new QLabel(QString::number(i), panel);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.Applied, shown + 1);
    // A second pass proves that no further application was left waiting and that applying the
    // scheme does not trigger itself again.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.Applied, shown + 1);
}
