#pragma once
// A month calendar that drops down below an edit and lets the user pick a date without leaving the
// edit. The edit keeps the focus; its keys move the date (Page Up/Down a year, End/Home a month,
// Left/Right a day, Up/Down a week, never leaving the month), Enter picks and Escape cancels. The
// header has year and month arrows and a title whose month and year open menus; the footer
// "Сегодня: " picks today. A click elsewhere closes it without a choice. Made for one pick.

#include "core/DateTime.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

class QLineEdit;
class QMenu;
class TCVPopupLoop;

class TCVPickUpCalendar : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 184;
    static constexpr int Height = 150;
    enum TUnit { suYear = 1, suMonth = 2, suDay = 3 };

    explicit TCVPickUpCalendar(QWidget* parent = nullptr);
    ~TCVPickUpCalendar() override;

    // Opens below the edit (or at `position` on the screen) showing the date's month with its day
    // selected, and returns when it closes. True when the user chose; only then is `date` replaced.
    bool PickUp(QLineEdit* edit, const QPoint* position, TDateTime& date);
    void CloseUp(bool accept);
    // Selects the date and lays out its month.
    void SetDate(TDateTime date);
    // The date moved by delta years, months or days; the day is cut to the month's length and day
    // steps never leave the month.
    static TDateTime ShiftDate(int delta, int unit, TDateTime date);

    TDateTime SelectedDate() const { return Selected; }
    int ShownYear() const { return Year; }
    int ShownMonth() const { return Month; }
    // Day cells 1..42, Monday first; empty cells are empty texts.
    QString Cell(int index) const { return Cells[index - 1]; }
    int SelectedCell() const { return SelCell; }
    // Geometry of the last paint, for the hit tests (client coordinates inside the border).
    int RowHeight() const { return RowH; }
    int ColumnWidth() const { return ColW; }
    QMenu* MonthMenu() const { return Months; }
    QMenu* YearMenu() const { return Years; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Lay(TDateTime date, bool force);
    void Step(int delta, int unit);
    int ClientW() const { return width() - 2; }
    int ClientH() const { return height() - 2; }
    QRect ArrowRect(int button) const;
    int ArrowAt(const QPoint& p) const;
    int CellAt(const QPoint& p) const;
    void SelectDayAt(const QPoint& p);
    void PressArrow(int button);
    void OpenMonthMenu(const QPoint& at);
    void OpenYearMenu(const QPoint& at);
    void RunMenu(QMenu* menu, const QPoint& at);
    void MenuCommand(int command);

    TCVPopupLoop* Loop;
    QPointer<QLineEdit> Edit;
    std::array<QString, 42> Cells;
    TDateTime Selected = -1;
    int Day = 0;
    int Year = 0;
    int Month = 0;
    int SelCell = 1;
    int YearTextWidth = 0;
    int MonthTextWidth = 0;
    int RowH = 14;
    int ColW = 25;
    std::array<bool, 4> ArrowPressed{};
    int FirstWeekday = 1;
    QMenu* Months = nullptr;
    QMenu* Years = nullptr;
    bool Accepted = false;
};
