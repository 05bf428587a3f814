// The exception window and its catcher, the splash and about boxes, the used-software list and the
// settings dialog.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include "ShellFixture.h"

#include "controls/TCVEditLabel.h"
#include "controls/TCVEditLabelExtension.h"
#include "controls/TCVLabel.h"
#include "controls/base/CVException.h"
#include "controls/base/TRegEx.h"
#include "dataaccess/SaException.h"
#include "shell/TElConfig.h"
#include "shell/TElConfigWCl.h"
#include "shell/TElExceptCatcher.h"
#include "shell/TElExceptWCl.h"
#include "shell/TElShareWCl.h"
#include "shell/TElSplashWCl.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <filesystem>
#include <stdexcept>

namespace {

// A snapshot taken inside the modal step and checked after the window has closed.
struct TSeen {
    QString Text, Details;
    bool DetailsShown = false;
    int Height = 0;
};

// Records what the exception window shows, optionally toggles its details, and closes it.
TModalScript::TStep Look(TSeen& seen, bool toggleDetails = false) {
    // The result is captured by reference, so it must outlive the script; the flag is copied
    // because the step runs after Look has returned.
    return [&seen, toggleDetails](QWidget* window) {
        auto* except = dynamic_cast<TElExceptWCl*>(window);
        ASSERT_NE(except, nullptr);
        // The click comes before the snapshot, which therefore shows the toggled state and height.
        if (toggleDetails) QTest::mouseClick(except->findChild<QCheckBox*>("CheckBox1"), Qt::LeftButton);
        seen = {except->Text(), except->Details(), except->DetailsShown(), except->height()};
        QTest::mouseClick(except->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    };
}

// Builds a two-level error: the inner one is caught and handed to the outer one as its cause. The
// returned pointer keeps the outer object alive after both handlers have ended.
std::exception_ptr Wrapped() {
    try {
        try {
            throw std::runtime_error("Нет доступа к файлу");
        } catch (...) {
            throw CVException("Не удалось прочитать настройки", std::current_exception());
        }
    } catch (...) {
        return std::current_exception();
    }
}

} // namespace

TEST(ExceptCatcher, EachKindOfErrorHasItsTextAndDetails) {
    SaException sa(SaException::ekEngine, "-103: Неверное имя пользователя или пароль", -103);
    // Details has to be set before the table below copies the object into an exception pointer.
    sa.Details = "SELECT 1";
    // A wrapped error shows its cause as the text and the outer message as details. A CVException
    // without a cause shows its own message, and an SaException adds its Details. Other standard
    // exceptions get the general heading with their message below it, and a thrown value such as
    // 42 has no message to show.
    const struct {
        std::exception_ptr Error;
        const char* Text;
        const char* Details;
    } cases[] = {
        {Wrapped(), "Нет доступа к файлу", "Не удалось прочитать настройки"},
        {std::make_exception_ptr(CVException("Дата уже присутствует в базе")), "Дата уже присутствует в базе",
         "Исключение"},
        {std::make_exception_ptr(sa), "-103: Неверное имя пользователя или пароль", "SELECT 1"},
        {std::make_exception_ptr(std::out_of_range("индекс 7 вне списка")), "Исключение", "индекс 7 вне списка"},
        {std::make_exception_ptr(42), "Исключение", "Неизвестная ошибка"},
    };
    for (const auto& c : cases) {
        const TElExceptCatcher::TTexts texts = TElExceptCatcher::TextsOf(c.Error);
        EXPECT_EQ(texts.Text, QString::fromUtf8(c.Text));
        EXPECT_EQ(texts.Details, QString::fromUtf8(c.Details));
    }
}

TEST(ExceptCatcher, TheWindowKeepsItsDetailsStateFromOneErrorToTheNext) {
    // One catcher serves the three errors, because the state of the details is carried from one to
    // the next.
    TElExceptCatcher catcher;
    TSeen first, second, third;
    TModalScript script;
    script.Then(Look(first)).Then(Look(second, true)).Then(Look(third));
    // Each call blocks until its step has closed the window, so the results are filled in order:
    // short at first, tall after the toggle, and still tall for the third error.
    catcher.HandleException(std::make_exception_ptr(std::runtime_error("первая")));
    catcher.HandleException(std::make_exception_ptr(std::runtime_error("вторая")));
    catcher.HandleException(std::make_exception_ptr(CVException("третья")));
    EXPECT_EQ(first.Text, "Исключение");
    EXPECT_EQ(first.Details, "первая");
    EXPECT_FALSE(first.DetailsShown);
    EXPECT_EQ(first.Height, TElExceptWCl::ShortHeight);
    EXPECT_TRUE(second.DetailsShown);
    EXPECT_EQ(second.Height, TElExceptWCl::TallHeight);
    // Opened once, the details stay open for the next error.
    EXPECT_EQ(third.Text, "третья");
    EXPECT_EQ(third.Details, "Исключение");
    EXPECT_TRUE(third.DetailsShown);
    EXPECT_EQ(third.Height, TElExceptWCl::TallHeight);
    EXPECT_EQ(catcher.Window()->windowTitle(), "Исключение");
    // The window is closed by now, so isVisible() would be false for its children in any case;
    // isHidden() tells whether the field itself was hidden.
    EXPECT_FALSE(catcher.Window()->findChild<QWidget*>("CVEdit1")->isHidden());
}

TEST(ExceptCatcher, AnErrorInACommandIsShownAndTheProgramGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
    // The error unwinds through Qt's delivery of the mouse click, which leaves the event's point
    // data behind (Qt's objects, not ours); the leak check skips them.
    __lsan::ScopedDisabler keepQtEventObjects;
#endif
    TElExceptCatcher catcher;
    // The application object is shared by the tests of this program and the handler refers to the
    // local catcher, so it is taken away again below, before the catcher is destroyed.
    TestApp().SetExceptionHandler([&](std::exception_ptr e) { catcher.HandleException(e); });
    QWidget window;
    auto* button = new QPushButton("Сломать", &window);
    // The exception leaves the slot during the delivery of the click and has to be caught by the
    // application for the test to go on.
    QObject::connect(button, &QPushButton::clicked, [] { throw CVException("Дата уже присутствует в базе"); });
    window.show();
    TSeen seen;
    TModalScript script;
    script.Then(Look(seen));
    QTest::mouseClick(button, Qt::LeftButton);
    TestApp().SetExceptionHandler(nullptr);
    EXPECT_EQ(seen.Text, "Дата уже присутствует в базе");
    EXPECT_EQ(seen.Details, "Исключение");
    // The window still stands, so the error ended only the command.
    EXPECT_TRUE(window.isVisible());
}

TEST(Splash, TheVersionLineAndTheAboutBoxButtons) {
    TElSplashWCl splash;
    EXPECT_EQ(splash.findChild<TCVLabel*>("CVLabel1")->Caption(), "Программа \"Гаражио\" версия 4.0 build (0.0)");
    EXPECT_TRUE(splash.findChild<QLabel*>("Label4")->text().isEmpty());
    splash.SetProcess("Загрузка...");
    // Children count as visible only when their window is shown, so the checks on the process line
    // and the buttons come after this.
    splash.show();
    EXPECT_TRUE(splash.findChild<QWidget*>("oLblProcess")->isVisible());
    EXPECT_FALSE(splash.findChild<QWidget*>("BitBtn1")->isVisible());
    EXPECT_FALSE(splash.findChild<QWidget*>("Button1")->isVisible());
    EXPECT_EQ(splash.findChild<QLabel*>("Image1")->pixmap().size(), QSize(350, 198));

    // A second object is turned into the about box; the splash above stays as it was.
    TElSplashWCl about;
    about.MakeAboutBox();
    QString caption, list;
    TModalScript script;
    // The box comes up twice in this script. Button1 opens the list from within the first step,
    // Escape closes the list in the second, and the box, active again, receives the third.
    script
        .Then([](QWidget* box) {
            EXPECT_FALSE(box->findChild<QWidget*>("oLblProcess")->isVisible());
            QTest::mouseClick(box->findChild<QWidget*>("Button1"), Qt::LeftButton);
        })
        .Then([&](QWidget* share) {
            caption = share->windowTitle();
            list = share->findChild<QPlainTextEdit*>("Memo1")->toPlainText();
            QTest::keyClick(share, Qt::Key_Escape);
        })
        .Then([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
    // Return accepts the box, while Escape only closed the list above it.
    EXPECT_EQ(about.exec(), QDialog::Accepted);
    EXPECT_EQ(caption, "Использованное программное обеспечение");
    EXPECT_TRUE(list.startsWith("В программе использованы следующие бесплатные, условно-бесплатные и требующие "
                                "покупки/регистрации (freeware, shareware, evaluation copy) программы и библиотеки:"));
    EXPECT_TRUE(list.contains("\n\n1. SQLite 3 - "));
    EXPECT_TRUE(list.contains("\nФайл с лицензией в Licenses/SQLite.txt"));
    EXPECT_TRUE(list.contains("\n\n2. Qt 6 - "));
    EXPECT_FALSE(list.contains("http"));
    EXPECT_FALSE(list.contains("www"));
}

TEST(Splash, EveryLicenceOfTheListIsAFileTheInstallationPutsInPlace) {
    // The installation copies them from these files of the build machine (app/program).
    const std::string program = ReadWholeFile(GARAGIO_SOURCE_DIR "/app/program/CMakeLists.txt");
    // The check works on the text of the build file, so an entry added to the list without its
    // installed licence fails here.
    for (const TElShareWCl::TEntry& e : TElShareWCl::Entries()) {
        QString files = QString::fromUtf8(e.Licences);
        // An entry may name several files, separated by a comma and a blank.
        for (QString file : files.split(", ")) {
            ASSERT_TRUE(file.startsWith("Licenses/")) << file.toStdString();
            // The prefix "Licenses/" is 9 characters long, so "Licenses/SQLite.txt" is searched as
            // =SQLite.txt followed by a quotation mark. The two delimiters keep a longer name from
            // matching.
            EXPECT_NE(program.find("=" + file.mid(9).toStdString() + "\""), std::string::npos) << file.toStdString();
        }
    }
}

// Gives these tests a suite name of their own on the same installation fixture.
class ConfigTest : public ShellTest {};

TEST_F(ConfigTest, TheDialogChangesTheSettingsWhichReachTheStoreAtShutdown) {
    auto sys = StartAsAdmin();
    TElConfig* config = sys->Config();
    ASSERT_NE(config, nullptr);
    // The four settings start as true, so the two that are false later were changed by the dialog.
    EXPECT_TRUE(config->CloseConfirm && config->HideDollars && config->CheckNewSprValue && config->AutoHotLists);

    QStringList captions;
    TModalScript script;
    script.Then([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Настройки");
        auto* pages = dialog->findChild<QTabWidget*>("oPages");
        EXPECT_EQ(pages->tabText(0), "Общие");
        EXPECT_FALSE(pages->isTabVisible(1));
        // Labels with the extension show values such as "0"; the others are the captions,
        // collected here and checked after the dialog has closed.
        for (QLabel* l : dialog->findChildren<QLabel*>())
            if (!qobject_cast<TCVLabel*>(l) || !static_cast<TCVLabel*>(l)->HasCVExtension()) captions << l->text();
        // HideDollars off (a click makes its label the edited one, a blank toggles it), then
        // CheckNewSprValue off with its label reached by Tab.
        auto* hide = dialog->findChild<TCVLabel*>("oCVLHideDollars");
        // Key input and focus depend on the window being active, which may come a little after it
        // is shown.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        QTest::mouseClick(hide, Qt::LeftButton);
        auto* editor = dialog->findChild<TCVEditLabel*>("oCVEditLabel");
        // One editor serves the labels in turn; the click has to attach it to this one before a
        // key is sent.
        EXPECT_EQ(GetEditedLabel(editor), hide);
        QTest::keyClick(editor, Qt::Key_Space);
        EXPECT_EQ(hide->Caption(), "0");
        // Tab moves the editor on to the next label, so the following blank switches off
        // CheckNewSprValue.
        QTest::keyClick(editor, Qt::Key_Tab);
        QTest::keyClick(editor, Qt::Key_Space);
        QTest::mouseClick(dialog->findChild<QPushButton*>("oBtnOK"), Qt::LeftButton);
    });
    EXPECT_TRUE(config->ShowDialog());
    EXPECT_TRUE(captions.contains("Предупреждение при выходе"));
    EXPECT_TRUE(captions.contains("Скрыть поля с долларами (*)"));
    EXPECT_TRUE(captions.contains("Проверять новое в справочниках"));
    EXPECT_TRUE(captions.contains("Автоматический показ справочников (*)"));
    EXPECT_TRUE(captions.contains("(*) - требует перезапуска программы."));
    EXPECT_TRUE(config->CloseConfirm);
    EXPECT_FALSE(config->HideDollars);
    EXPECT_FALSE(config->CheckNewSprValue);
    EXPECT_TRUE(config->AutoHotLists);

    // Nothing reaches the file before the shutdown.
    TRegEx before;
    before.LoadFromFile(Inst.Store());
    // The default of true also fits a file that does not hold the value yet.
    EXPECT_TRUE(before.ReadBool("Config\\HideDollars", true));
    sys.reset();
    TRegEx after;
    ASSERT_TRUE(after.LoadFromFile(Inst.Store()));
    // The defaults are the opposite of what is expected, so a value missing from the file fails.
    EXPECT_FALSE(after.ReadBool("Config\\HideDollars", true));
    EXPECT_FALSE(after.ReadBool("Config\\CheckNewSprValue", true));
    EXPECT_TRUE(after.ReadBool("Config\\CloseConfirm", false));

    // The next start reads them; Cancel keeps them.
    sys = StartAsAdmin();
    // The settings are asked for through the new system object, since the earlier pointer belongs
    // to the run that has ended.
    EXPECT_FALSE(sys->Config()->HideDollars);
    TModalScript cancel;
    cancel.Then([](QWidget* dialog) {
        auto* check = dialog->findChild<TCVLabel*>("oCVLHideDollars");
        EXPECT_EQ(check->Caption(), "0");
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // Escape makes ShowDialog return false and leaves the loaded values as they were.
    EXPECT_FALSE(sys->Config()->ShowDialog());
    EXPECT_FALSE(sys->Config()->HideDollars);
}

TEST(Application, ThePlatformsOwnDialogsSpeakRussian) {
    TestApp();
    QFileDialog dialog(nullptr, "Сохранить в PDF");
    // Only Qt's own dialog has the label looked up below; a native one would not contain it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto* lookIn = dialog.findChild<QLabel*>("lookInLabel");
    ASSERT_NE(lookIn, nullptr);
    // Anything but Qt's untranslated English text passes; the exact translation is not fixed here.
    EXPECT_NE(lookIn->text(), "Look in:");
}
