#pragma once
// The interactive SQL window's form. Its panel (a main window used as a widget) holds the menu
// bar with "&Открыть выборку" (F9), "Выполнить &запрос" (Ctrl+F9) and "&Закрыть", the result grid
// over the query dataset, a splitter, the statement box and a status bar; TCVDBSAISQL moves it into
// the host window.
//
// F9 splits the box's text into statements and opens each in turn (the grid shows what the last
// one left open); Ctrl+F9 executes the whole text as one statement. A statement of more than
// MaxStatementLength characters is not run ("Строка запроса слишком велика"). Engine errors go to
// the program's error window and stop the run; the window stays open. Each run ends with the whole
// text of the box selected.
//
// The result grid reads no more of the result than it shows: its keys move the query dataset
// (Ctrl+End to its last record), so a long result costs only the screenful in view.

#include "dataaccess/TSaDs.h"
#include "db/TDataSource.h"

#include <QWidget>

#include <string>
#include <vector>

class QAction;
class QMainWindow;
class QPlainTextEdit;
class QSplitter;
class TCVDBGrid;

enum TCVIsqlRun : uint8_t { irOpen, irExecute };

class TCVSAISQLWCl : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxStatementLength = 11000;

    explicit TCVSAISQLWCl(QWidget* parent = nullptr);
    ~TCVSAISQLWCl() override;

    QMainWindow* Panel() const { return oPnlMain; }
    TCVDBGrid* Grid() const { return oGrid; }
    QPlainTextEdit* Memo() const { return oMemo; }
    QSplitter* Splitter() const { return oSplitter; }

    // The statements of a text for F9: characters below code 32 turn into blanks, ";" outside
    // single quotes ends a statement (and is dropped); the text after the last ";" is one as well.
    static std::vector<std::string> SplitStatements(const std::string& text);

    // F9, Ctrl+F9.
    void OpenSelections();
    void ExecuteQuery();
    // Runs one statement (see above); errors pass to the caller. False when the statement was too
    // long and not run.
    bool RunStatement(const std::string& text, TCVIsqlRun how);
    // Closes the query dataset (the grid empties with it).
    void CloseResult();

    TSaDs oSA;

private:
    TDataSource oDS;
    void RunGuarded(const std::function<void()>& run);
    // Each column as wide as its title and the rows in view, within half the grid's width.
    void FitColumns();

    QMainWindow* oPnlMain;
    QSplitter* oSplitter;
    TCVDBGrid* oGrid;
    QPlainTextEdit* oMemo;
};
