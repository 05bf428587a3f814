// garagio-formdemo -c CONNECTION [--table NAME] [--keys KEYS] [--order ORDER] [--sys-path DIR]
//                  [--scene order|edit|insert|menu|columns|grid|list|sorted|filter|filtered|hotlist]
// garagio-formdemo -c CONNECTION --books [--select TEXT] [--sys-path DIR] [--scene books|book]
// Shows one table of a journal database through a record controller: the grid panel with the record
// toolbar (arrows, PageUp/PageDown, Ctrl+Home/Ctrl+End, Ctrl+Ins new, Ctrl+Enter edit, F9 view,
// Ctrl+Del delete, Ctrl+O order, Ctrl+F field search, Ctrl+click picks rows, Ctrl+C copies them,
// right click: field menu). With --scene it opens that window by itself (or, for grid (list), sorted
// and filtered, shows the list as it is: sorted by two columns for sorted, under a filter for filtered)
// and prints "ready X Y W H" (the area worth capturing, in screen coordinates) once it is up, for
// shoot_framework.sh.
//
// With --books it declares the journal's reference books (dollar columns hidden) and shows the books
// window, or with --select the one-book window over the works book, its quick search starting at
// TEXT; a chosen work is printed. --scene books|book prints "ready X Y W H" once the window is up,
// for shoot_books.sh.

#include "TFormDemoWindow.h"
#include "THotListScene.h"

#include "framework/TCVDBBook.h"
#include "framework/TCVDBBooks.h"
#include "framework/TCVDSCenter.h"
#include "framework/TCvDbGridPanel.h"

#include "core/ExecutablePath.h"
#include "dataaccess/TSaDb.h"
#include "journal/DeclareBooks.h"
#include "shell/TElConfig.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <cstdio>
#include <iostream>

namespace {

int Usage() {
    std::cerr << "Использование: garagio-formdemo -c СТРОКА_СОЕДИНЕНИЯ [--table ТАБЛИЦА] [--keys КЛЮЧИ] "
                 "[--order ПОРЯДОК] [--sys-path ПАПКА] [--scene "
                 "order|edit|insert|menu|columns|grid|list|sorted|filter|filtered|hotlist]\n"
                 "       garagio-formdemo -c СТРОКА_СОЕДИНЕНИЯ --books [--select ТЕКСТ] [--sys-path ПАПКА] "
                 "[--scene books|book]\n";
    return 2;
}

// Prints the area of the first modal window or menu that comes up, together with the main window.
void ReportWhenUp(QWidget* main) {
    auto* timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [timer, main] {
        QWidget* up = QApplication::activePopupWidget();
        if (!up) up = QApplication::activeModalWidget();
        if (!up || !up->isVisible()) return;
        timer->stop();
        QTimer::singleShot(300, [up, main] {
            QRect area = up->frameGeometry();
            if (qobject_cast<QMenu*>(up)) area = area.united(main->frameGeometry());
            if (qobject_cast<QMenu*>(up)) area.adjust(-8, -8, 8, 8);
            std::printf("ready %d %d %d %d\n", area.x(), area.y(), area.width(), area.height());
            std::fflush(stdout);
        });
    });
    timer->start();
}

// Prints the main window's area once it has painted.
void ReportWindow(QWidget* main) {
    QTimer::singleShot(600, main, [main] {
        const QRect area = main->frameGeometry();
        std::printf("ready %d %d %d %d\n", area.x(), area.y(), area.width(), area.height());
        std::fflush(stdout);
    });
}

// The journal's books: the books window, or the one-book window over the works book.
int RunBooks(TSaDb& db, bool select, const std::string& text, bool scene) {
    TCVDBBooks books;
    books.Db = &db;
    TElConfig config(nullptr);
    const TElJournalBooks declared = DeclareBooks(books, config);
    QWidget anchor;
    if (scene) ReportWhenUp(&anchor);
    try {
        if (!select) {
            books.ShowBooks();
            return 0;
        }
        const bool chosen =
            declared.WorksBook->Select("sWorkName", text, bmMultiSelect, 0, 0, [](TDataSet& ds, QWidget*, int, int) {
                std::cout << ds.FieldByName("sWorkName").AsString() << "\t"
                          << ds.FieldByName("fWorkRubleCost").AsString() << "\n";
            });
        return chosen ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "Справочник не открывается: " << e.what() << "\n";
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::string connect, table = "tblCars", keys = "idRec", order = "sCarNum", scene;
    std::string sysPath = ExecutableFolder(), selectText;
    bool showBooks = false, select = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "-c" && hasValue) connect = argv[++i];
        else if (a == "--table" && hasValue) table = argv[++i];
        else if (a == "--keys" && hasValue) keys = argv[++i];
        else if (a == "--order" && hasValue) order = argv[++i];
        else if (a == "--sys-path" && hasValue) sysPath = argv[++i];
        else if (a == "--scene" && hasValue) scene = argv[++i];
        else if (a == "--books") showBooks = true;
        else if (a == "--select" && hasValue) {
            select = true;
            selectText = argv[++i];
        } else return Usage();
    }
    if (connect.empty()) return Usage();
    QApplication::setFont(QFont("Liberation Sans", 9));

    TSaDb db;
    db.SetSaSysDllPath(sysPath);
    db.ConnectParams().Agent = saCustom;
    db.ConnectParams().ConnectParamStr = connect;
    try {
        db.SetActive(true);
    } catch (const std::exception& e) {
        std::cerr << "Нет соединения с базой данных: " << e.what() << "\n";
        return 3;
    }
    if (showBooks) return RunBooks(db, select, selectText, !scene.empty());
    int code = 0;
    {
        std::unique_ptr<TFormDemoWindow> window;
        try {
            window = std::make_unique<TFormDemoWindow>(db, table, keys, order);
        } catch (const std::exception& e) {
            std::cerr << "Таблица не открывается: " << e.what() << "\n";
            return 1;
        }
        window->move(40, 40);
        window->show();
        window->Panel()->CvEhGrid()->setFocus();
        if (!scene.empty()) {
            TFormDemoWindow* w = window.get();
            if (scene == "grid" || scene == "list" || scene == "sorted" || scene == "filtered") ReportWindow(w);
            else if (scene != "hotlist") ReportWhenUp(w);
            QTimer::singleShot(300, w, [w, scene, &db] {
                w->DataSet().MoveBy(2);
                if (scene == "order") w->Center().OrderDlg(w);
                else if (scene == "edit") w->Center().RecordEdit(w);
                else if (scene == "insert") w->Center().RecordNew(w);
                else if (scene == "menu") w->Panel()->CvEhGrid()->FieldMenuAtCurrent(10);
                else if (scene == "hotlist") ShowHotListScene(w, db);
                else if (scene == "columns") {
                    TDataSet& ds = w->DataSet();
                    if (TField* note = ds.FindField("sCarNote"))
                        w->Center().SetFieldFlags(note, w->Center().FieldFlags(note) | fpUserHidden);
                    w->Center().ConfigDlg(w);
                } else if (scene == "sorted") {
                    w->Center().Sort().Clear();
                    w->Center().Sort().AddField("sCarFirm", false);
                    w->Center().Sort().AddField("sCarNum", true);
                    w->Center().ApplyOrder();
                    w->DataSet().MoveBy(3);
                } else if (scene == "filter" || scene == "filtered") {
                    // Cars of the VAZ works that have run and whose owner's name ends in "-ов".
                    TFilter& filter = w->Center().Filter();
                    filter.Clear();
                    TFilterItem* makes = filter.AddNode(fiOr);
                    filter.AddCond(fiMask, "ВАЗ%", makes, "sCarFirm");
                    filter.AddCond(fiMask, "Лада%", makes, "sCarFirm");
                    filter.AddCond(fiGreaterEqual, "1000", nullptr, "iCarRun");
                    filter.AddCond(fiMask, "%ов %", nullptr, "sCarOwner");
                    if (scene == "filter") w->Center().FilterDlg(w);
                    else w->Center().ApplyFilter();
                }
            });
        }
        code = app.exec();
    }
    return code;
}
