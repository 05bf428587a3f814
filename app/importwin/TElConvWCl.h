#pragma once
// The import window "Перекачка данных", open to the administrator only: the folder of the old
// version's DBF files, three options, and buttons that import the folder's files into the journal,
// check what the import would do without keeping anything, and empty the journal. The work itself
// is the importer's; the window asks the importer's questions, shows the file being read and the
// progress, takes a cancel from the work window, and hands every failure to the exception window.
//
// The folder is read from the settings store when the window is made and written back when it is
// freed, under the window's layout key + "\DBFPath"; the user's home folder when nothing is there.
// The window remembers nothing else: it is centred on the screen each time.

#include "import/TElImportHost.h"
#include "shell/TElWindow.h"

#include <QDialog>
#include <QElapsedTimer>

#include <functional>
#include <string>

class QCheckBox;
class QProgressBar;
class QPushButton;
class TCVEdit;
class TCVLabel;
class TElExceptCatcher;
class TElImporter;
class TReg;
class TSaDb;

class TElConvWCl : public TElWindow<QDialog>, private TElImportHost {
public:
    // store may be null: the folder is then neither read nor kept.
    TElConvWCl(TSaDb& db, TElExceptCatcher& catcher, TReg* store, QWidget* parent = nullptr);
    ~TElConvWCl() override;

    // Called after an import or a clearing has been committed, so that the journal's windows re-read
    // their days.
    std::function<void()> OnJournalChanged;

    // The key under which the folder is kept.
    std::string FolderKey() const;
    static std::string DefaultFolder();

private:
    // "Начать перекачку", "Проверить", "Очистить базу данных".
    void StartImport();
    void CheckImport();
    void ClearDatabase();
    // Runs one operation of the importer, set up from the check boxes, with the window disabled;
    // a failure goes to the exception window. False when it failed.
    bool Run(const std::function<bool(TElImporter&)>& operation);
    // The folder as typed, without blanks around it; asks for one when the editor is empty.
    bool TakeFolder(std::string& folder);

    // What the importer needs of the window.
    bool Ask(const std::string& question) override;
    void Inform(const std::string& message) override;
    void ShowWork(const std::string& text) override;
    void HideWork() override;
    void ShowFile(const std::string& label) override;
    void ShowProgress(int percent) override;
    bool Cancelled() override;

    TSaDb& Db;
    TElExceptCatcher& Catcher;
    TReg* Store;

    TCVLabel* oCVLPath = nullptr;
    TCVEdit* CVEdit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    TCVLabel* oCVLCurrFile = nullptr;
    QProgressBar* oProgress = nullptr;
    QPushButton* oBtnStart = nullptr;
    QPushButton* oBtnCheck = nullptr;
    QPushButton* oBtnClear = nullptr;
    QPushButton* oBtnClose = nullptr;

    // Events are processed after a record when the progress moved or some time has passed since
    // the last time, so that the work window paints and takes its Cancel without the pumping
    // costing more than the import.
    QElapsedTimer SincePump;
    bool PumpDue = false;
};
