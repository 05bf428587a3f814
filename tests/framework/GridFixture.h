#pragma once
// The journal's cars in a grid panel linked to a record controller, in a shown window: many cars
// with numbers that sort as they were made ("А0001" ...), so that what a grid shows can be compared
// with what a query reads.

#include "JournalFixture.h"
#include "ModalScript.h"

#include "framework/TCVDSCenter.h"
#include "framework/TCVGridModel.h"
#include "framework/TCvDbGridPanel.h"

#include "db/TDataLink.h"

#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class GridFixture : public JournalFixture {
protected:
    // The number of car i (1-based), as the cars are made.
    static std::string CarNum(int i) {
        char text[16];
        std::snprintf(text, sizeof text, "%04d", i);
        return "А" + std::string(text);
    }
    static std::string Firm(int i) {
        static const char* const firms[] = {"Лада", "Волга", "Нива", "Москвич", "УАЗ"};
        return firms[i % 5];
    }

    // Cars 1..count on one day; every third has no run, the firms cycle.
    void MakeCars(int count) {
        Exec("INSERT INTO tblDates (idRec, dDate) VALUES (1, '2024-03-05')");
        for (int start = 1; start <= count; start += 100) {
            std::string sql = "INSERT INTO tblCars (idRec, IdDate, sCarNum, sCarFirm, sCarOwner, iCarRun) VALUES ";
            for (int i = start; i < start + 100 && i <= count; ++i) {
                sql += i == start ? "" : ", ";
                sql += "(" + std::to_string(i) + ", 1, '" + CarNum(i) + "', '" + Firm(i) + "', 'Владелец " +
                       std::to_string(i) + "', " + (i % 3 == 0 ? std::string("NULL") : std::to_string(i * 10)) + ")";
            }
            Exec(sql);
        }
    }

    // The first column of a query, as texts.
    std::vector<std::string> Query(const std::string& sql) {
        TSaDsBase ds(&Db.DbBase());
        ds.OpenCursor(sql, TSaDsBase::cfNoScroll, nullptr);
        std::vector<std::string> out;
        while (ds.Fetch(true, false, 1) == TSaDsBase::fsOk) {
            TVariant v;
            ds.ReadColumn(true, 0, Db.Translator(), v);
            out.push_back(v.AsString());
        }
        return out;
    }

    // A panel showing about `rows` data rows, linked to the cars (opened by the caller) and the
    // controller with the journal's field settings.
    void ShowPanel(int rows = 10) {
        TFieldProps& props = Center.FieldProps();
        props.AddProp("idRec")->SetFlags(fpHidden);
        props.AddProp("IdDate")->SetFlags(fpHidden);
        Prop("sCarNum", 0xE01, "Номер|машины", 10);
        Prop("sCarFirm", 0xE00 | fpUserHideable, "Марка", 10);
        Prop("sCarOwner", 0xE00 | fpUserHideable, "Владелец", 14);
        Prop("iCarRun", 0x4E00 | fpUserHideable, "Пробег", 8)->NullSubst = "0";
        Prop("sCarNote", 0xE00 | fpUserHideable, "Примечание", 12);
        Window.setObjectName("window");
        auto* layout = new QVBoxLayout(&Window);
        layout->setContentsMargins(0, 0, 0, 0);
        Panel = new TCvDbGridPanel(&Window);
        Panel->setObjectName("oGpCars");
        layout->addWidget(Panel);
        Grid()->CvExtension().SetDsCenter(&Center);
        Window.resize(640, 100);
        Window.show();
        QApplication::setActiveWindow(&Window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
        Center.SetDataSource(&Source);
        Panel->SetDataSource(&Source);
        FitRows(rows);
        Grid()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Grid()->hasFocus(); }));
    }

    // Makes the window as high as `rows` data rows need.
    void FitRows(int rows) {
        TCvDbGridEh* grid = Grid();
        const int chrome = grid->height() - grid->viewport()->height() + (Window.height() - grid->height());
        const int height = chrome + (rows + grid->FooterRowCount()) * grid->DefaultRowHeight() + 2;
        Window.resize(Window.width(), height);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Window.height() == height; }));
        QApplication::processEvents();
    }

    TFieldProp* Prop(const char* name, TFieldPropFlags flags, const char* caption, int width) {
        TFieldProp* prop = Center.FieldProps().AddProp(name);
        prop->SetFlags(flags);
        prop->Caption = caption;
        prop->Width = width;
        return prop;
    }

    void TearDown() override {
        if (Panel) Panel->SetDataSource(nullptr);
        Center.SetDataSource(nullptr);
    }

    TCvDbGridEh* Grid() const { return Panel->CvEhGrid(); }

    // The texts the grid shows in a field's column, row by row.
    std::vector<std::string> Shown(const std::string& field) const {
        std::vector<std::string> out;
        const int column = Grid()->ColumnOfField(field);
        const TCVGridModel& model = Grid()->GridModel();
        for (int r = 0; r < model.DataRows(); ++r) out.push_back(model.Text(r, column).toStdString());
        return out;
    }

    // The rows shown are the records of `ordered` around the active one, as many as the link asks
    // for (or all there are), with the current row on the active record.
    void ExpectWindowOn(const std::vector<std::string>& ordered, const std::string& what) {
        SCOPED_TRACE(what);
        const std::vector<std::string> shown = Shown("sCarNum");
        const TDataLink& link = Grid()->DataLink();
        ASSERT_EQ(int(shown.size()), std::min<int>(int(ordered.size()), link.BufferCount()));
        if (ordered.empty()) return;
        const std::string active = Cars.FieldByName("sCarNum").AsString();
        const auto at = std::find(ordered.begin(), ordered.end(), active);
        ASSERT_NE(at, ordered.end()) << active;
        const int first = int(at - ordered.begin()) - link.ActiveRecord();
        ASSERT_GE(first, 0);
        ASSERT_LE(first + int(shown.size()), int(ordered.size()));
        EXPECT_EQ(shown,
                  std::vector<std::string>(ordered.begin() + first, ordered.begin() + first + int(shown.size())));
        EXPECT_EQ(Grid()->currentIndex().row(), link.ActiveRecord());
        EXPECT_EQ(shown[size_t(link.ActiveRecord())], active);
    }

    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Grid(), Qt::Key(key), mods); }

    // A turn of the mouse wheel over the grid: positive away from the user.
    void Wheel(int notches) {
        QWidget* target = Grid()->viewport();
        const QPoint pos = target->rect().center();
        QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }

    // The centre of a data cell, in the viewport.
    QPoint CellCenter(int row, const std::string& field) const {
        return Grid()->visualRect(Grid()->GridModel().index(row, Grid()->ColumnOfField(field))).center();
    }

    // Runs `action`; once a popup (a menu) is up during it, `script` gets it. The popup is closed
    // after the script unless the script closed it. False when no popup came.
    static bool WithPopup(const std::function<void()>& action, const std::function<void(QWidget*)>& script) {
        bool came = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup || !popup->isVisible()) return;
            poll.stop();
            came = true;
            QPointer<QWidget> guard(popup);
            script(popup);
            if (guard && guard->isVisible()) guard->close();
        });
        poll.start();
        action();
        QApplication::processEvents();
        return came;
    }

    QWidget Window;
    TCvDbGridPanel* Panel = nullptr;
    TCVDSCenter Center;
};
