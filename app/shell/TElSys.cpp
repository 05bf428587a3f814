/*
 * Owns the program's long-lived objects and takes them through start, message loop and shutdown.
 * Startup sets the error handlers, handles the daily database copy, logs in and then builds the
 * objects that need the connection; the destructor takes them down before the database and the
 * settings they use. A marker file links one run to the next: it is written after a clean
 * disconnect and allows the next start to copy the database. The remaining methods open windows on
 * demand, and several of these are made on first use and kept.
 */
#include "shell/TElSys.h"

#include "controls/SingleInstance.h"
#include "controls/TCVWork.h"
#include "controls/WindowHelpers.h"
#include "controls/base/CmdLine.h"
#include "controls/base/Helpers.h"
#include "controls/base/TRegEx.h"
#include "core/DateTime.h"
#include "core/Text.h"
#include "dataaccess/TSaDs.h"
#include "db/TField.h"
#include "framework/TCVDBBook.h"
#include "framework/TCVDBBooks.h"
#include "framework/TCVDBPreview.h"
#include "framework/TCVDBSAISQL.h"
#include "framework/TCVFrameworkSettings.h"
#include "reports/TElCarReport.h"
#include "shell/TElAllCarsView.h"
#include "shell/TElApplication.h"
#include "shell/TElBaseWCl.h"
#include "shell/TElBookWCl.h"
#include "shell/TElBooksWCl.h"
#include "shell/TElConfUserWCl.h"
#include "shell/TElConfig.h"
#include "shell/TElDBPreviewWCl.h"
#include "shell/TElExceptCatcher.h"
#include "shell/TElISQLWCl.h"
#include "shell/TElLogin.h"
#include "shell/TElSplashWCl.h"
#include "shell/TElStatWCl.h"
#include "shell/TElWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QShortcut>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

TElSys* Instance = nullptr;

// The program path with its extension (if any) replaced.
std::string WithExtension(const std::string& path, const char* extension) {
    // "/opt/g/garagio" with ".goodend" gives "/opt/g/garagio.goodend".
    return std::filesystem::path(path).replace_extension(extension).string();
}

// Today at 00:00 local time, as a file time.
time_t TodayMidnight() {
    const time_t now = std::time(nullptr);
    struct tm day;
    localtime_r(&now, &day);
    day.tm_hour = day.tm_min = day.tm_sec = 0;
    // Lets mktime find out whether summer time holds at midnight. The flag for the present moment
    // could be wrong on the day the clocks change and shift the result by an hour.
    day.tm_isdst = -1;
    return mktime(&day);
}

// Ends the message loop when the main window is closed (hidden by the program, not iconified).
class TMainWindowWatcher : public QObject {
public:
    TMainWindowWatcher(QWidget* window, QEventLoop& loop) : Window(window), Loop(loop) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == Window && event->type() == QEvent::Hide && !event->spontaneous()) Loop.quit();
        // The event is only watched: false lets the window handle it as usual.
        return false;
    }

private:
    QWidget* Window;
    QEventLoop& Loop;
};

} // namespace

TElSys* ElSys() { return Instance; }

TElSys::TElSys(std::string programPath) : FProgramPath(std::move(programPath)) { Instance = this; }

// The order matters. Objects built on the database or the settings store go before these two, and
// Instance is cleared last, so ElSys() still answers while windows are being destroyed.
TElSys::~TElSys() {
    FrameworkSettings().FormClass = nullptr;
    FrameworkSettings().EditFormClass = nullptr;
    FConfig.reset();
    // The handler calls through FExceptCatcher, so it must be removed before the catcher is freed;
    // the same holds for OnException below.
    if (TElApplication* app = TElApplication::Instance()) app->SetExceptionHandler(nullptr);
    FrameworkSettings().OnException = nullptr;
    FExceptCatcher.reset();
    FWindows.clear();
    // The journal's all-cars window goes before the main window, the books after the user
    // administration, the statistics, interactive SQL and the act after the login.
    FAllCarsWindow.reset();
    FMainWindow.reset();
    FUserAdminWindow.reset();
    FreeBooks();
    // A first attempt may still be using the database component on its worker thread. The login
    // has to be gone before FDb is touched below.
    FLogin.reset();
    FStatWindow.reset();
    FIsql.reset();
    FCarReport.reset();
    FSplash.reset();
    if (FDb && FDb->Active()) {
        try {
            FDb->SetActive(false);
            // Reached only if the disconnect did not throw. Without an active connection no marker
            // is written either.
            WriteGoodEndMarker();
        } catch (...) {
            // A connection that cannot be closed cleanly leaves no marker.
        }
    }
    FDb.reset();
    FPreview.reset();
    // Saved this late so that anything the objects above store while they are destroyed still
    // reaches the file.
    CloseSettingsStore();
    Instance = nullptr;
}

std::string TElSys::ProgramFolder() const { return std::filesystem::path(FProgramPath).parent_path().string(); }
std::string TElSys::MarkerPath() const { return WithExtension(FProgramPath, ".goodend"); }
std::string TElSys::AddCmdLinePath() const { return WithExtension(FProgramPath, ".addcmdline"); }
std::string TElSys::DatabasePath() const { return ProgramFolder() + "/Data/garagio.data"; }
// One slot for each weekday: 3 gives "Reserv/3/garagio.data" under the program folder, and a slot
// is overwritten when its weekday comes round again.
std::string TElSys::BackupPath(int weekday) const {
    return ProgramFolder() + "/Reserv/" + std::to_string(weekday) + "/garagio.data";
}

std::string TElSys::SystemSettingsFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An empty variable counts as unset. With only HOME=/home/user the result is
    // "/home/user/.config/Garagio".
    if (config && *config) return std::string(config) + "/Garagio";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config/Garagio";
}

bool TElSys::Run() {
    if (!Startup()) return false;
    RunMessageLoop();
    return true;
}

void TElSys::SetProcessFormats() {
    TFormatSettings& f = FormatSettings();
    f.DecimalSeparator = '.';
    f.ShortDateFormat = "dd.mm.yyyy";
    f.LongTimeFormat = "hh:nn";
    f.TimeSeparator = ':';
    f.DateSeparator = '.';
}

// False means that the program must not go on: the single-instance check refused, the user gave up
// the login, no main window was made, or an error was caught and handed to HandleException.
// Whatever was built by then is left to the destructor.
bool TElSys::Startup() {
    SetProcessFormats();
    if (!CheckSingleInstance(InstanceMarker)) return false;
    QCoreApplication::setApplicationName("Гаражио");
    FExceptCatcher = std::make_unique<TElExceptCatcher>();
    if (TElApplication* app = TElApplication::Instance())
        app->SetExceptionHandler([this](std::exception_ptr error) { FExceptCatcher->HandleException(error); });
    // Errors that the framework's windows catch go to the same window.
    FrameworkSettings().OnException = [this](std::exception_ptr error) { FExceptCatcher->HandleException(error); };
    FWindows.clear();
    try {
        // The additional command line first: it says where the database lies and may give the
        // login's name and password. Nothing of it shows.
        ReadAddCmdLine(AddCmdLinePath());
        FDb = std::make_unique<TSaDb>();
        FDb->OnWait = [this](TSaDb*, TSaOnWaitAction& action) { DbWait(action); };
        FLogin = std::make_unique<TElLogin>(*FDb, *FExceptCatcher);
        // The login's first attempt (the engine's password check is slow by design) runs while
        // the splash is made and the settings are read, unless the backup has a copy to make:
        // nothing connects to the database before that copy.
        const bool copyDue = BackupDue();
        // Even with no copy to make, MakeBackup has to run before Start, because it removes the
        // marker of the last run before anything connects.
        if (!copyDue) {
            MakeBackup();
            FLogin->Start();
        }
        FSplash = std::make_unique<TElSplashWCl>();
        FSplash->SetProcess("Создание резервной копии...");
        FSplash->show();
        PumpPaintMessages();
        if (copyDue) MakeBackup();
        FSplash->SetProcess("Загрузка...");
        PumpPaintMessages();
        OpenSettingsStore();
        FConfig = std::make_unique<TElConfig>(FSettings.get());
        if (!FLogin->Login()) {
            // The splash would otherwise stay on the screen until this object is destroyed.
            FSplash.reset();
            return false;
        }
        FSplash->show();
        FSplash->raise();
        PumpPaintMessages();
        // The menu commands, the user administration and the import all depend on this flag.
        FIsAdmin = SameTextAscii(FLogin->UserName(), "DBA");
        MakeBooks();
        FPreview = std::make_unique<TCVDBPreview>(FSettings.get());
        FPreview->HostClass = [](const QString&) { return std::unique_ptr<QDialog>(new TElDBPreviewWCl); };
        FCarReport = std::make_unique<TElCarReport>(*FDb);
        FCarReport->ShowPreview = [this](TQuickRep& report) { FPreview->ShowReport(&report); };
        if (MainWindowFactory) FMainWindow = MainWindowFactory();
        if (FMainWindow) ShowAdminCommands();
        // The framework's dialogs and record edit windows are windows of the program: registered,
        // in its colour scheme.
        FrameworkSettings().FormClass = FrameworkSettings().EditFormClass = [](const QString& name) {
            auto window = std::make_unique<TElWindow<QDialog>>();
            window->setObjectName(name);
            return std::unique_ptr<QDialog>(std::move(window));
        };
        // With the ':' from SetProcessFormats this is "hh:nn" again; it differs only if the
        // separator has been changed since.
        FormatSettings().LongTimeFormat = std::string("hh") + FormatSettings().TimeSeparator + "nn";
        FSplash.reset();
        // Without a factory, or with one that returned null, there is nothing to run the loop for.
        if (!FMainWindow) return false;
        FMainWindow->show();
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
    return true;
}

void TElSys::RunMessageLoop() {
    if (!FMainWindow) return;
    QEventLoop loop;
    TMainWindowWatcher watcher(FMainWindow.get(), loop);
    // The loop ends on a hide event. A window hidden before the watcher was installed would send
    // none, and the loop would not end, so it is shown again first.
    if (!FMainWindow->isVisible()) FMainWindow->show();
    loop.exec();
}

void TElSys::ShowAdminCommands() {
    // Commands are found by object name, so a main window that lacks one of them is simply
    // skipped.
    for (const char* name : {"oActConfigUser", "oActConfigISQL", "oActConfigValid"})
        if (auto* action = FMainWindow->findChild<QAction*>(name)) action->setVisible(FIsAdmin);
    // The import stays out of the menu for everyone; the administrator reaches it by its key.
    if (auto* action = FMainWindow->findChild<QAction*>("oActConfigConv")) action->setVisible(false);
    if (!FIsAdmin) return;
    // A shortcut set on the action itself would not fire while the action is invisible. This one
    // belongs to the main window and goes with it.
    auto* shortcut = new QShortcut(QKeySequence(ImportShortcut), FMainWindow.get());
    shortcut->setObjectName("oShortcutConv");
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, FMainWindow.get(), [this] { ShowImport(); });
}

// Made on the first call and reused afterwards; null while there is no database object.
TElStatWCl* TElSys::StatWindow() {
    if (!FStatWindow && FDb) FStatWindow = std::make_unique<TElStatWCl>(*FDb);
    return FStatWindow.get();
}

void TElSys::MakeBooks() {
    FBooks = std::make_unique<TCVDBBooks>();
    FBooks->BooksFormClass = [](const QString&) { return std::unique_ptr<QDialog>(new TElBooksWCl); };
    FBooks->BookFormClass = [](const QString&) { return std::unique_ptr<QDialog>(new TElBookWCl); };
    FBooks->Db = FDb.get();
    FBooks->Store = FSettings.get();
    // Called last, so the hook finds the books object with its database and store already set.
    if (DeclareBooks) DeclareBooks(*this);
}

void TElSys::FreeBooks() {
    // Cleared before the books go, so that no pointer to a destroyed object is left behind.
    WorksBook = DetailsBook = CarFirmsBook = CarsBook = OwnerHotList = CarNumHotList = nullptr;
    FBooks.reset();
}

void TElSys::ShowBooks() {
    if (FBooks) FBooks->ShowBooks();
}

void TElSys::ShowIsql() {
    if (!FDb) return;
    if (!FIsql) {
        FIsql = std::make_unique<TCVDBSAISQL>(FDb.get());
        FIsql->HostClass = [](const QString&) { return std::unique_ptr<QDialog>(new TElISQLWCl); };
    }
    FIsql->ShowIsqlWindow();
}

void TElSys::HandleException(std::exception_ptr error) {
    // Startup installs an application handler that leads to the same catcher; the direct call is
    // for when none is set. With neither present the error is not reported.
    if (TElApplication* app = TElApplication::Instance(); app && app->HasExceptionHandler())
        app->HandleException(error);
    else if (FExceptCatcher) FExceptCatcher->HandleException(error);
}

// The list does not own the windows; each has to be unregistered before it dies. Removing one that
// is not in the list, as after the clear in the destructor, does nothing.
void TElSys::RegisterWindow(TElBaseWCl* window) { FWindows.push_back(window); }

void TElSys::UnregisterWindow(TElBaseWCl* window) { std::erase(FWindows, window); }

// Due only after a clean end and if today's slot is missing or older than midnight. A copy from
// the same weekday last week is replaced, while one made at 09:00 today is kept however often the
// program starts.
bool TElSys::BackupDue() const {
    std::error_code ec;
    if (!std::filesystem::exists(MarkerPath(), ec)) return false;
    struct stat slot;
    return stat(BackupPath(DayOfWeek(Date())).c_str(), &slot) != 0 || slot.st_mtime < TodayMidnight();
}

void TElSys::MakeBackup() {
    std::error_code ec;
    if (!std::filesystem::exists(MarkerPath(), ec)) return;
    // Asked before the marker is removed, because BackupDue looks for the marker itself and would
    // then always say no.
    const bool due = BackupDue();
    // Removed even when no copy is due: if this run ends badly, no marker is left, and the next
    // start does not overwrite a copy with a database that may be damaged.
    std::filesystem::remove(MarkerPath(), ec);
    if (!due) return;
    // A failed copy is reported, but the start goes on.
    if (!CopyFileSafe(DatabasePath(), BackupPath(DayOfWeek(Date()))))
        ShowMessageBox("Ошибка создания резервной копии базы данных", "Ошибка", MB_ICONERROR);
}

// Creates an empty file and closes it at once; only its existence counts.
void TElSys::WriteGoodEndMarker() { std::ofstream(MarkerPath(), std::ios::binary | std::ios::trunc); }

void TElSys::OpenSettingsStore() {
    std::string folder = CmdLineValue("RegPath=");
    // "RegPath=" wins over "-RegInSys", and without either the settings lie beside the program.
    if (folder.empty()) folder = CmdLineSwitch("-RegInSys") ? SystemSettingsFolder() : ProgramFolder();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    FSettings = std::make_unique<TRegEx>(0);
    // The slashes cut off above make "/tmp/s//" into "/tmp/s", while a lone "/" is kept. A program
    // named "garagio" then gets "/tmp/s/garagio.r".
    FSettings->FileName = folder + "/" + std::filesystem::path(FProgramPath).stem().string() + ".r";
    FSettings->LoadFromFile();
}

void TElSys::CloseSettingsStore() {
    // Nothing to save when the start ended before the store was opened.
    if (!FSettings) return;
    std::error_code ec;
    // The folder may not exist yet, for instance on the first run with "-RegInSys".
    std::filesystem::create_directories(std::filesystem::path(FSettings->FileName).parent_path(), ec);
    FSettings->SaveToFile();
    FSettings.reset();
}

void TElSys::DbWait(TSaOnWaitAction& action) {
    const bool canCancel = action == waCanCancel;
    PumpWorkEvents();
    // The answer is changed only if the component offered a cancel on entry; otherwise the action
    // stays as it came.
    if (canCancel && WorkCancelled()) action = waCancel;
}

void TElSys::ShowUserAdmin() {
    // Checked here as well as in the menu, so that no other caller gets past the hidden command.
    if (!FIsAdmin || !FDb) return;
    if (!FUserAdminWindow) FUserAdminWindow = std::make_unique<TElConfUserWCl>(*FDb, *FExceptCatcher);
    FUserAdminWindow->Run();
}

void TElSys::ShowImport() {
    if (!FIsAdmin || !FDb || !ImportWindowFactory) return;
    std::unique_ptr<QDialog> window = ImportWindowFactory();
    window->exec();
}

QWidget* TElSys::AllCarsWindow() {
    if (!FAllCarsWindow && AllCarsWindowFactory) FAllCarsWindow = AllCarsWindowFactory();
    return FAllCarsWindow.get();
}

void TElSys::ShowAllCars() {
    QWidget* window = AllCarsWindow();
    if (!window) return;
    window->show();
    window->raise();
    window->activateWindow();
}

void TElSys::ShowCarAmongAll(int carId) {
    ShowAllCars();
    // The factory may supply a window of another kind, or there may be none; the cast then gives
    // null and no car is looked up.
    if (auto* view = dynamic_cast<TElAllCarsView*>(FAllCarsWindow.get())) view->LocateCar(carId);
}

void TElSys::RefreshAllCars(int what) {
    // Does not create the window: one that was never opened or is hidden is left alone.
    if (!FAllCarsWindow || !FAllCarsWindow->isVisible()) return;
    if (auto* view = dynamic_cast<TElAllCarsView*>(FAllCarsWindow.get())) view->Refresh(what);
}

void TElSys::ShowAbout() {
    // A separate window on the stack, since the splash of the start has been freed by the time the
    // main window is shown.
    TElSplashWCl about(FMainWindow.get());
    about.MakeAboutBox();
    about.exec();
}

void TElSys::ValidateDatabase() {
    if (ShowMessageBox("Запустить проверку?", "Вопрос", MB_ICONQUESTION | MB_YESNO) != IDYES) return;
    TSaDs ds;
    ds.SetSaDb(FDb.get());
    ds.SetDsType(dsQuery);
    ds.SetQuerySql("call sa_validate( NULL, NULL, 'full' )");
    ShowWork("Проверка целостности данных", false, false);
    try {
        ds.Open();
    } catch (...) {
        // The work window must be taken down on both paths; the error then goes on to the caller.
        HideWork();
        throw;
    }
    HideWork();
    // Only the first field of the current row is shown, and no row gives an empty report. It is
    // copied out before the dataset is closed.
    const std::string report = ds.IsEmpty() ? std::string() : ds.Fields(0).AsString();
    ds.Close();
    ShowMessageBox("Результаты проверки:\r\n" + report, "Информация", MB_ICONINFORMATION);
}
