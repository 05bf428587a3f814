// The hidden administrator command of the started program that opens the import window.
#include "ShellFixture.h"

#include "controls/TCVEdit.h"
#include "controls/base/TRegEx.h"
#include "importwin/TElConvWCl.h"
#include "shell/TElUserCatalog.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

namespace {

// Drives the import command through the started program with real key events. The administrator's
// key opens a window made by the factory set on TElSys, and steps queued in a script beforehand
// handle each window as it comes up. The folder typed there is followed from the live settings
// into the settings file. For an ordinary user, a counting factory shows that neither the key nor
// a direct call makes a window.
class ImportCommandTest : public ShellTest {
protected:
    // The import window as the program's entry makes it.
    static void MakeImportWindows(TElSys& sys) {
        // The lambda keeps a bare pointer to sys, so sys must outlive it. Db, catcher, settings
        // and main window are asked for only when a window is made.
        sys.ImportWindowFactory = [s = &sys] {
            return std::make_unique<TElConvWCl>(*s->Db(), *s->ExceptCatcher(), s->Settings(), s->MainWindow());
        };
    }

    static void PressImportKey(QWidget* main) {
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        QTest::keyClick(main, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    }
};

} // namespace

TEST_F(ImportCommandTest, TheAdministratorOpensTheWindowByItsKeyAndTheFolderReachesTheSettingsFile) {
    auto sys = StartAsAdmin();
    MakeImportWindows(*sys);
    QWidget* main = sys->MainWindow();
    EXPECT_EQ(QKeySequence(TElSys::ImportShortcut), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));

    // The command stands in the settings menu, never shown.
    auto* action = main->findChild<QAction*>("oActConfigConv");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "&Перекачка данных...");
    EXPECT_FALSE(action->isVisible());
    QStringList menu;
    for (QAction* a : main->findChild<QMenu*>("oMnuConfigs")->actions()) menu << a->objectName();
    EXPECT_EQ(menu,
              QStringList({"oActConfig", "oActConfigUser", "oActConfigConv", "oActConfigValid", "oActConfigISQL"}));

    // Twice: the second time the window shows the folder typed the first time.
    QStringList titles, folders;
    auto step = [&](const QString& typed) {
        // typed is copied because the step runs after this call has returned; the two lists are
        // shared by reference, so both rounds add to them.
        return [&, typed](QWidget* window) {
            titles << window->windowTitle();
            auto* edit = window->findChild<TCVEdit*>("CVEdit1");
            folders << edit->text();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            TypeText(edit, typed);
            QTest::mouseClick(window->findChild<QPushButton*>("oBtnClose"), Qt::LeftButton);
        };
    };
    TModalScript script;
    script.Then(step("/старая/ПАПКА")).Then(step("/mnt/old/WORKS"));
    PressImportKey(main);
    PressImportKey(main);
    EXPECT_EQ(script.Left(), 0);
    EXPECT_EQ(titles, QStringList({"Перекачка данных", "Перекачка данных"}));
    EXPECT_EQ(folders, QStringList({QDir::homePath(), "/старая/ПАПКА"}));
    EXPECT_EQ(sys->Settings()->ReadString("Forms\\ElConvWCl\\DBFPath", ""), "/mnt/old/WORKS");

    // The program ends first and a fresh store reads the file, so the value checked comes from
    // disk and not from memory.
    sys.reset();
    TRegEx store(0);
    ASSERT_TRUE(store.LoadFromFile(Inst.Store()));
    EXPECT_EQ(store.ReadString("Forms\\ElConvWCl\\DBFPath", ""), "/mnt/old/WORKS");
}

TEST_F(ImportCommandTest, AnOrdinaryUserHasNeitherTheKeyNorTheCommand) {
    {
        // The administrator's session adds the user and ends with this block, before the second
        // start logs in as that user.
        auto sys = StartAsAdmin();
        TElUserCatalog(*sys->Db()).Apply("Мастер", "ключ");
    }
    Args({"UserName=Мастер", "UserPwd=ключ"});
    auto sys = NewSys();
    int made = 0;
    sys->ImportWindowFactory = [&made] {
        ++made;
        return std::unique_ptr<QDialog>();
    };
    ASSERT_TRUE(sys->Startup());
    QWidget* main = sys->MainWindow();
    EXPECT_EQ(main->findChild<QShortcut*>("oShortcutConv"), nullptr);
    EXPECT_FALSE(main->findChild<QAction*>("oActConfigConv")->isVisible());
    PressImportKey(main);
    // Called directly as well, because a missing shortcut alone would not show that the command
    // itself refuses.
    sys->ShowImport();
    EXPECT_EQ(made, 0);
}
