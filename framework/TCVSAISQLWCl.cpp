/*
 * Runs SQL typed into a text box against one query dataset and shows the open result in a
 * read-only grid. A menu action enters through RunGuarded, which calls OpenSelections or
 * ExecuteQuery; both end in RunStatement, the one place that closes the old result, sets the new
 * text and opens or executes it. An exception leaves RunStatement, and with it the loop over
 * statements, and is reported in RunGuarded. The grid follows the dataset through the data source,
 * so that link has to be cut before the members are destroyed.
 */
#include "framework/TCVSAISQLWCl.h"

#include "framework/TCVDBGrid.h"
#include "framework/TCVDialogHost.h"
#include "framework/TCVFrameworkSettings.h"

#include "controls/TCVWork.h"
#include "controls/WindowHelpers.h"
#include "core/Text.h"

#include <algorithm>

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

TCVSAISQLWCl::TCVSAISQLWCl(QWidget* parent) : QWidget(parent) {
    setObjectName("CVSAISQLWCl");
    oSA.SetDsType(dsQuery);
    oSA.Options = {soInsertInToCursor, soResetValidChars, soAutoUnPrepare};
    oSA.SetCursorType(cDynScroll);
    oSA.InitBufSize = 0;
    oSA.SetCached(false);

    oPnlMain = new QMainWindow(this, Qt::Widget);
    oPnlMain->setObjectName("oPnlMain");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(oPnlMain);

    QMenuBar* bar = oPnlMain->menuBar();
    bar->setObjectName("oMainMenu");
    // Each action joins both the menu bar and the panel, so it stays with the panel when that is
    // moved to another window, although the form owns the action. The status tip is the caption
    // without its mnemonic mark.
    auto addAction = [&](const char* name, const QString& caption, const QKeySequence& key) {
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setStatusTip(QString(caption).remove('&'));
        bar->addAction(action);
        oPnlMain->addAction(action);
        return action;
    };
    QAction* open = addAction("oActOpen", "&Открыть выборку", QKeySequence(Qt::Key_F9));
    QAction* exec = addAction("oActExec", "Выполнить &запрос", QKeySequence(Qt::CTRL | Qt::Key_F9));
    QAction* close = addAction("oActClose", "&Закрыть", QKeySequence());
    connect(open, &QAction::triggered, this, [this] { RunGuarded([this] { OpenSelections(); }); });
    connect(exec, &QAction::triggered, this, [this] { RunGuarded([this] { ExecuteQuery(); }); });
    connect(close, &QAction::triggered, this, [this] { HostReject(oPnlMain); });

    oSplitter = new QSplitter(Qt::Vertical, oPnlMain);
    oSplitter->setObjectName("oSplitter");
    oSplitter->setChildrenCollapsible(false);
    oDS.SetDataSet(&oSA);
    oGrid = new TCVDBGrid(oSplitter);
    oGrid->setObjectName("oGrid");
    oGrid->SetOptions(gdoTitles | gdoIndicator | gdoColumnResize | gdoColLines | gdoRowLines);
    oGrid->SetReadOnly(true);
    oGrid->CVExtension().SetIndColor(oGrid->palette().color(QPalette::Base));
    oGrid->CVExtension().SetSelRowColor(QColor(0x00, 0xFF, 0xFF));
    oGrid->CVExtension().SetSelCellColor(QColor(0xFF, 0xFF, 0x00));
    oGrid->CVExtension().SetOpts(0);
    oGrid->SetDataSource(&oDS);
    oMemo = new QPlainTextEdit(oSplitter);
    oMemo->setObjectName("oMemo");
    oMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab types a tab character instead of leaving the box; SplitStatements later turns it into a
    // blank.
    oMemo->setTabChangesFocus(false);
    QFont mono("Liberation Mono");
    mono.setStyleHint(QFont::Monospace);
    oMemo->setFont(mono);
    oSplitter->addWidget(oGrid);
    oSplitter->addWidget(oMemo);
    oPnlMain->setCentralWidget(oSplitter);
    oPnlMain->statusBar()->setObjectName("oStatusBar");
    oPnlMain->resize(720, 520);
}

TCVSAISQLWCl::~TCVSAISQLWCl() {
    // The grid, a child, outlives the data source: it lets go first.
    oGrid->SetDataSource(nullptr);
    CloseResult();
}

// One pass over the bytes with a single quote flag. "a;'b;c'" gives "a" and "'b;c'", while "a;"
// gives "a" and an empty text, which RunStatement skips. The result has at least one entry, even
// for an empty text.
std::vector<std::string> TCVSAISQLWCl::SplitStatements(const std::string& text) {
    std::vector<std::string> statements;
    std::string current;
    bool inString = false;
    for (char c : text) {
        // The cast keeps the bytes of non-ASCII UTF-8 characters, negative where char is signed,
        // from counting as control characters. Line breaks inside quotes become blanks too.
        if (static_cast<unsigned char>(c) < 32) {
            current += ' ';
        } else if (c == '\'') {
            // A doubled quote inside a string flips the flag twice, so the string goes on after
            // it.
            inString = !inString;
            current += c;
        } else if (c == ';' && !inString) {
            statements.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    statements.push_back(current);
    return statements;
}

void TCVSAISQLWCl::RunGuarded(const std::function<void()>& run) {
    try {
        run();
    } catch (...) {
        ReportException(std::current_exception());
    }
    // Reached after success and after a reported error alike.
    oMemo->selectAll();
}

void TCVSAISQLWCl::OpenSelections() {
    // A statement that is too long ends the loop here; an error ends it by passing through to
    // RunGuarded.
    for (const std::string& statement : SplitStatements(oMemo->toPlainText().toStdString()))
        if (!RunStatement(statement, irOpen)) break;
}

// The text is not split, so semicolons and line breaks reach the dataset as typed, apart from the
// trimming of the ends.
void TCVSAISQLWCl::ExecuteQuery() { RunStatement(oMemo->toPlainText().toStdString(), irExecute); }

bool TCVSAISQLWCl::RunStatement(const std::string& text, TCVIsqlRun how) {
    ShowWork("Выполнение", true, false);
    oSA.DisableControls();
    // Its destructor undoes the two calls above on each way out, early returns and exceptions
    // included. The controls are enabled before the columns are measured.
    struct TRelease {
        TCVSAISQLWCl& Window;
        ~TRelease() {
            Window.oSA.EnableControls();
            Window.FitColumns();
            HideWork();
        }
    } release{*this};
    const std::string statement = Trim(text);
    // Blank text counts as success and leaves the previous result open, so a trailing ";" does not
    // empty the grid.
    if (statement.empty()) return true;
    // The length is taken after trimming and in UTF-16 units, not UTF-8 bytes: 11000 passes, 11001
    // is refused. The check comes before Close, so a refusal keeps the previous result.
    if (QString::fromStdString(statement).size() > MaxStatementLength) {
        ShowMessageBox("Строка запроса слишком велика", "Ошибка", MB_OK | MB_ICONERROR);
        return false;
    }
    oSA.Close();
    oSA.SetQuerySql(statement);
    if (how == irExecute) oSA.ExecSql();
    else oSA.Open();
    // A dataset left active without fields has nothing for the grid to show.
    if (oSA.Active() && oSA.FieldCount() == 0) oSA.Close();
    return true;
}

void TCVSAISQLWCl::CloseResult() { oSA.Close(); }

void TCVSAISQLWCl::FitColumns() {
    // A result's columns take their default widths from the declared text sizes, which say little
    // about what an ad hoc query returns.
    if (!oSA.Active()) return;
    oGrid->resizeColumnsToContents();
    // The cap is half the viewport but at least 120 pixels: a viewport of 700 gives 350, one of
    // 200 gives 120. Narrower columns keep their fitted width.
    const int widest = std::max(120, oGrid->viewport()->width() / 2);
    for (int i = 0; i < oGrid->ColumnCount(); ++i)
        if (oGrid->columnWidth(i) > widest) oGrid->setColumnWidth(i, widest);
}
