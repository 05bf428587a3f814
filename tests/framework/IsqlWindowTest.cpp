#include "JournalFixture.h"
#include "ModalScript.h"
#include "QtTestApp.h"

#include "framework/TCVDBSAISQL.h"
#include "framework/TCVFrameworkSettings.h"
#include "framework/TCVSAISQLWCl.h"

#include <QAbstractItemModel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class IsqlWindowTest : public JournalFixture {
protected:
    void SetUp() override {
        TestApp();
        JournalFixture::SetUp();
        MakeCars();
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

    // The grid as "title|title;cell|cell;...".
    static std::string Grid(TCVSAISQLWCl& window) {
        QAbstractItemModel* model = window.Grid()->model();
        std::string out;
        for (int c = 0; c < model->columnCount(); ++c)
            out += (c ? "|" : "") + model->headerData(c, Qt::Horizontal).toString().toStdString();
        for (int r = 0; r < model->rowCount(); ++r) {
            out += ";";
            for (int c = 0; c < model->columnCount(); ++c)
                out += (c ? "|" : "") + model->index(r, c).data().toString().toStdString();
        }
        return out;
    }

    TCVDBSAISQL Isql{&Db};
    std::vector<std::string> Errors;
};

} // namespace

TEST(IsqlStatements, SplitAtSemicolonsOutsideQuotesWithControlCharactersAsBlanks) {
    struct Case {
        std::string Text;
        std::vector<std::string> Statements;
    };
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
        // The whole text is selected for the next one.
        EXPECT_EQ(window.Memo()->textCursor().selectedText().size(), window.Memo()->toPlainText().size());

        Run(window, "SELECT COUNT(*) AS n FROM tblCars; SELECT sCarOwner FROM tblCars WHERE sCarNote = 'кузов;'",
            Qt::Key_F9);
        EXPECT_EQ(Grid(window), "sCarOwner");
        Run(window, "SELECT sCarFirm FROM tblCars WHERE idRec = 1; SELECT 'a;b' AS t", Qt::Key_F9);
        EXPECT_EQ(Grid(window), "t;a;b");
    });
    EXPECT_TRUE(Errors.empty());
}

TEST_F(IsqlWindowTest, ChangesAreRolledBackWhenTheWindowCloses) {
    Show([&](TCVSAISQLWCl& window) {
        Run(window, "UPDATE tblCars SET sCarFirm = 'Москвич' WHERE idRec = 1", Qt::CTRL | Qt::Key_F9);
        EXPECT_EQ(Grid(window), "");
        Run(window, "SELECT sCarFirm FROM tblCars WHERE idRec = 1", Qt::Key_F9);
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
        EXPECT_EQ(Grid(window), "n;2");
    });
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(Int("SELECT COUNT(*) FROM tblCars"), 3);
}

TEST_F(IsqlWindowTest, ShowsTheEnginesErrorAndStaysOpen) {
    Show([&](TCVSAISQLWCl& window) {
        Run(window, "SELECT idRec FROM tblCars WHERE idRec = 1", Qt::Key_F9);
        Run(window, "SELECT * FROM tblNoSuch; SELECT 2 AS n", Qt::Key_F9);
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
        const std::string fill(size_t(TCVSAISQLWCl::MaxStatementLength) - head.size() - tail.size(), 'x');
        Run(window, QString::fromStdString("  " + head + fill + tail + "\n"), Qt::Key_F9);
        EXPECT_EQ(window.Grid()->model()->rowCount(), 1);
        EXPECT_TRUE(boxes.Seen().empty());

        // One character more, also in a Cyrillic text: the message, and nothing of the run goes to the
        // engine (the grid keeps the last result).
        const QString cyrillic =
            QString::fromStdString(head) + QString(int(fill.size()) + 1, QChar(0x0416)) + QString::fromStdString(tail);
        Run(window, cyrillic + "; SELECT 1 AS n", Qt::Key_F9);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.Seen().empty(); }));
        EXPECT_EQ(window.Grid()->model()->headerData(0, Qt::Horizontal).toString(), "s");
    });
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Text, "Строка запроса слишком велика");
    EXPECT_EQ(boxes.Seen()[0].Caption, "Ошибка");
    EXPECT_EQ(boxes.Seen()[0].Icon, QMessageBox::Critical);
    EXPECT_TRUE(Errors.empty());
}

TEST(IsqlWithoutDatabase, ShowsNothing) {
    TestApp();
    TCVDBSAISQL none;
    none.ShowIsqlWindow();
    EXPECT_EQ(none.Window(), nullptr);
}
