// Shows one scene of the base controls for a screenshot:
//   controls_gallery work|edits|labels|calendar|multiline
// It prints "ready X Y W H" (the area worth capturing, in screen coordinates) once the scene is up,
// then runs until it is killed. shoot_controls.sh takes the pictures under Xvfb.

#include "controls/TCVEdit.h"
#include "controls/TCVLabel.h"
#include "controls/TCVWork.h"
#include "controls/TCVWork_p.h"

#include "core/DateTime.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <cstdio>

namespace {

// Flushed at once because output to a pipe or file is block-buffered and the program then stays in
// its event loop: unflushed, the line would sit in the buffer while the reader waits.
void Ready(const QRect& r) {
    std::printf("ready %d %d %d %d\n", r.x(), r.y(), r.width(), r.height());
    std::fflush(stdout);
}

// Returns the edit so that the caller can add text, masks and further options. The grid must
// already be set on a widget, since parentWidget() supplies the parent of both the caption and the
// edit.
TCVEdit* AddEdit(QGridLayout* grid, int row, const QString& caption, TCVEditBtn kind,
                 TCVEditBtnAction action = baNone) {
    auto* parent = grid->parentWidget();
    grid->addWidget(new QLabel(caption, parent), row, 0);
    auto* edit = new TCVEdit(parent);
    edit->SetHasCVExtension(true);
    TCVEditExtension* ext = edit->CVExtension();
    // Clears this one bit and keeps the other options. Callers that add options start from Opts()
    // too, as a plain SetOpts() with the new flags would drop the rest.
    ext->SetOpts(ext->Opts() & ~eoAutoHideBtn);
    ext->SetBtnType(kind);
    ext->SetBtnAction(action);
    grid->addWidget(edit, row, 1);
    return edit;
}

QPixmap Spanner() {
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(60, 60, 120), 2));
    g.drawLine(2, 10, 8, 4);
    g.drawEllipse(QPointF(8.5, 3.5), 2.5, 2.5);
    return p;
}

// An empty caption lets the label take both columns of its row, which is how the heading lines are
// made. loAutoHeight is added to whatever options the caller passes.
TCVLabel* AddLabel(QGridLayout* grid, int row, const QString& caption, const QString& value, TCVLabelShape shape,
                   TCVLabelStyle style, TCVLabelOpts opts = 0) {
    auto* parent = grid->parentWidget();
    auto* label = new TCVLabel(value, parent);
    label->SetHasCVExtension(true);
    label->CVExtension()->SetCVShape(shape);
    label->CVExtension()->SetCVStyle(style);
    label->CVExtension()->SetOpts(opts | loAutoHeight);
    // Asked for after shape, style and options are set, so that the height is that of the finished
    // label.
    label->setMinimumHeight(label->CVExtension()->AutoHeight());
    if (caption.isEmpty()) {
        grid->addWidget(label, row, 0, 1, 2);
    } else {
        grid->addWidget(new QLabel(caption, parent), row, 0);
        grid->addWidget(label, row, 1);
    }
    return label;
}

} // namespace

// Each scene builds its widgets, starts a timer for Ready() and enters the event loop. Without an
// argument the scene is "work"; a name that matches no branch ends up in the labels scene at the
// bottom.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(QFont("Liberation Sans", 9));
    FormatSettings().LongTimeFormat = "hh:nn";
    const QString scene = argc > 1 ? argv[1] : "work";
    // Lives on the stack of main, so the timer lambdas may hold it by reference: they run inside
    // app.exec(), before main returns.
    QWidget form;
    form.move(40, 40);

    if (scene == "work") {
        form.setWindowTitle("Журнал");
        form.resize(520, 320);
        form.show();
        ShowWork("Запрос к базе данных...", true, true);
        TCVWorkWindow* w = TCVWork::Instance().Window();
        w->move(150, 140);
        // The geometry is read when the timer fires, after the window has been shown and moved.
        // The margin is 20 on each side: a 300 by 100 frame at 150,140 gives "ready 130 120 340
        // 140".
        QTimer::singleShot(900, [w] { Ready(w->frameGeometry().adjusted(-20, -20, 20, 20)); });
        return app.exec();
    }

    auto* grid = new QGridLayout(&form);
    if (scene == "multiline") {
        form.setWindowTitle("Заказ-наряд");
        TCVEdit* works = AddEdit(grid, 0, "Работы\n(eoWordWrap)", ebPickUp, baPickUpStringList);
        works->CVExtension()->SetOpts(works->CVExtension()->Opts() | eoMultyLine | eoWordWrap);
        works->CVExtension()->SetLeftMargin(2);
        works->CVExtension()->SetMultiTopMargin(2);
        works->setText("Замена масла и масляного фильтра.\n"
                       "Проверка тормозов: передние колодки изношены на 70 %, заменить при следующем ТО.\n"
                       "Регулировка развала-схождения.");
        works->setMinimumHeight(84);
        TCVEdit* note = AddEdit(grid, 1, "Примечание", ebDoProc);
        note->CVExtension()->SetOpts(note->CVExtension()->Opts() | eoMultyLine);
        note->CVExtension()->SetLeftMargin(2);
        note->CVExtension()->SetMultiTopMargin(2);
        note->setText("Клиент просит позвонить перед выдачей автомобиля: 8 (916) 123-45-67, Пётр Сергеевич\n"
                      "Ключи в сейфе");
        note->setMinimumHeight(52);
        AddEdit(grid, 2, "Мастер", ebPickUp, baPickUpStringList)->setText("Сидоров А. В.");
        // Height 0 is no real height: the layout raises it to the minimum its rows need when the
        // form is shown.
        form.resize(380, 0);
        form.show();
        // Runs at 300 ms, ahead of the Ready() timer at 600 ms, so the focus and the scrolled
        // first line are in place when the area is announced.
        QTimer::singleShot(300, [note] {
            note->setFocus();
            note->setCursorPosition(int(note->text().indexOf('\n'))); // end of the long first line
        });
        QTimer::singleShot(600, [&form] { Ready(form.frameGeometry().adjusted(-10, -10, 10, 10)); });
        return app.exec();
    }
    if (scene == "edits" || scene == "calendar") {
        form.setWindowTitle("Кнопки в поле ввода");
        AddEdit(grid, 0, "ebSimple", ebSimple)->setText("Простая кнопка");
        TCVEdit* bitmap = AddEdit(grid, 1, "ebBitmap", ebBitmap);
        bitmap->CVExtension()->SetBtnBitmap(Spanner());
        bitmap->setText("Своя картинка");
        TCVEdit* text = AddEdit(grid, 2, "ebText", ebText);
        text->CVExtension()->SetBtnText("...");
        text->setText("Кнопка с текстом");
        AddEdit(grid, 3, "ebDoProc", ebDoProc)->setText("Действие");
        AddEdit(grid, 4, "ebPickUp", ebPickUp, baPickUpStringList)->setText("Замена масла");
        TCVEdit* date = AddEdit(grid, 5, "ebDate", ebDate, baPickUpCalendar);
        // The mask is set before the text, so it is already in force when the date arrives.
        date->CVExtension()->SetEnterLimitation(elDateMask);
        date->CVExtension()->SetText("05.03.2005");
        TCVEdit* money = AddEdit(grid, 6, "ebMoney", ebMoney);
        money->CVExtension()->SetEnterLimitation(elUFloat);
        money->setText("1250.50");
        TCVEdit* time = AddEdit(grid, 7, "ebTime", ebTime, baSetCurTime);
        time->CVExtension()->SetEnterLimitation(elTimeMask);
        time->CVExtension()->SetText("09:30");
        TCVEdit* check = AddEdit(grid, 8, "elCheckBox", ebNone);
        check->setText("1");
        check->CVExtension()->SetEnterLimitation(elCheckBox);
        check->setFixedWidth(24);
        form.resize(360, 0);
        form.show();
        if (scene == "calendar") {
            QTimer::singleShot(300, [date, &form] {
                // Started before the click so that "ready" still comes if ButtonClick() does not
                // return until the calendar closes. It fires about 900 ms after the start of the
                // event loop.
                QTimer::singleShot(600, [&form] {
                    const QRect f = form.frameGeometry();
                    // Leaves room for the calendar below the form: the top moves up by 10 and the
                    // height grows by 140, so the area reaches 130 below the frame.
                    Ready(QRect(f.x() - 10, f.y() - 10, f.width() + 20, f.height() + 140));
                });
                date->setFocus();
                date->CVExtension()->ButtonClick();
            });
        } else {
            QTimer::singleShot(600, [&form] { Ready(form.frameGeometry().adjusted(-10, -10, 10, 10)); });
        }
        return app.exec();
    }

    form.setWindowTitle("Автомобиль");
    AddLabel(grid, 0, "", "Автомобиль", lshHLine, lsEtch);
    AddLabel(grid, 1, "Госномер", "А123ВС 77", lshBottom, lsEtch);
    AddLabel(grid, 2, "Марка", "ВАЗ-2107", lshRect, lsSunk);
    AddLabel(grid, 3, "Владелец", "Иванов Пётр Сергеевич", lshRect, lsSimple);
    AddLabel(grid, 4, "Пробег", "125 400", lshRect, lsEtch);
    AddLabel(grid, 5, "Пароль", "секрет", lshBottom, lsSimple, loPassword);
    AddLabel(grid, 6, "Гарантия", "1", lshRect, lsSunk, loCheckBox)->setFixedWidth(24);
    AddLabel(grid, 7, "Файл", "/home/garagio/Garagio/Data/garagio.data", lshBottom, lsBump, loEllipsis);
    AddLabel(grid, 8, "", "Итого", lshHLine, lsSunk);
    AddLabel(grid, 9, "Сумма", "4 350,00 руб.", lshTop, lsRaise);
    form.resize(340, 0);
    form.show();
    QTimer::singleShot(600, [&form] { Ready(form.frameGeometry().adjusted(-10, -10, 10, 10)); });
    return app.exec();
}
