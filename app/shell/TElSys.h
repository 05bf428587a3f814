#pragma once
// The application system object: one per process, reached by every window through ElSys(). It
// runs the program's start (formats, single-instance guard, splash, daily backup, command line,
// settings, login, main window), the message loop until the main window closes, and the shutdown
// in the order that keeps the settings whole: windows write their layouts, the database is
// disconnected, the clean-end marker is written only after a run that stayed connected, and the
// settings store is written to its file last. It owns every long-lived object of the program and
// runs the commands of the main window that are not the journal's own.
//
// Files of an installation folder D (the folder of the running program D/Garagio):
//   D/Garagio.addcmdline        the additional command line
//   D/Garagio.r                 the settings store ("RegPath=" or "-RegInSys" move it)
//   D/Garagio.goodend           the clean-end marker
//   D/Data/garagio.data         the database
//   D/Reserv/1..7/garagio.data  the daily backups, one slot per weekday (1 is Sunday)

#include "core/ExecutablePath.h"
#include "dataaccess/TSaDb.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDialog;
class QWidget;
class TCVDBBook;
class TCVDBBooks;
class TCVDBPreview;
class TCVDBSAISQL;
class TElBaseWCl;
class TElCarReport;
class TElConfig;
class TElConfUserWCl;
class TElExceptCatcher;
class TElLogin;
class TElSplashWCl;
class TElStatWCl;
class TRegEx;

class TElSys {
public:
    // The marker of the single-instance guard.
    static constexpr const char* InstanceMarker = "Garagio4";

    // programPath is the running program; the files of the installation lie beside it.
    explicit TElSys(std::string programPath = ExecutablePath());
    // The shutdown (see above).
    ~TElSys();
    TElSys(const TElSys&) = delete;
    TElSys& operator=(const TElSys&) = delete;

    // Makes the main window. The program's entry chooses it: this is where the journal window
    // plugs in (app/program/main.cpp). Without one, the start ends after the login.
    std::function<std::unique_ptr<QWidget>()> MainWindowFactory;
    // Makes the import window of the old version's data (app/program/main.cpp); ShowImport runs it.
    std::function<std::unique_ptr<QDialog>()> ImportWindowFactory;
    // Makes the all-cars window (app/journal/JournalProgram.cpp); the widget is a TElAllCarsView.
    std::function<std::unique_ptr<QWidget>()> AllCarsWindowFactory;
    // Declares the reference books on Books() after the login (app/program/main.cpp: the journal's
    // six books, which it also gives the six book members below).
    std::function<void(TElSys& sys)> DeclareBooks;
    // The key of the hidden administrator command that opens the import window: its menu command
    // is never shown, this key reaches it from the main window.
    static constexpr const char* ImportShortcut = "Ctrl+Shift+F12";

    // The whole run: Startup, then the message loop until the main window closes. False when the
    // start ended early (second copy declined, login given up, an error shown).
    bool Run();
    // The start, up to the main window shown.
    bool Startup();
    // Runs the message loop until the main window is closed.
    void RunMessageLoop();

    // Every window of the program registers while it exists.
    void RegisterWindow(TElBaseWCl* window);
    void UnregisterWindow(TElBaseWCl* window);
    const std::vector<TElBaseWCl*>& Windows() const { return FWindows; }

    // Commands of the main window.
    void ShowUserAdmin();
    void ShowAbout();
    void ValidateDatabase();
    // The administrator only: makes the import window, runs it modally and frees it.
    void ShowImport();
    // The statistics window, made on first use with its query dataset on Db.
    TElStatWCl* StatWindow();
    // Shows the interactive SQL window (its object made on first use, on Db).
    void ShowIsql();
    // The all-cars window, made on first use; null without its factory.
    QWidget* AllCarsWindow();
    // Shows the all-cars window.
    void ShowAllCars();
    // Shows the all-cars window on the car with that key.
    void ShowCarAmongAll(int carId);
    // Asks the all-cars window to re-read (TElAllCarsView::rf* bits), only while it is shown.
    void RefreshAllCars(int what);
    // Hands an error to the program's exception window.
    void HandleException(std::exception_ptr error);

    // Steps of the start and the shutdown.
    // Whether the start's backup has a copy to make: the last run ended cleanly and today's
    // weekday slot holds no copy made today.
    bool BackupDue() const;
    void MakeBackup();
    void WriteGoodEndMarker();
    void OpenSettingsStore();
    void CloseSettingsStore();
    void DbWait(TSaOnWaitAction& action);

    // Files of the installation.
    const std::string& ProgramPath() const { return FProgramPath; }
    std::string ProgramFolder() const;
    std::string MarkerPath() const;
    std::string AddCmdLinePath() const;
    std::string DatabasePath() const;
    std::string BackupPath(int weekday) const;
    // The folder of the settings store with "-RegInSys": the user's configuration folder.
    static std::string SystemSettingsFolder();

    // The long-lived objects; each is null before it is made and after it is freed.
    QWidget* MainWindow() const { return FMainWindow.get(); }
    TSaDb* Db() const { return FDb.get(); }
    TElExceptCatcher* ExceptCatcher() const { return FExceptCatcher.get(); }
    TElLogin* Login() const { return FLogin.get(); }
    TRegEx* Settings() const { return FSettings.get(); }
    TElSplashWCl* Splash() const { return FSplash.get(); }
    TElConfig* Config() const { return FConfig.get(); }
    TElConfUserWCl* UserAdminWindow() const { return FUserAdminWindow.get(); }
    TElCarReport* CarReport() const { return FCarReport.get(); }
    TCVDBPreview* Preview() const { return FPreview.get(); }
    TCVDBSAISQL* Isql() const { return FIsql.get(); }
    TCVDBBooks* Books() const { return FBooks.get(); }
    // Shows the books window (the command "Справочники").
    void ShowBooks();
    // The declared books, in declaration order; null until DeclareBooks gave them.
    TCVDBBook* WorksBook = nullptr;
    TCVDBBook* DetailsBook = nullptr;
    TCVDBBook* CarFirmsBook = nullptr;
    TCVDBBook* CarsBook = nullptr;
    TCVDBBook* OwnerHotList = nullptr;
    TCVDBBook* CarNumHotList = nullptr;
    // The user who logged in is the administrator.
    bool IsAdmin() const { return FIsAdmin; }

private:
    void SetProcessFormats();
    void ShowAdminCommands();
    void MakeBooks();
    void FreeBooks();

    std::string FProgramPath;
    // Declared in the order they are made; freed by the destructor in the shutdown's order.
    std::unique_ptr<TElExceptCatcher> FExceptCatcher;
    std::vector<TElBaseWCl*> FWindows;
    std::unique_ptr<TElSplashWCl> FSplash;
    std::unique_ptr<TRegEx> FSettings;
    std::unique_ptr<TElConfig> FConfig;
    std::unique_ptr<TSaDb> FDb;
    std::unique_ptr<TElLogin> FLogin;
    std::unique_ptr<TCVDBBooks> FBooks;
    std::unique_ptr<QWidget> FMainWindow;
    std::unique_ptr<QWidget> FAllCarsWindow;
    std::unique_ptr<TElConfUserWCl> FUserAdminWindow;
    std::unique_ptr<TCVDBPreview> FPreview;
    std::unique_ptr<TElCarReport> FCarReport;
    std::unique_ptr<TElStatWCl> FStatWindow;
    std::unique_ptr<TCVDBSAISQL> FIsql;
    bool FIsAdmin = false;
};

// The program's application system object, or null outside its life.
TElSys* ElSys();
