#pragma once
// The journal window started by the application system object on a new installation, logged in
// as the administrator, with helpers to fill the journal by SQL, to read it back and to act on the
// record edit windows and message boxes that come up.

#include "ShellFixture.h"

#include "journal/JournalProgram.h"
#include "journal/TElJournalQuery.h"
#include "journal/TElMainWCl.h"

#include "framework/TCVDBEdit.h"
#include "framework/TCVDBText.h"
#include "framework/TCvDbGridPanel.h"
#include "shell/TElConfig.h"

#include "controls/TCVEditLabelExtension.h"
#include "db/TField.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>

class MainWindowTest : public ShellTest {
protected:
    std::unique_ptr<TElSys> StartJournal() {
        Args({"UserName=DBA", "UserPwd=SQL"});
        auto sys = std::make_unique<TElSys>(Inst.ProgramPath());
        SetUpJournal(*sys);
        sys->MainWindowFactory = [s = sys.get(), options = TElColumnOptions{Hide, Auto}] {
            return std::make_unique<TElMainWCl>(*s->Db(), options);
        };
        TModalScript warning;
        warning.Then([](QWidget* box) { Press(box, "ОК"); });
        EXPECT_TRUE(sys->Startup());
        EXPECT_EQ(warning.Left(), 0);
        if (TElMainWCl* main = Main(*sys)) {
            QApplication::setActiveWindow(main);
            EXPECT_TRUE(QTest::qWaitForWindowActive(main));
            EXPECT_TRUE(Idle(*main));
        }
        return sys;
    }

    static TElMainWCl* Main(TElSys& sys) { return dynamic_cast<TElMainWCl*>(sys.MainWindow()); }

    // The deferred re-reading has run.
    static bool Idle(TElMainWCl& main) {
        return QTest::qWaitFor(
            [&] { return !main.DatesLink().Timer().isActive() && !main.CarsLink().Timer().isActive(); });
    }

    static void Exec(TElSys& sys, const std::string& sql, const std::vector<TVariant>& params = {}) {
        TElJournalQuery(*sys.Db()).Exec(sql, params);
    }
    static std::vector<TVariant> Row(TElSys& sys, const std::string& sql, const std::vector<TVariant>& params = {}) {
        return TElJournalQuery(*sys.Db()).FirstRow(sql, params);
    }
    static long long Count(TElSys& sys, const std::string& sql, const std::vector<TVariant>& params = {}) {
        const std::vector<TVariant> row = Row(sys, sql, params);
        return row.empty() || row[0].IsNull() ? 0 : row[0].AsInt64();
    }

    static TCvDbGridEh* Grid(TElMainWCl& main, TElJournalTable table) { return main.Panel(table)->CvEhGrid(); }
    static QString Field(TElMainWCl& main, TElJournalTable table, const char* field) {
        return QString::fromStdString(main.DataSet(table).FieldByName(field).AsString());
    }
    static QString Footer(TElMainWCl& main, TElJournalTable table, const char* field) {
        TCvDbGridEh* grid = Grid(main, table);
        const int column = grid->ColumnOfField(field);
        return column < 0 ? QString("<no column>") : grid->Column(column).FooterText;
    }

    // The record edit window's parts.
    static TCVDBEdit* EditorOf(QWidget* host) { return host->findChild<TCVDBEdit*>("CVDBEdit"); }
    static TCVDBText* ValueOf(QWidget* host, const char* field) {
        return host->findChild<TCVDBText*>(QString("txt") + field);
    }
    static QPushButton* Button(QWidget* host, const char* name) { return host->findChild<QPushButton*>(name); }
    // Waits until the editor of the edit window edits the field's value.
    static bool WaitEditing(QWidget* host, const char* field) {
        if (!host->isActiveWindow()) {
            host->activateWindow();
            if (!QTest::qWaitForWindowActive(host)) return false;
        }
        TCVDBEdit* editor = EditorOf(host);
        TCVDBText* value = ValueOf(host, field);
        return editor && value &&
               QTest::qWaitFor([&] { return GetEditedLabel(editor) == value && editor->hasFocus(); });
    }
    // Moves the editor to the field (Tab through the values) and types the text over its value.
    static bool TypeInto(QWidget* host, const char* field, const QString& text) {
        TCVDBEdit* editor = EditorOf(host);
        for (int i = 0; i < 12 && GetEditedLabel(editor) != ValueOf(host, field); ++i)
            QTest::keyClick(editor, Qt::Key_Tab);
        if (!WaitEditing(host, field)) return false;
        editor->selectAll();
        TypeText(editor, text);
        return true;
    }

    // The column settings the journal window is made with.
    bool Hide = true;
    bool Auto = true;
};
