// The field menu of a grid cell: its items follow the options and flags, its search box searches.
#include "CenterFixture.h"

#include "framework/TCVFrameworkSettings.h"

#include "controls/TCVEdit.h"

#include <QMenu>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace {

// Runs `script` once a field menu is open; closes the menu if the script left it open.
void OnMenu(std::function<void(QMenu*)> script) {
    // FieldPopup does not return until its menu has closed, so the script has to be armed before
    // the call and runs from this timer inside the menu's own event loop. The timer has no parent:
    // it polls until a menu appears, even one opened by a later call, and then removes itself.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, script] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return;
        // Stopped before the script runs, since a script that waits spins the event loop, and
        // another tick would start it a second time.
        timer->stop();
        timer->deleteLater();
        // Choosing an item may destroy the menu, in which case the guard turns null.
        QPointer<QMenu> guard(menu);
        script(menu);
        if (guard && guard->isVisible()) guard->close();
    });
    timer->start();
}

QStringList Items(const QMenu* menu) {
    QStringList out;
    // The search box is a widget action, so a fixed marker stands for it in the list.
    for (const QAction* a : menu->actions()) out << (qobject_cast<const QWidgetAction*>(a) ? "[Поиск]" : a->text());
    return out;
}

void Choose(QMenu* menu, const QString& text) {
    // Clicks the middle of the item as a user would. If no item has the text nothing is clicked,
    // and OnMenu closes the menu.
    for (QAction* a : menu->actions())
        if (a->text() == text) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
}

class FieldMenuTest : public CenterFixture {
protected:
    TField* Field(const char* name) { return Cars.FindField(name); }
    QPoint At() { return Window.mapToGlobal(QPoint(50, 50)); }
};

} // namespace

TEST_F(FieldMenuTest, ItemsFollowTheOptionsAndFlagsAndOrderOrFilter) {
    QStringList seen;
    OnMenu([&](QMenu* menu) {
        seen = Items(menu);
        Choose(menu, "Сортировка по убыванию");
    });
    Center.FieldPopup(Field("sCarFirm"), At().x(), At().y(), 0);
    EXPECT_EQ(seen,
              (QStringList{"Сортировка по возрастанию", "Сортировка по убыванию", "Фильтр по текущему", "[Поиск]"}));
    EXPECT_EQ(Cars.TblOrder(), "sCarFirm DESC");

    // Makes car 2 current, as the filter takes its value from the current record; no other car
    // shares its make.
    Cars.Locate("idRec", {TVariant(2)}, 0);
    OnMenu([&](QMenu* menu) { Choose(menu, "Фильтр по текущему"); });
    Center.FieldPopup(Field("sCarFirm"), At().x(), At().y(), 0);
    EXPECT_EQ(Column("idRec"), "2");
    // Lifts the filter so that the steps below start from all the cars.
    Center.DelFilter();

    // Without the order option both sorting items go, and without the find option the search box
    // goes, which leaves the filter alone.
    Center.SetDsOpts(Center.DsOpts() & ~(dsoOrderDlg | dsoFindDlg));
    OnMenu([&](QMenu* menu) { seen = Items(menu); });
    Center.FieldPopup(Field("sCarFirm"), At().x(), At().y(), 0);
    EXPECT_EQ(seen, QStringList{"Фильтр по текущему"});

    // A field with no flags, or a search asked for where there is none, shows nothing.
    bool shown = false;
    // The watcher holds a reference to the local `shown`, so it has to fire before the test ends;
    // the last popup below sees to that.
    OnMenu([&](QMenu*) { shown = true; });
    Center.FieldPopup(Field("sCarNote"), At().x(), At().y(), 0);
    Center.FieldPopup(Field("sCarFirm"), At().x(), At().y(), 10);
    Center.FieldPopup(nullptr, At().x(), At().y(), 0);
    EXPECT_FALSE(shown);
    // The pending watcher sees the next menu.
    Center.SetDsOpts(Center.DsOpts() | dsoOrderDlg);
    Center.FieldPopup(Field("sCarFirm"), At().x(), At().y(), 0);
    EXPECT_TRUE(shown);
}

TEST_F(FieldMenuTest, SearchBoxOpensSelectedInTheSettingsColoursAndFindsWithEnter) {
    // These settings outlive the test, which is why both are set back to white after the menu
    // closes.
    FrameworkSettings().SearchEditColor = QColor(255, 255, 0);
    FrameworkSettings().FieldMenuColor = QColor(200, 230, 255);
    // Starts on car 3, which has no owner: the box must open empty, and the search must really
    // move to another record.
    Cars.Locate("idRec", {TVariant(3)}, 0);
    QString start;
    OnMenu([&](QMenu* menu) {
        auto* edit = menu->findChild<TCVEdit*>("CVFieldSearch");
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
        start = edit->text();
        EXPECT_EQ(edit->selectedText(), start);
        EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 255, 0));
        EXPECT_EQ(edit->parentWidget()->palette().color(QPalette::Window), QColor(200, 230, 255));
        // A piece from the middle of the name, so neither equality nor a match from the start
        // would find it.
        TypeText(edit, "тров");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    Center.FieldPopup(Field("sCarOwner"), At().x(), At().y(), 10);
    FrameworkSettings().SearchEditColor = Qt::white;
    FrameworkSettings().FieldMenuColor = Qt::white;
    EXPECT_EQ(start, "") << "car 3 has no owner";
    EXPECT_EQ(Cars.FieldByName("idRec").AsInteger(), 2) << "found by a part of the owner's name";

    // In a number field the box takes digits only and finds by equality.
    OnMenu([&](QMenu* menu) {
        auto* edit = menu->findChild<TCVEdit*>("CVFieldSearch");
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
        // The letter is dropped on the way in, so "5x000" becomes "5000", the run of car 3.
        TypeText(edit, "5x000");
        EXPECT_EQ(edit->text(), "5000");
        QTest::keyClick(edit, Qt::Key_Enter);
    });
    Center.FieldPopup(Field("iCarRun"), At().x(), At().y(), 10);
    EXPECT_EQ(Cars.FieldByName("idRec").AsInteger(), 3);
}
