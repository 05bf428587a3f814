// The record toolbar: which items it shows and enables as the controller's options and the
// dataset's state change, what its items do, its drop-down lists, shortcuts, attaching it to another
// grid and controller, and the places of toolbars in the settings store.
#include "GridFixture.h"

#include "framework/TCVDBToolBar.h"
#include "framework/TCVToolBarPlaces.h"

#include "controls/base/TReg.h"

#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Each test starts with the toolbar already attached to the grid and the controller of the base
// fixture, over 20 cars. The toolbar is a child of Window, so Qt deletes it with the window and no
// TearDown is needed here.
class ToolBarTest : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        MakeCars(20);
        OpenCars();
        ShowPanel(6);
        Bar = new TCVDBToolBar(&Window);
        // Handing the toolbar to the layout as its menu bar puts it above the laid out widgets, so
        // it takes no place among them and the grid keeps its own.
        Window.layout()->setMenuBar(Bar);
        Bar->show();
        Bar->SetDbGrid(Grid());
        Bar->SetDSCenter(&Center);
        // The handler goes in last, so nothing the controller reports during the attaching above
        // lands in Events. The list then grows through the whole test; a test that compares it
        // clears it just before the step it looks at.
        Center.OnEvent = [this](TCVDSCenter&, TCenterEvent e) { Events.push_back(e); };
    }

    // The shown items, by name.
    std::vector<std::string> Visible() const {
        // Names come out in the order of the enumeration, not of their places on screen, and the
        // expected lists below must keep that order. What counts is the action's own flag, so an
        // item can be listed before its button has been laid out.
        std::vector<std::string> names;
        for (int i = 0; i < ToolBarItemCount; ++i)
            if (Bar->Item(TCVDBToolBarItem(i))->isVisible()) names.push_back(ToolBarItemDescs[size_t(i)].Name);
        return names;
    }
    // The enabled items (a hidden item is never enabled).
    std::vector<std::string> Enabled() const {
        std::vector<std::string> names;
        // An item missing from this list may be hidden or just disabled; a test that has to tell
        // the two apart compares Visible() as well.
        for (int i = 0; i < ToolBarItemCount; ++i)
            if (Bar->Item(TCVDBToolBarItem(i))->isEnabled()) names.push_back(ToolBarItemDescs[size_t(i)].Name);
        return names;
    }
    // A failed wait leaves this helper but not the calling test, which then goes on to its own
    // checks. The button is looked up once, before the wait, so an item without a widget fails by
    // running out of time.
    void Click(TCVDBToolBarItem item) {
        QWidget* button = Bar->widgetForAction(Bar->Item(item));
        // A toolbar lays out newly shown items when it gets to it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return button && button->isVisible() && button->isEnabled(); }))
            << ToolBarItemDescs[size_t(item)].Name;
        // The point is 4 pixels from the left edge because some buttons are split: a click near
        // the right edge would open the drop-down list instead of starting the item.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(4, button->height() / 2));
    }

    TCVDBToolBar* Bar = nullptr;
    std::vector<TCenterEvent> Events;
};

using Names = std::vector<std::string>;

TEST_F(ToolBarTest, ANewToolBarHasItsCaptionItemsAndPictures) {
    TCVDBToolBar fresh;
    EXPECT_EQ(fresh.windowTitle(), "Запись");
    EXPECT_EQ(fresh.ItemSet(), TCVDBToolBar::DefaultItemSet);
    EXPECT_FALSE(fresh.ProcessShortCuts());
    // Without a controller every item is disabled and shown when in the set, separators included.
    EXPECT_TRUE(fresh.Item(tbiRecordSepa2)->isVisible());
    for (int i = 0; i < ToolBarItemCount; ++i) {
        QAction* item = fresh.Item(TCVDBToolBarItem(i));
        EXPECT_EQ(item->objectName().toStdString(), ToolBarItemDescs[size_t(i)].Name);
        EXPECT_EQ(item->data().toInt(), i);
        EXPECT_FALSE(item->isEnabled());
        // TbItem turns an item's number into its bit of the set, so the item has to be visible
        // exactly when that bit is in DefaultItemSet.
        EXPECT_EQ(item->isVisible(), (TCVDBToolBar::DefaultItemSet & TbItem(TCVDBToolBarItem(i))) != 0);
        EXPECT_EQ(item->isSeparator() || !item->icon().isNull(), true) << i;
    }
    EXPECT_EQ(fresh.Item(tbiRecordAdd)->text(), "Новая запись");
    EXPECT_EQ(fresh.Item(tbiRecordConfig)->text(), "Настройка...");
}

TEST_F(ToolBarTest, ItemsFollowTheOptionsAndTheDatasetsState) {
    // One bit for each item: 0x7FFFF has its 19 low bits set, and the list below has 19 names. An
    // item added to the enumeration needs a wider mask here.
    Bar->SetItemSet(0x7FFFF);
    const Names all = {"oTBIRecordNew",       "oTBIRecordEdit",      "oTBIRecordOpen",     "oTBIRecordView",
                       "oTBIRecordPrintRec",  "oTBIRecordPrintAll",  "oTBIRecordDel",      "oTBIRecordSepa1",
                       "oTBIRecordPost",      "oTBIRecordCancel",    "oTBIRecordSepa2",    "oTBIRecordOrderDlg",
                       "oTBIRecordFindDlg",   "oTBIRecordFindNext",  "oTBIRecordFindPrev", "oTBIRecordFilterDlg",
                       "oTBIRecordDelFilter", "oTBIRecordFieldFind", "oTBIRecordConfig"};
    EXPECT_EQ(Visible(), all);
    // The default options of a controller, browsing records.
    EXPECT_EQ(Enabled(),
              (Names{"oTBIRecordNew", "oTBIRecordEdit", "oTBIRecordDel", "oTBIRecordOrderDlg", "oTBIRecordFindDlg",
                     "oTBIRecordFilterDlg", "oTBIRecordFieldFind", "oTBIRecordConfig"}));
    // Every record action allowed.
    Center.SetDsOpts(0xFFFFF);
    // The controller passes new options on at once, with no RefreshItems call. Even with all of
    // them set, post and cancel stay off because the dataset is browsing, and find next, find
    // previous and delete filter stay off as no search or filter has been made.
    EXPECT_EQ(Enabled(),
              (Names{"oTBIRecordNew", "oTBIRecordEdit", "oTBIRecordOpen", "oTBIRecordView", "oTBIRecordPrintRec",
                     "oTBIRecordPrintAll", "oTBIRecordDel", "oTBIRecordOrderDlg", "oTBIRecordFindDlg",
                     "oTBIRecordFilterDlg", "oTBIRecordFieldFind", "oTBIRecordConfig"}));
    // Editing in place: new, edit, delete and configure go; post and cancel come.
    Center.SetDsOpts((Center.DsOpts() & ~dsoDialogEdit) | dsoInplaceEdit);
    Cars.Edit();
    // Opening, viewing and printing go as well, although their options are still set: the editing
    // state outweighs them.
    EXPECT_EQ(Enabled(), (Names{"oTBIRecordPost", "oTBIRecordCancel", "oTBIRecordOrderDlg", "oTBIRecordFindDlg",
                                "oTBIRecordFilterDlg", "oTBIRecordFieldFind"}));
    // Without in-place editing post and cancel stay off even while editing.
    Center.SetDsOpts(Center.DsOpts() & ~dsoInplaceEdit);
    EXPECT_FALSE(Bar->Item(tbiRecordPost)->isEnabled());
    // Back to browsing, or the lists below would still be those of a record being edited.
    Cars.Cancel();
    // A read-only list.
    Center.SetDsOpts(dsoOrderDlg | dsoFindDlg | dsoFilterDlg);
    // Field search has no option of its own in this list; it comes with dsoFindDlg. The configure
    // item does need one, so it is off here.
    EXPECT_EQ(Enabled(),
              (Names{"oTBIRecordOrderDlg", "oTBIRecordFindDlg", "oTBIRecordFilterDlg", "oTBIRecordFieldFind"}));
    // An empty list: nothing to edit or find.
    Center.SetDsOpts(DefaultDsOpts);
    Exec("DELETE FROM tblCars");
    // The rows were deleted by a separate statement, so the dataset learns of it from this
    // refresh, which also makes the toolbar look again. The find dialog goes off with edit and
    // delete, while field search stays on.
    Cars.Refresh();
    EXPECT_EQ(Enabled(), (Names{"oTBIRecordNew", "oTBIRecordOrderDlg", "oTBIRecordFilterDlg", "oTBIRecordFieldFind",
                                "oTBIRecordConfig"}));
    // A closed dataset: all off, once the toolbar looks again (closing is no notification).
    Cars.Close();
    Bar->RefreshItems();
    EXPECT_TRUE(Enabled().empty());
    // Closing disables the items but hides none of them.
    EXPECT_EQ(Visible(), all);
}

TEST_F(ToolBarTest, FindItemsGoWithTheFindDialogAndSeparatorsNeedNeighbours) {
    // Field search is put into the set explicitly, so its absence from the next list is due to the
    // missing option and not to the set.
    Bar->SetItemSet(TCVDBToolBar::DefaultItemSet | TbItem(tbiRecordFieldFind));
    Center.SetDsOpts(DefaultDsOpts & ~dsoFindDlg);
    EXPECT_EQ(Visible(),
              (Names{"oTBIRecordNew", "oTBIRecordEdit", "oTBIRecordDel", "oTBIRecordSepa2", "oTBIRecordOrderDlg",
                     "oTBIRecordFilterDlg", "oTBIRecordDelFilter", "oTBIRecordConfig"}));
    Center.SetDsOpts(DefaultDsOpts & ~(dsoOrderDlg | dsoFindDlg | dsoFilterDlg));
    // Nothing after the separator but the configure item, which stands after it.
    EXPECT_EQ(Visible(),
              (Names{"oTBIRecordNew", "oTBIRecordEdit", "oTBIRecordDel", "oTBIRecordSepa2", "oTBIRecordConfig"}));
    Bar->SetItemSet(TbItem(tbiRecordSepa1) | TbItem(tbiRecordSepa2));
    EXPECT_TRUE(Visible().empty());
    // With the dataset open, two separators with nothing between or around them were both hidden.
    // Once it is closed that rule no longer applies, and both show because they are in the set, as
    // on a toolbar without a controller.
    Cars.Close();
    Bar->RefreshItems();
    EXPECT_EQ(Visible(), (Names{"oTBIRecordSepa1", "oTBIRecordSepa2"}));
}

TEST_F(ToolBarTest, ItemsStartTheControllersActions) {
    Center.SetDsOpts((DefaultDsOpts & ~dsoDialogEdit) | dsoCanView);
    // The comparison below takes the whole list, so whatever the change of options may have
    // reported has to go first.
    Events.clear();
    Click(tbiRecordAdd);
    Click(tbiRecordEdit);
    EXPECT_EQ(Events, (std::vector<TCenterEvent>{ceClickNew, ceClickEdit}));
    // Delete asks first.
    TBoxAnswers answers({"ОК"});
    Click(tbiRecordDel);
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].Text, "Удалить?");
    // Counted in the table itself: 20 cars less the deleted one.
    EXPECT_EQ(Int("SELECT COUNT(*) FROM tblCars"), 19);
    answers.Stop();
    // Field search opens the grid's field menu with its search box.
    Bar->SetItemSet(Bar->ItemSet() | TbItem(tbiRecordFieldFind));
    std::string menu;
    EXPECT_TRUE(WithPopup([&] { Click(tbiRecordFieldFind); },
                          [&](QWidget* popup) { menu = popup->objectName().toStdString(); }));
    EXPECT_EQ(menu, "CVFieldPopupMenu");
    // Post and cancel work on the dataset.
    Center.SetDsOpts(Center.DsOpts() | dsoInplaceEdit);
    // Post and cancel have to be in the set, allowed by dsoInplaceEdit and met by an editing
    // dataset before Click can find them enabled, so all three steps come before the click.
    Bar->SetItemSet(Bar->ItemSet() | TbItem(tbiRecordPost) | TbItem(tbiRecordCancel));
    Cars.Edit();
    Cars.FieldByName("sCarOwner").SetAsString("Новиков");
    Click(tbiRecordPost);
    EXPECT_EQ(Cars.State(), dsBrowse);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM tblCars WHERE sCarOwner = 'Новиков'"), 1);
    Cars.Edit();
    Cars.FieldByName("sCarOwner").SetAsString("Другой");
    Click(tbiRecordCancel);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM tblCars WHERE sCarOwner = 'Другой'"), 0);
}

TEST_F(ToolBarTest, FindAndFilterItemsOpenTheControllersDialogs) {
    Center.SetDsOpts(Center.DsOpts() | dsoFindDlg | dsoFilterDlg);
    for (const auto& [item, title] :
         {std::pair{tbiRecordFindDlg, "Параметры поиска"}, std::pair{tbiRecordFilterDlg, "Параметры фильтрации"}}) {
        std::string seen;
        // The handler is set before the click because the dialog is modal. It writes to a variable
        // of this pass of the loop, so it must have run before the pass ends.
        OnModal("CVDBFilterHost", [&](QDialog* host) {
            seen = host->windowTitle().toStdString();
            QTest::keyClick(host, Qt::Key_Escape);
        });
        Click(item);
        EXPECT_EQ(seen, title);
        // While a dialog is still modal the toolbar takes no clicks, so the next pass has to wait
        // for this one to close.
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }
}

TEST_F(ToolBarTest, AnOrderChosenInTheDialogReachesTheGridsTitles) {
    OnModal("CVDBOrderHost", [&](QDialog* host) {
        auto* available = host->findChild<QTreeWidget*>("oLVAviables");
        // "Марка" added descending and moved before the number.
        QTest::mouseClick(available->viewport(), Qt::LeftButton, {},
                          available->visualItemRect(available->topLevelItem(1)).center());
        // The order being built goes from the number alone to "sCarNum,sCarFirm", then
        // "sCarNum,sCarFirm DESC", and with the move up to "sCarFirm DESC,sCarNum". Direction and
        // move both act on the field just added.
        QTest::mouseClick(host->findChild<QToolButton*>("oTBAdd"), Qt::LeftButton);
        QTest::mouseClick(host->findChild<QToolButton*>("oTBDesc"), Qt::LeftButton);
        QTest::mouseClick(host->findChild<QToolButton*>("oTBUp"), Qt::LeftButton);
        QTest::keyClick(host->findChild<QPushButton*>("oBtnOK"), Qt::Key_Space);
    });
    Click(tbiRecordOrderDlg);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    EXPECT_EQ(Cars.TblOrder(), "sCarFirm DESC,sCarNum");
    const TCVGridColumn& firm = Grid()->Column(Grid()->ColumnOfField("sCarFirm"));
    const TCVGridColumn& number = Grid()->Column(Grid()->ColumnOfField("sCarNum"));
    const TCVGridColumn& owner = Grid()->Column(Grid()->ColumnOfField("sCarOwner"));
    // The sort index counts from 1 in the order of the keys, and 0 with smNoneEh means the column
    // takes no part in the sorting. A descending key shows smDownEh, an ascending one smUpEh.
    EXPECT_EQ(std::pair(firm.SortMarker, firm.SortIndex), std::pair(smDownEh, 1));
    EXPECT_EQ(std::pair(number.SortMarker, number.SortIndex), std::pair(smUpEh, 2));
    EXPECT_EQ(std::pair(owner.SortMarker, owner.SortIndex), std::pair(smNoneEh, 0));
    // The rows shown follow the new order.
    const std::vector<std::string> firms = Shown("sCarFirm");
    // Read backwards the firms must be ascending, which means descending as shown. Equal
    // neighbours pass, since several cars may share a firm.
    EXPECT_TRUE(std::is_sorted(firms.rbegin(), firms.rend()));
}

TEST_F(ToolBarTest, DropDownsListTheSavedOrdersAndApplyTheChosenOne) {
    // The list takes ownership of the item and returns a plain pointer, which is used just to fill
    // it in and must not be deleted here.
    TSortItem* byFirm = Center.Sorts().Add(std::make_unique<TSortItem>());
    byFirm->Name = "По марке";
    byFirm->AddField("sCarFirm", true);
    TSortItem* byRun = Center.Sorts().Add(std::make_unique<TSortItem>());
    byRun->Name = "По пробегу";
    byRun->AddField("iCarRun", false);
    QMenu* menu = Bar->DropDown(tbiRecordOrderDlg);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Bar->DropDown(tbiRecordAdd), nullptr);
    auto* button = qobject_cast<QToolButton*>(Bar->widgetForAction(Bar->Item(tbiRecordOrderDlg)));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    // The arrow part of the button opens the list.
    EXPECT_TRUE(WithPopup(
        [&] { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() / 2)); },
        [&](QWidget* popup) {
            EXPECT_EQ(popup, menu);
            // The first Down selects the first entry and the second Down the second, so Return
            // chooses "По пробегу".
            QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Return);
        }));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "По марке");
    // An entry's data packs two numbers: the toolbar item in the low byte and the entry's
    // position, counted from 1, times 256. The second entry therefore adds 512 to the item's
    // number.
    EXPECT_EQ(menu->actions()[1]->data().toInt(), tbiRecordOrderDlg + 2 * 256);
    // The chosen order replaces the old one rather than being added to it, which is why the
    // number's column loses its marker below.
    EXPECT_EQ(Cars.TblOrder(), "iCarRun 0");
    // The title shows the new order.
    EXPECT_EQ(Grid()->Column(Grid()->ColumnOfField("iCarRun")).SortMarker, smUpEh);
    EXPECT_EQ(Grid()->Column(Grid()->ColumnOfField("sCarNum")).SortMarker, smNoneEh);
}

TEST_F(ToolBarTest, ShortCutsComeAndGoWithProcessShortCuts) {
    EXPECT_TRUE(Bar->Item(tbiRecordDel)->shortcut().isEmpty());
    Bar->SetProcessShortCuts(true);
    EXPECT_EQ(Bar->Item(tbiRecordDel)->shortcut(), QKeySequence("Ctrl+Del"));
    EXPECT_EQ(Bar->Item(tbiRecordFindNext)->shortcut(), QKeySequence("F3"));
    // The tooltip shows the keys as the platform writes them, so the expected text is built
    // through NativeText and not spelled out.
    EXPECT_EQ(Bar->Item(tbiRecordDel)->toolTip(),
              "Удалить запись (" + QKeySequence("Ctrl+Del").toString(QKeySequence::NativeText) + ")");
    // From another control of the window the toolbar's shortcut runs the item.
    Center.SetDsOpts(DefaultDsOpts & ~dsoDirectDelete);
    auto* other = new QPushButton("Другая", &Window);
    Window.layout()->addWidget(other);
    other->show();
    other->setFocus();
    // Focus arrives with the window system's events. Without the wait the key could be sent before
    // the button has it, and the test would not show that the shortcut works from outside the
    // grid.
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }));
    Events.clear();
    QTest::keyClick(other, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Events, std::vector<TCenterEvent>{ceClickDelete});
    // In the grid the grid takes it, once.
    Grid()->setFocus();
    Events.clear();
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Events, std::vector<TCenterEvent>{ceClickDelete});
    Bar->SetProcessShortCuts(false);
    EXPECT_TRUE(Bar->Item(tbiRecordDel)->shortcut().isEmpty());
}

TEST_F(ToolBarTest, TheToolBarMovesToAnotherGridAndController) {
    // A second list: the same cars through their own dataset, controller and panel.
    TSaDs cars2;
    cars2.SetSaDb(&Db);
    cars2.SetDsType(dsTable);
    cars2.SetTblNames("tblCars");
    cars2.SetTblKeys("idRec");
    cars2.SetTblOrder("sCarNum");
    TDataSource source2(&cars2);
    cars2.Open();
    TCVDSCenter center2;
    center2.FieldProps().AddProp("sCarNum")->SetFlags(0xE00);
    center2.SetDsOpts(dsoOrderDlg);
    center2.SetDataSource(&source2);
    auto* panel2 = new TCvDbGridPanel(&Window);
    Window.layout()->addWidget(panel2);
    panel2->CvEhGrid()->CvExtension().SetDsCenter(&center2);
    panel2->SetDataSource(&source2);
    panel2->show();

    Bar->SetItemSet(Bar->ItemSet() | TbItem(tbiRecordFieldFind));
    Bar->SetDSCenter(&center2);
    Bar->SetDbGrid(panel2->CvEhGrid());
    // The second controller allows nothing but the order dialog. Field search is in the set but
    // needs dsoFindDlg, which is added further down.
    EXPECT_EQ(Enabled(), (Names{"oTBIRecordOrderDlg"}));
    // The first controller no longer reaches the toolbar; the second one does.
    Center.SetDsOpts(0xFFFFF);
    EXPECT_EQ(Enabled(), (Names{"oTBIRecordOrderDlg"}));
    center2.SetDsOpts(dsoOrderDlg | dsoCanNew);
    EXPECT_TRUE(Bar->Item(tbiRecordAdd)->isEnabled());
    // Field search opens the second grid's menu, over the second grid.
    center2.SetDsOpts(center2.DsOpts() | dsoFindDlg);
    panel2->CvEhGrid()->SetSelectedIndex(panel2->CvEhGrid()->ColumnOfField("sCarNum"));
    QRect where;
    // The place is taken while the menu is open. It is in screen coordinates, so the grid's
    // rectangle is mapped to the screen too, and the check covers just the corner because a menu
    // may be larger than the grid.
    EXPECT_TRUE(WithPopup([&] { Click(tbiRecordFieldFind); }, [&](QWidget* popup) { where = popup->geometry(); }));
    const QRect grid2(panel2->CvEhGrid()->mapToGlobal(QPoint(0, 0)), panel2->CvEhGrid()->size());
    EXPECT_TRUE(grid2.contains(where.topLeft())) << where.x() << "," << where.y();
    // The panel is a child of Window and would outlive the dataset, source and controller, which
    // are locals of this test. It is detached and deleted while they still exist.
    panel2->SetDataSource(nullptr);
    center2.SetDataSource(nullptr);
    delete panel2;
}

TEST_F(ToolBarTest, AControllerThatGoesFirstLeavesTheToolBarWithout) {
    // Held by pointer so that it can be destroyed in the middle of the test, while the toolbar is
    // still using it.
    auto center = std::make_unique<TCVDSCenter>();
    center->SetDataSource(&Source);
    TCVDBToolBar bar;
    bar.SetDSCenter(center.get());
    EXPECT_TRUE(bar.Item(tbiRecordAdd)->isEnabled());
    center.reset();
    EXPECT_EQ(bar.DSCenter(), nullptr);
    EXPECT_FALSE(bar.Item(tbiRecordAdd)->isEnabled());
}

TEST_F(ToolBarTest, ToolBarPlacesAreKeptUnderTheToolBarsName) {
    QMainWindow main;
    auto* first = new TCVDBToolBar(&main);
    first->setObjectName("CarsToolBar");
    auto* second = new QToolBar("Другая", &main);
    second->setObjectName("OtherToolBar");
    main.addToolBar(Qt::TopToolBarArea, first);
    main.addToolBar(Qt::TopToolBarArea, second);
    main.setCentralWidget(new QWidget);
    main.resize(700, 400);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    TReg store;
    // The second one moves to the left side, the first one on a line of its own below.
    main.addToolBar(Qt::LeftToolBarArea, second);
    SaveToolBars(store, main);
    // The default of 0 is no toolbar area, so a value that was never stored cannot pass for a
    // right one.
    EXPECT_EQ(store.ToolBarReadInteger("CarsToolBar", "Area", 0), int(Qt::TopToolBarArea));
    EXPECT_EQ(store.ToolBarReadInteger("OtherToolBar", "Area", 0), int(Qt::LeftToolBarArea));
    EXPECT_EQ(store.ToolBarReadInteger("OtherToolBar", "Visible", 0), 1);

    QMainWindow again;
    auto* first2 = new TCVDBToolBar(&again);
    first2->setObjectName("CarsToolBar");
    auto* second2 = new QToolBar("Другая", &again);
    second2->setObjectName("OtherToolBar");
    // Both start at the bottom, an area neither was saved in, so the places checked below can come
    // from the store alone. Loading finds the toolbars by object name, which has to be set before
    // it, and works on a window not yet shown.
    again.addToolBar(Qt::BottomToolBarArea, first2);
    again.addToolBar(Qt::BottomToolBarArea, second2);
    again.setCentralWidget(new QWidget);
    LoadToolBars(store, again);
    EXPECT_EQ(again.toolBarArea(first2), Qt::TopToolBarArea);
    EXPECT_EQ(again.toolBarArea(second2), Qt::LeftToolBarArea);
}

} // namespace
