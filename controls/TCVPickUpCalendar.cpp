/*
 * Runs one date pick as a blocking call: PickUp filters the edit's events, shows the window and
 * waits in the loop until CloseUp stops it. Keys, wheel, arrows, menus and day clicks all change
 * the date through SetDate and Lay, which keeps the selected date, the shown month and the cells
 * in step. Painting stores the row and column sizes and the title's text widths, and the mouse
 * handlers use them for hit testing. CloseUp records whether the pick was accepted, and PickUp
 * reads that once the loop has ended.
 */
#include "controls/TCVPickUpCalendar.h"

#include "controls/TCVPopupLoop.h"
#include "controls/WindowHelpers.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <qdrawutil.h>

namespace {

const char* const WeekdayNames[7] = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};
// The trailing space separates month and year in the title; the month menu trims it off.
const char* const MonthNames[12] = {"Январь ", "Февраль ", "Март ",     "Апрель ",  "Май ",    "Июнь ",
                                    "Июль ",   "Август ",  "Сентябрь ", "Октябрь ", "Ноябрь ", "Декабрь "};

// Paints one arrow triangle; left-pointing ones open to the right.
void Triangle(QPainter& p, int x, int y, bool left) {
    const QPoint l[3] = {QPoint(x, y + 3), QPoint(x + 3, y), QPoint(x + 3, y + 6)};
    const QPoint r[3] = {QPoint(x, y), QPoint(x + 3, y + 3), QPoint(x, y + 6)};
    p.drawPolygon(left ? l : r, 3);
}

QFont CalendarFont(bool bold) {
    QFont f = QApplication::font();
    // A pixel size keeps the text in proportion to the window, whose size is fixed in pixels.
    f.setPixelSize(11);
    f.setBold(bold);
    return f;
}

} // namespace

TCVPickUpCalendar::TCVPickUpCalendar(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      Loop(new TCVPopupLoop(this)) {
    setObjectName(QStringLiteral("TCVPickUpCalendar"));
    setWindowTitle(QStringLiteral("TCVPickUpCalendar"));
    // Together with NoFocus and the window flags, this leaves the focus in the edit, whose keys
    // eventFilter reads.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setFixedSize(Width, Height);
}

TCVPickUpCalendar::~TCVPickUpCalendar() {
    CloseUp(false);
    if (Edit) Edit->removeEventFilter(this);
    // The menus are created without a parent, so nothing else deletes them; both are null if never
    // opened.
    delete Months;
    delete Years;
    delete Loop;
}

bool TCVPickUpCalendar::PickUp(QLineEdit* edit, const QPoint* position, TDateTime& date) {
    if (!edit || !edit->isVisible()) return false;
    Accepted = false;
    Edit = edit;
    edit->installEventFilter(this);
    // If the edit dies during the loop, the pick ends as cancelled. The QPointer is then null,
    // which is why Edit is tested again after the loop.
    const auto gone = connect(edit, &QObject::destroyed, this, [this] { CloseUp(false); });
    edit->setFocus(Qt::OtherFocusReason);
    const QPoint at = position ? *position : edit->mapToGlobal(QPoint(0, edit->height()));
    // Forced, so the cells are laid out even when the date equals the one already selected.
    Lay(date, true);
    setGeometry(FitRectOnDesktop(at.x(), at.y(), Width, Height));
    show();
    Loop->Run();
    disconnect(gone);
    if (Edit) Edit->removeEventFilter(this);
    Edit = nullptr;
    hide();
    if (Accepted) date = Selected;
    return Accepted;
}

void TCVPickUpCalendar::CloseUp(bool accept) {
    // Set before the loop is stopped, because PickUp reads it after Run returns. With several
    // calls the last one decides.
    Accepted = accept;
    Loop->Stop();
    hide();
}

void TCVPickUpCalendar::SetDate(TDateTime date) { Lay(date, false); }

void TCVPickUpCalendar::Lay(TDateTime date, bool force) {
    date = DateOf(date);
    // Moving to the same day costs nothing, for example when the mouse is dragged within one cell.
    if (date == Selected && !force) return;
    int y = 0;
    int m = 0;
    int d = 0;
    DecodeDate(date, y, m, d);
    Selected = date;
    Day = d;
    // Turns a weekday counted from Sunday = 1 into one counted from Monday = 1: Sunday gives (1 +
    // 5) % 7 + 1 = 7, Monday gives (2 + 5) % 7 + 1 = 1.
    FirstWeekday = (DayOfWeek(EncodeDate(y, m, 1)) + 5) % 7 + 1;
    if (y != Year || m != Month || force) {
        Year = y;
        Month = m;
        const int days = DaysInMonth(y, m);
        // Six weeks suffice for any month: 31 days starting on a Sunday end in cell 37. If the 1st
        // is a Wednesday, FirstWeekday is 3, cells 1 and 2 stay empty and day 5 lands in cell 7.
        for (int i = 1; i <= 42; ++i) {
            const int day = i - FirstWeekday + 1;
            Cells[i - 1] = day >= 1 && day <= days ? QStringLiteral("%1").arg(day, 2) : QString();
        }
    }
    SelCell = d + FirstWeekday - 1;
    update();
}

TDateTime TCVPickUpCalendar::ShiftDate(int delta, int unit, TDateTime date) {
    // No shift returns the date exactly as given, without decoding it.
    if (delta == 0) return date;
    int y = 0;
    int m = 0;
    int d = 0;
    DecodeDate(date, y, m, d);
    switch (unit) {
    case suYear:
        y += delta;
        // 29 February 2024 plus one year becomes 28 February 2025.
        d = std::min(d, DaysInMonth(y, m));
        break;
    case suMonth: {
        // Counts months from zero so that the year carries over by division. January 2024 minus
        // one is 2024 * 12 + 0 - 1 = 24287, which gives year 2023 and remainder 11, so December.
        const int months = y * 12 + (m - 1) + delta;
        y = months / 12;
        m = months % 12 + 1;
        d = std::min(d, DaysInMonth(y, m));
        break;
    }
    // A day step stops at the month's ends: 28 plus 7 gives 31 in a month of 31 days, and 3 minus
    // 7 gives 1.
    default: d = std::clamp(d + delta, 1, DaysInMonth(y, m)); break;
    }
    return EncodeDate(y, m, d);
}

void TCVPickUpCalendar::Step(int delta, int unit) { SetDate(ShiftDate(delta, unit, Selected)); }

bool TCVPickUpCalendar::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed before the loop starts, so events caused by setting the focus are
    // ignored here.
    if (watched != Edit || !Loop->Running()) return false;
    if (TCVPopupLoop::ClosesPopup(event)) {
        CloseUp(false);
        // The closing event is not swallowed; the edit still receives it.
        return false;
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape) {
            // Accepting the override makes Qt deliver these keys as key presses instead of
            // triggering a shortcut bound to them.
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: CloseUp(true); return true;
        case Qt::Key_Escape: CloseUp(false); return true;
        case Qt::Key_PageUp: Step(-1, suYear); return true;
        case Qt::Key_PageDown: Step(1, suYear); return true;
        case Qt::Key_End: Step(-1, suMonth); return true;
        case Qt::Key_Home: Step(1, suMonth); return true;
        case Qt::Key_Left: Step(-1, suDay); return true;
        case Qt::Key_Right: Step(1, suDay); return true;
        case Qt::Key_Up: Step(-7, suDay); return true;
        case Qt::Key_Down: Step(7, suDay); return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return false;
        default: {
            const QString t = k->text();
            // Keys without text and control characters are swallowed: Backspace, with code 8, does
            // not reach the edit, while a digit does.
            return t.isEmpty() || t[0].unicode() < 32; // characters go on to the edit
        }
        }
    }
    case QEvent::Wheel: wheelEvent(static_cast<QWheelEvent*>(event)); return true;
    default: return false;
    }
}

QRect TCVPickUpCalendar::ArrowRect(int button) const {
    // Buttons 1 to 4 are year back, month back, month forward and year forward. With the client
    // width of 182 they span x = 5 to 22, 23 to 40, 141 to 158 and 159 to 176.
    const int w = ClientW();
    switch (button) {
    case 1: return QRect(QPoint(5, 5), QPoint(22, 20));
    case 2: return QRect(QPoint(23, 5), QPoint(40, 20));
    case 3: return QRect(QPoint(w - 41, 5), QPoint(w - 24, 20));
    default: return QRect(QPoint(w - 23, 5), QPoint(w - 6, 20));
    }
}

int TCVPickUpCalendar::ArrowAt(const QPoint& p) const {
    for (int b = 1; b <= 4; ++b)
        if (ArrowRect(b).contains(p)) return b;
    return 0;
}

int TCVPickUpCalendar::CellAt(const QPoint& p) const {
    const int dy = p.y() - 26 - RowH;
    // Tested before dividing, since integer division rounds towards zero and would count points
    // just above or left of the grid as its first row or column.
    if (dy < 0 || p.x() < 3) return 0;
    const int column = (p.x() - 3) / ColW + 1;
    if (column >= 8) return 0;
    const int row = dy / RowH + 1;
    if (row >= 7) return 0;
    // With rows of 14 and columns of 25, the point (60, 58) has dy = 18, so column 3, row 2 and
    // cell 10.
    const int cell = (row - 1) * 7 + column;
    return Cells[cell - 1].isEmpty() ? 0 : cell;
}

void TCVPickUpCalendar::SelectDayAt(const QPoint& p) {
    // Reverses the layout rule of Lay. Cells outside the month are empty and give 0, so the day is
    // always valid for the shown month.
    if (const int cell = CellAt(p)) SetDate(EncodeDate(Year, Month, cell - FirstWeekday + 1));
}

void TCVPickUpCalendar::PressArrow(int button) {
    // Presses one arrow and releases the others; 0 matches none and so releases all four.
    for (int b = 0; b < 4; ++b) ArrowPressed[b] = b + 1 == button;
    update(0, 0, width(), 28);
}

void TCVPickUpCalendar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // Moves the origin inside the border, matching the (1, 1) that the mouse handlers subtract.
    p.translate(1, 1);
    const int W = ClientW();
    const int H = ClientH();
    const QColor highlight = pal.color(QPalette::Highlight);
    const QFont regular = CalendarFont(false);
    const QFont bold = CalendarFont(true);

    p.fillRect(QRect(QPoint(1, 1), QPoint(W - 2, 25)), highlight);
    p.setBrush(Qt::black);
    for (int b = 1; b <= 4; ++b) {
        const QRect r = ArrowRect(b);
        p.fillRect(r, pal.button());
        qDrawWinButton(&p, r, pal, ArrowPressed[b - 1]);
        // A pressed button's triangles shift by one pixel down and right.
        const int s = ArrowPressed[b - 1] ? 1 : 0;
        p.setPen(Qt::black);
        switch (b) {
        case 1:
            Triangle(p, 9 + s, 9 + s, true);
            Triangle(p, 14 + s, 9 + s, true);
            break;
        case 2: Triangle(p, 29 + s, 9 + s, true); break;
        case 3: Triangle(p, W - 34 + s, 9 + s, false); break;
        default:
            Triangle(p, W - 19 + s, 9 + s, false);
            Triangle(p, W - 14 + s, 9 + s, false);
            break;
        }
    }
    p.setBrush(Qt::NoBrush);

    // Eight rows share the height: weekday names, six weeks and the footer. At the fixed size this
    // gives 119 / 8 = 14, and the columns get 176 / 7 = 25.
    RowH = (H - 29) / 8;
    ColW = (W - 6) / 7;
    p.setPen(highlight);
    p.drawLine(3, 26 + RowH, W - 3, 26 + RowH);
    p.drawLine(3, 26 + 7 * RowH, W - 3, 26 + 7 * RowH);

    p.setFont(regular);
    for (int k = 0; k < 7; ++k) {
        p.setPen(k == 6 ? QColor(Qt::red) : highlight);
        p.drawText(QRect(3 + k * ColW, 26, ColW, RowH), Qt::AlignCenter, QString::fromUtf8(WeekdayNames[k]));
    }
    for (int j = 1; j <= 6; ++j) {
        for (int k = 1; k <= 7; ++k) {
            const int cell = (j - 1) * 7 + k;
            const QString& text = Cells[cell - 1];
            if (text.isEmpty()) continue;
            const QRect r(3 + (k - 1) * ColW, 26 + j * RowH, ColW, RowH);
            if (cell == SelCell) {
                p.fillRect(r, highlight);
                p.setFont(bold);
                p.setPen(pal.color(QPalette::HighlightedText));
            } else {
                p.setFont(regular);
                p.setPen(k == 7 ? QColor(Qt::red) : QColor(Qt::black));
            }
            p.drawText(r, Qt::AlignCenter, text.trimmed());
        }
    }
    p.setFont(bold);
    p.setPen(highlight);
    p.drawText(QRect(QPoint(3, 26 + 7 * RowH), QPoint(W - 4, H - 4)), Qt::AlignCenter,
               QStringLiteral("Сегодня: ") + QString::fromStdString(DateToStr(Date())));

    // Month is 0 until a date has been laid out; the guard keeps the index valid for a paint
    // before that.
    const QString month = QString::fromUtf8(MonthNames[Month > 0 ? Month - 1 : 0]);
    const QString year = QString::number(Year);
    p.setPen(pal.color(QPalette::HighlightedText));
    p.drawText(QRect(QPoint(41, 0), QPoint(W - 42, 25)), Qt::AlignCenter, month + year);
    const QFontMetrics fm(bold);
    MonthTextWidth = fm.horizontalAdvance(month);
    YearTextWidth = fm.horizontalAdvance(year);
}

void TCVPickUpCalendar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint() - QPoint(1, 1);
    // A press or a drag only selects the day; the release is what accepts it.
    SelectDayAt(p);
    if (const int b = ArrowAt(p)) PressArrow(b);
}

void TCVPickUpCalendar::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint p = event->position().toPoint() - QPoint(1, 1);
    SelectDayAt(p);
    const int b = ArrowAt(p);
    // While the pointer stays on the arrow already shown as pressed, the header is not repainted.
    if (b == 0 || !ArrowPressed[b - 1]) PressArrow(b);
}

void TCVPickUpCalendar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    PressArrow(0);
    const QPoint p = event->position().toPoint() - QPoint(1, 1);
    const int W = ClientW();
    const int H = ClientH();
    if (p.y() > 0 && p.y() < 26 && p.x() > 41 && p.x() < W - 41) {
        // The title is centred, so the split falls where the month text ends. With texts 50 and 30
        // wide in the 100 available, the left gap is 10 and the split lies at 41 + 50 + 10 = 101.
        if (p.x() < 41 + MonthTextWidth + (W - 82 - MonthTextWidth - YearTextWidth) / 2)
            OpenMonthMenu(event->globalPosition().toPoint());
        else OpenYearMenu(event->globalPosition().toPoint());
    } else if (p.y() > 0 && p.y() < 26) {
        switch (ArrowAt(p)) {
        case 1: Step(-1, suYear); break;
        case 2: Step(-1, suMonth); break;
        case 3: Step(1, suMonth); break;
        case 4: Step(1, suYear); break;
        default: break;
        }
    } else if (p.y() > 26 + 7 * RowH && p.y() < H) {
        // Today must be selected before closing, since PickUp returns whatever is selected.
        SetDate(Date());
        CloseUp(true);
    } else if (CellAt(p)) {
        CloseUp(true);
    }
}

void TCVPickUpCalendar::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // Only the direction counts: one event moves one month, however large its delta.
    if (delta < 0) Step(1, suMonth);
    else if (delta > 0) Step(-1, suMonth);
    event->accept();
}

void TCVPickUpCalendar::OpenMonthMenu(const QPoint& at) {
    if (!Months) {
        Months = new QMenu;
        Months->setObjectName(QStringLiteral("CVCalendarMonthMenu"));
        // Each action carries its month number, which MenuCommand receives.
        for (int m = 1; m <= 12; ++m) Months->addAction(QString::fromUtf8(MonthNames[m - 1]).trimmed())->setData(m);
        Loop->AddOwn(Months);
    }
    RunMenu(Months, at);
}

void TCVPickUpCalendar::OpenYearMenu(const QPoint& at) {
    if (!Years) {
        Years = new QMenu;
        Years->setObjectName(QStringLiteral("CVCalendarYearMenu"));
        // The data 13 to 17 continue after the twelve months, so one handler can tell both menus
        // apart. The texts are placeholders, replaced before each opening.
        for (int c = 13; c <= 17; ++c) Years->addAction(QStringLiteral("GGGGGG"))->setData(c);
        Loop->AddOwn(Years);
    }
    const QList<QAction*> actions = Years->actions();
    for (int i = 0; i < actions.size(); ++i) actions[i]->setText(QString::number(Year - 2 + i));
    RunMenu(Years, at);
}

void TCVPickUpCalendar::RunMenu(QMenu* menu, const QPoint& at) {
    const QSize size = menu->sizeHint();
    // Centres the menu on the click and waits; exec returns null when it is dismissed, and the
    // date then stays.
    if (QAction* chosen = menu->exec(at - QPoint(size.width() / 2, size.height() / 2)))
        MenuCommand(chosen->data().toInt());
}

void TCVPickUpCalendar::MenuCommand(int command) {
    // Both menus become relative steps. With May shown, choosing March gives 3 - 5 = -2 months; 15
    // stands for the shown year, so 17 means two years on.
    if (command >= 1 && command <= 12) Step(command - Month, suMonth);
    else if (command >= 13 && command <= 17) Step(command - 15, suYear);
}
