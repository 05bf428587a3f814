/*
 * Runs statements in the interactive SQL window and checks what its grid, its errors and the
 * database show afterwards. Show opens the window and hands it to a test's script; inside, Run
 * types a text and presses F9 or Ctrl+F9, and Grid turns the result into one string to compare.
 * Exceptions reach the framework's handler, which collects their messages in Errors. F9 runs the
 * statements between semicolons one by one, Ctrl+F9 sends the text whole. Changes last until the
 * window closes, so their undoing is checked after Show has returned.
 */
#include "JournalFixture.h"
#include "ModalScript.h"
#include "QtTestApp.h"

#include "framework/TCVDBGrid.h"
#include "framework/TCVDBSAISQL.h"
#include "framework/TCVFrameworkSettings.h"
#include "framework/TCVGridModel.h"
#include "framework/TCVSAISQLWCl.h"

#include "db/TDataLink.h"
#include "db/TField.h"

#include <QPlainTextEdit>
#include <QTest>

#include <cstdio>

#include <gtest/gtest.h>

namespace {

class IsqlWindowTest : public JournalFixture {
protected:
    void SetUp() override {
        TestApp();
        JournalFixture::SetUp();
        MakeCars();
        // The handler captures this fixture, so TearDown has to take it out again before the
        // object goes. Rethrowing is the way to get at the message behind an exception_ptr; a type
        // outside std::exception would pass on out of the handler.
        FrameworkSettings().OnException = [this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Errors.push_back(e.what());
            }
        };
    }
    void TearDown() override { FrameworkSettings().OnException = nullptr; }

    // Runs the script in the shown window.
    void Show(const std::function<void(TCVSAISQLWCl&)>& script) {
        bool ran = false;
        // The script has to be registered before the window is shown, as it runs while
        // ShowIsqlWindow is still at work. The flag proves that it ran: otherwise none of its
        // checks would happen and the test would pass unnoticed.
        OnModal("ElISQLWCl", [&](QDialog*) {
            TCVSAISQLWCl& window = *Isql.Window();
            EXPECT_TRUE(QTest::qWaitFor([&] { return window.Memo()->hasFocus(); }));
            script(window);
            ran = true;
        });
        Isql.ShowIsqlWindow();
        EXPECT_TRUE(ran);
    }

    // Puts the text into the statement box and presses the key.
    static void Run(TCVSAISQLWCl& window, const QString& text, QKeyCombination key) {
        window.Memo()->setPlainText(text);
        QTest::keyClick(window.Memo(), key.key(), key.keyboardModifiers());
    }

    // The grid as "title|title;cell|cell;...": its shown columns and the rows it holds.
    static std::string Grid(TCVSAISQLWCl& window) {
        const TCVDBGrid& grid = *window.Grid();
        const std::vector<int> columns = grid.ShownColumns();
        std::string out;
        for (size_t c = 0; c < columns.size(); ++c)
            out += (c ? "|" : "") + grid.Column(columns[c]).Field->DisplayName();
        for (int r = 0; r < grid.GridModel().DataRows(); ++r) {
            out += ";";
            for (size_t c = 0; c < columns.size(); ++c)
                out += (c ? "|" : "") + grid.GridModel().Text(r, columns[c]).toStdString();
        }
        return out;
    }

    // Isql keeps to the fixture's connected database. As a member of the derived class it is
    // destroyed before the Db of the base.
    TCVDBSAISQL Isql{&Db};
    std::vector<std::string> Errors;
};

} // namespace

TEST(IsqlStatements, SplitAtSemicolonsOutsideQuotesWithControlCharactersAsBlanks) {
    struct Case {
        std::string Text;
        std::vector<std::string> Statements;
    };
    // Every control character becomes a blank of its own, so \r\n\t turns into three. A doubled
    // quote closes and reopens the text, which leaves the semicolon in 'it''s;' inside. A
    // semicolon at the end adds an empty statement, and an empty text is one empty statement.
    const std::vector<Case> cases = {
        {"SELECT 1", {"SELECT 1"}},
        {"SELECT 1; SELECT 2", {"SELECT 1", " SELECT 2"}},
        {"SELECT 'a;b' FROM t", {"SELECT 'a;b' FROM t"}},
        {"SELECT 'it''s;' ;x", {"SELECT 'it''s;' ", "x"}},
        {"SELECT\r\n\t*\nFROM t;", {"SELECT   * FROM t", ""}},
        {"", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(TCVSAISQLWCl::SplitStatements(c.Text), c.Statements) << c.Text;
}

TEST_F(IsqlWindowTest, F9ShowsTheResultOfTheLastStatementInTheGrid) {
    Show([&](TCVSAISQLWCl& window) {
        EXPECT_EQ(Isql.Host()->windowTitle(), "Интерактивный SQL");
        Run(window, "SELECT sCarNum, sCarFirm\nFROM tblCars\nORDER BY idRec", Qt::Key_F9);
        EXPECT_EQ(Grid(window), "sCarNum|sCarFirm;А123ВС77|Лада;В456ЕК99|Волга;С789МН50|Нива");
        // The columns fit their contents, not the declared text sizes: all of them are in view.
        const TCVDBGrid& grid = *window.Grid();
        const std::vector<int> shown = grid.ShownColumns();
        EXPECT_GE(grid.columnWidth(shown[0]), grid.fontMetrics().horizontalAdvance("А123ВС77"));
        int used = 0;
        for (int c : shown) used += grid.columnWidth(c);
        EXPECT_LE(used, grid.viewport()->width());
        // The whole text is selected for the next one.
        EXPECT_EQ(window.Memo()->textCursor().selectedText().size(), window.Memo()->toPlainText().size());

        // The quoted semicolon belongs to the note looked for. No car has the note 'кузов;', only
        // 'кузов', so the result has a title and no rows.
        Run(window, "SELECT COUNT(*) AS n FROM tblCars; SELECT sCarOwner FROM tblCars WHERE sCarNote = 'кузов;'",
            Qt::Key_F9);
        EXPECT_EQ(Grid(window), "sCarOwner");
        Run(window, "SELECT sCarFirm FROM tblCars WHERE idRec = 1; SELECT 'a;b' AS t", Qt::Key_F9);
        // This is one title and one row: the second semicolon is part of the cell's value a;b.
        EXPECT_EQ(Grid(window), "t;a;b");
    });
    EXPECT_TRUE(Errors.empty());
}

TEST_F(IsqlWindowTest, CtrlEndMovesTheResultToItsLastRecordReadingOnlyAScreenful) {
    // Cars 4..400 after the fixture's three.
    for (int start = 4; start <= 400; start += 100) {
        std::string sql = "INSERT INTO tblCars (idRec, IdDate, sCarNum, sCarFirm) VALUES ";
        for (int i = start; i < start + 100 && i <= 400; ++i) {
            char num[16];
            std::snprintf(num, sizeof num, "Я%04d", i);
            sql += std::string(i == start ? "" : ", ") + "(" + std::to_string(i) + ", 1, '" + num + "', 'УАЗ')";
        }
        Exec(sql);
    }
    Show([&](TCVSAISQLWCl& window) {
        TCVDBGrid& grid = *window.Grid();
        Run(window, "SELECT idRec, sCarNum FROM tblCars ORDER BY idRec", Qt::Key_F9);
        const int rows = grid.DataLink().BufferCount();
        // The window must be higher than the fixture's three cars and far lower than the table;
        // otherwise the ranges below would not show that it moved.
        ASSERT_GT(rows, 3);
        ASSERT_LT(rows, 100);
        const int idRec = grid.ColumnOfField("idRec");
        auto shownIds = [&] {
            std::vector<int> ids;
            for (int r = 0; r < grid.GridModel().DataRows(); ++r)
                ids.push_back(grid.GridModel().Text(r, idRec).toInt());
            return ids;
        };
        auto range = [](int first, int last) {
            std::vector<int> ids;
            for (int i = first; i <= last; ++i) ids.push_back(i);
            return ids;
        };
        EXPECT_EQ(shownIds(), range(1, rows));

        grid.setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid.hasFocus(); }));
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(window.oSA.FieldByName("idRec").AsInteger(), 400);
        EXPECT_TRUE(window.oSA.Eof());
        // The last screenful, with the current row on the last record.
        EXPECT_EQ(shownIds(), range(401 - rows, 400));
        EXPECT_EQ(grid.currentIndex().row(), rows - 1);
        EXPECT_EQ(grid.GridModel().Text(rows - 1, grid.ColumnOfField("sCarNum")), "Я0400");

        QTest::keyClick(&grid, Qt::Key_Up);
        EXPECT_EQ(window.oSA.FieldByName("idRec").AsInteger(), 399);
        QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(window.oSA.FieldByName("idRec").AsInteger(), 1);
        EXPECT_EQ(shownIds(), range(1, rows));
    });
    EXPECT_TRUE(Errors.empty());
}

TEST_F(IsqlWindowTest, ChangesAreRolledBackWhenTheWindowCloses) {
    Show([&](TCVSAISQLWCl& window) {
        Run(window, "UPDATE tblCars SET sCarFirm = 'Москвич' WHERE idRec = 1", Qt::CTRL | Qt::Key_F9);
        // An UPDATE returns no result set, so the grid has no columns.
        EXPECT_EQ(Grid(window), "");
        Run(window, "SELECT sCarFirm FROM tblCars WHERE idRec = 1", Qt::Key_F9);
        // The window sees its own change before it is committed, which shows that the update
        // really ran and that the later "Лада" comes from the rollback.
        EXPECT_EQ(Grid(window), "sCarFirm;Москвич");
        // Ctrl+F9 sends the whole text as one statement: the engine never runs the second one.
        Run(window, "DELETE FROM tblCars WHERE idRec = 2; DELETE FROM tblCars WHERE idRec = 3", Qt::CTRL | Qt::Key_F9);
        Run(window, "SELECT idRec FROM tblCars WHERE idRec = 3", Qt::Key_F9);
        EXPECT_EQ(Grid(window), "idRec;3");
    });
    // Another connection sees the journal as it was.
    TSaDb other;
    Configure(other);
    other.SetActive(true);
    TSaDs ds;
    ds.SetSaDb(&other);
    ds.SetQuerySql("SELECT sCarFirm, (SELECT COUNT(*) FROM tblCars) FROM tblCars WHERE idRec = 1");
    ds.Open();
    EXPECT_EQ(ds.Fields(0).AsString(), "Лада");
    EXPECT_EQ(ds.Fields(1).AsInteger(), 3);
    ds.Close();
    other.SetActive(false);

    // A second showing runs in a transaction of its own.
    Errors.clear();
    Show([&](TCVSAISQLWCl& window) {
        EXPECT_EQ(Grid(window), "");
        Run(window, "DELETE FROM tblCars WHERE idRec = 3", Qt::CTRL | Qt::Key_F9);
        Run(window, "SELECT COUNT(*) AS n FROM tblCars", Qt::Key_F9);
        // Three cars less the one just deleted: the DELETE of record 2 in the first showing has
        // left no trace.
        EXPECT_EQ(Grid(window), "n;2");
    });
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(Int("SELECT COUNT(*) FROM tblCars"), 3);
}

TEST_F(IsqlWindowTest, ShowsTheEnginesErrorAndStaysOpen) {
    Show([&](TCVSAISQLWCl& window) {
        Run(window, "SELECT idRec FROM tblCars WHERE idRec = 1", Qt::Key_F9);
        Run(window, "SELECT * FROM tblNoSuch; SELECT 2 AS n", Qt::Key_F9);
        // The assertion guards Errors[0]. In a lambda it ends only the script, not the test.
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_NE(Errors[0].find("Таблица не найдена: tblNoSuch"), std::string::npos) << Errors[0];
        // The run stopped at the error; the window goes on.
        EXPECT_EQ(Grid(window), "");
        EXPECT_TRUE(Isql.Host()->isVisible());
        Run(window, "SELECT 3 AS n", Qt::Key_F9);
        EXPECT_EQ(Grid(window), "n;3");
    });
}

TEST_F(IsqlWindowTest, RunsStatementsUpTo11000Characters) {
    TBoxAnswers boxes({"OK"});
    Show([&](TCVSAISQLWCl& window) {
        const std::string head = "SELECT '";
        const std::string tail = "' AS s";
        // The frame takes 8 and 6 characters, so with a limit of 11000 the filling has 10986 and
        // the statement is exactly as long as allowed.
        const std::string fill(size_t(TCVSAISQLWCl::MaxStatementLength) - head.size() - tail.size(), 'x');
        // The two blanks in front and the line break behind make the text longer than the limit,
        // yet it must run: they do not count.
        Run(window, QString::fromStdString("  " + head + fill + tail + "\n"), Qt::Key_F9);
        EXPECT_EQ(window.Grid()->GridModel().DataRows(), 1);
        EXPECT_TRUE(boxes.Seen().empty());

        // One character more, also in a Cyrillic text: the message, and nothing of the run goes to the
        // engine (the grid keeps the last result).
        const QString cyrillic =
            QString::fromStdString(head) + QString(int(fill.size()) + 1, QChar(0x0416)) + QString::fromStdString(tail);
        Run(window, cyrillic + "; SELECT 1 AS n", Qt::Key_F9);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.Seen().empty(); }));
        // Had the short second statement run, the title would be n. Only the beginning is
        // compared, since the cell is thousands of characters long.
        EXPECT_EQ(Grid(window).substr(0, 2), "s;");
    });
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Text, "Строка запроса слишком велика");
    EXPECT_EQ(boxes.Seen()[0].Caption, "Ошибка");
    EXPECT_EQ(boxes.Seen()[0].Icon, QMessageBox::Critical);
    // A statement that is too long is reported by the message box alone and never reaches the
    // exception handler.
    EXPECT_TRUE(Errors.empty());
}

TEST(IsqlWithoutDatabase, ShowsNothing) {
    TestApp();
    TCVDBSAISQL none;
    // Without a database the call must return at once and create no window, so no modal script is
    // registered here.
    none.ShowIsqlWindow();
    EXPECT_EQ(none.Window(), nullptr);
}
