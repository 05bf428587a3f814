/*
 * Checks the one-copy rule across real processes: the fixture starts helper programs that share
 * one temporary runtime folder, gives them the answer to the question and compares what they
 * print. A copy started with hold reports ready and stays until its input is closed, so a test
 * waits for that report before it starts the next copy. The marker files in the folder show which
 * copies have registered.
 */
#include "controls/SingleInstance.h"

#include "QtTestApp.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs copies of the helper program with their own marker folder.
class SingleInstanceTest : public ::testing::Test {
protected:
    std::unique_ptr<QProcess> Start(const QString& answer, bool hold, const QString& marker = "Garagio4") {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A folder of its own keeps the markers apart from those of a program running on the same
        // machine.
        env.insert("XDG_RUNTIME_DIR", Folder.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        QStringList args{marker, answer};
        if (hold) args << "hold";
        p->start(QString(GARAGIO_TEST_BIN_DIR) + "/single_instance_helper", args);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    // Output of a copy that ends by itself.
    static QString Finish(QProcess& p) {
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Waits until a holding copy owns its marker.
    static void WaitReady(QProcess& p) {
        // The output may arrive in pieces, so it is collected until ready appears or nothing more
        // comes within 10 seconds.
        QString out;
        while (!out.contains("ready") && p.waitForReadyRead(10000)) out += QString::fromUtf8(p.readAllStandardOutput());
        ASSERT_TRUE(out.contains("result=1\nready")) << out.toStdString();
    }

    static void End(QProcess& p) {
        // The end of its input is the signal for a holding copy to finish.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(10000));
    }

    QStringList Markers() const { return QDir(Folder.path()).entryList(QStringList{"KWT_CheckAppAlreadyRunning.*"}); }

    QTemporaryDir Folder;
    const QString Question =
        "asked|Внимание|По крайней мере одна копия программы уже запущена!\\nПродолжить запуск еще одной?|Нет\n";
};

} // namespace

TEST_F(SingleInstanceTest, TheSecondCopyAsksAndNoEndsItsStart) {
    auto first = Start("none", true);
    WaitReady(*first);
    EXPECT_EQ(Markers().size(), 1);

    auto second = Start("no", false);
    EXPECT_EQ(Finish(*second), Question + "result=0\n");
    EXPECT_EQ(Markers().size(), 1);

    // Another marker name is another program: no question.
    auto other = Start("none", false, "OtherProgram");
    EXPECT_EQ(Finish(*other), "result=1\n");

    End(*first);
    EXPECT_TRUE(Markers().isEmpty());
}

TEST_F(SingleInstanceTest, AnsweringYesLetsBothCopiesRunEachWithAMarker) {
    auto first = Start("none", true);
    WaitReady(*first);
    auto second = Start("yes", true);
    QString out;
    while (!out.contains("ready") && second->waitForReadyRead(10000))
        out += QString::fromUtf8(second->readAllStandardOutput());
    EXPECT_EQ(out, Question + "result=1\nready\n");
    EXPECT_EQ(Markers().size(), 2);

    // The first ends; the second still counts.
    End(*first);
    auto third = Start("no", false);
    EXPECT_EQ(Finish(*third), Question + "result=0\n");
    End(*second);
}

TEST_F(SingleInstanceTest, AMarkerLeftByAKilledCopyDoesNotAsk) {
    auto first = Start("none", true);
    WaitReady(*first);
    // A killed process cannot clean up, so its marker stays.
    first->kill();
    first->waitForFinished(10000);
    EXPECT_EQ(Markers().size(), 1); // left behind

    auto second = Start("none", true);
    WaitReady(*second);
    const QStringList markers = Markers();
    ASSERT_EQ(markers.size(), 1);
    // The marker ends with the process number, which shows that the dead copy's marker was
    // replaced and not merely ignored.
    EXPECT_TRUE(markers.first().endsWith("." + QString::number(second->processId())));
    End(*second);
}

TEST(SingleInstance, ASecondCallInTheSameProcessPassesAtOnce) {
    QTemporaryDir folder;
    qputenv("XDG_RUNTIME_DIR", folder.path().toUtf8());
    EXPECT_EQ(SingleInstanceMarkerFolder(), folder.path().toStdString());
    EXPECT_TRUE(CheckSingleInstance("Garagio4 test/../x"));
    // The marker from the first call belongs to this same process and must not count as another
    // copy.
    EXPECT_TRUE(CheckSingleInstance("Garagio4 test/../x"));
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith("KWT_CheckAppAlreadyRunning.")) << files.first().toStdString();
    // The blank, slashes and dots of the name are percent-encoded: a slash would otherwise lead
    // into another folder, and a dot would look like the separator between the parts of the file
    // name.
    EXPECT_TRUE(files.first().contains(".Garagio4%20test%2F%2E%2E%2Fx.")) << files.first().toStdString();
}
