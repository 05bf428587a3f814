// The statistics, the interactive SQL window and the act's preview as the program opens them: its
// own windows, which remember their placement.
#include "ShellFixture.h"

#include "controls/base/TRegEx.h"
#include "dataaccess/TSaDs.h"
#include "framework/TCVDBPreview.h"
#include "framework/TCVDBPreviewWCl.h"
#include "report/TQRPreview.h"
#include "reports/TElCarReport.h"
#include "shell/TElDBPreviewWCl.h"
#include "shell/TElISQLWCl.h"
#include "shell/TElStatWCl.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <algorithm>

namespace {

// The cast comes first because the list holds TElBaseWCl pointers: a null widget or one of another
// kind gives false without a search.
bool Registered(TElSys& sys, QWidget* window) {
    auto* base = dynamic_cast<TElBaseWCl*>(window);
    return base && std::find(sys.Windows().begin(), sys.Windows().end(), base) != sys.Windows().end();
}

} // namespace

TEST_F(ShellTest, TheReportWindowsAreWindowsOfTheProgramThatRememberTheirPlace) {
    auto sys = StartAsAdmin();
    {
        // The day is inserted before the car that points at it with IdDate 1; the report below is
        // then asked for car 7.
        TSaDs ds;
        ds.SetSaDb(sys->Db());
        ds.SetQuerySql("INSERT INTO tblDates (idRec, dDate) VALUES (1, '2024-03-05')");
        ds.ExecSql();
        ds.SetQuerySql("INSERT INTO tblCars (idRec, IdDate, sCarNum, sCarFirm) VALUES (7, 1, 'А123ВС77', 'Лада')");
        ds.ExecSql();
    }
    QString statTitle, isqlCaption, previewCaption, previewStatus;
    bool statRegistered = false, isqlRegistered = false, previewRegistered = false;
    TModalScript script;
    // The steps must stand in the order of the three calls below, because each call blocks in its
    // window's event loop until the matching step closes that window.
    script
        .Then([&](QWidget* w) {
            auto* stat = dynamic_cast<TElStatWCl*>(w);
            ASSERT_NE(stat, nullptr);
            statTitle = stat->oCVLTitle->text();
            statRegistered = Registered(*sys, w) && stat->RememberLayout;
            // A width set just before closing is what rect[2] is compared with at the end.
            w->resize(520, 360);
            w->close();
        })
        .Then([&](QWidget* w) {
            isqlCaption = w->windowTitle();
            isqlRegistered = dynamic_cast<TElISQLWCl*>(w) && Registered(*sys, w);
            w->close();
        })
        .Then([&](QWidget* w) {
            previewCaption = w->windowTitle();
            previewRegistered = dynamic_cast<TElDBPreviewWCl*>(w) && Registered(*sys, w);
            TCVDBPreviewWCl* form = sys->Preview()->Window();
            // The printer appears only after the window has come up, so the step keeps the events
            // running until the pointer is non-null, and only then reads the page count.
            EXPECT_TRUE(QTest::qWaitFor([&] { return form->Preview()->QRPrinter(); }));
            previewStatus = form->StatusPanel(1)->text();
            w->close();
        });
    sys->MainWindow()->findChild<QAction*>("oActReportAll")->trigger();
    sys->MainWindow()->findChild<QAction*>("oActConfigISQL")->trigger();
    sys->CarReport()->Show(7, true);
    EXPECT_EQ(script.Left(), 0);
    EXPECT_EQ(statTitle, "Статистика по всем дням в базе данных.");
    EXPECT_TRUE(statRegistered);
    EXPECT_EQ(isqlCaption, "Интерактивный SQL");
    EXPECT_TRUE(isqlRegistered);
    EXPECT_EQ(previewCaption, "Просмотр");
    EXPECT_TRUE(previewRegistered);
    EXPECT_EQ(previewStatus, "Страница 1/1");

    // Ending the system object writes the settings file, so the file is loaded only afterwards.
    sys.reset();
    TRegEx store;
    ASSERT_TRUE(store.LoadFromFile(Inst.Store()));
    // The four 32-bit numbers are left, top, width and height, 16 bytes in all.
    int32_t rect[4] = {};
    EXPECT_EQ(store.ReadBytes("Forms\\ElStatWCl\\Rect", rect, sizeof rect), int(sizeof rect));
    EXPECT_EQ(rect[2], 520);
    for (const char* key : {"Forms\\ElISQLWCl\\Rect", "Forms\\ElDBPreviewWCl\\Rect"})
        EXPECT_EQ(store.ReadBytes(key, rect, sizeof rect), int(sizeof rect)) << key;
    // The empty default makes a missing value fail the comparison.
    EXPECT_EQ(store.ToolBarReadString("oTBControl", "Dock", ""), "Top");
}
