#pragma once
// The hot list's window: a frameless tool window with a thin border that never takes activation,
// holding the list's grid (no border or scroll bars, whole-row selection, column lines), and under
// it, while the list is expanded, the navigator at the left and the whole-book button at the right.
//
// The grid is nine rows high; the window is as wide as the columns (each one pixel more), at least
// as wide as the button and the navigator side by side. It is placed under the lower left corner
// of the edit box it serves, moved inside the desktop where it would leave it.

#include <QFrame>

class QToolButton;
class TCVDBGrid;
class TCVSimpleDBN;
class TCVDSCenter;
class TDataSource;

class TCVHotListWnd : public QFrame {
    Q_OBJECT
public:
    static constexpr int GridRows = 9;
    static constexpr int BookBtnWidth = 45;
    static constexpr int NavHeight = 20;
    static constexpr int FullNavWidth = 100;
    static constexpr int RefreshNavWidth = 25;

    TCVHotListWnd(TDataSource* source, TCVDSCenter* center);
    ~TCVHotListWnd() override;

    TCVDBGrid* Grid() const;
    TCVSimpleDBN* Navigator() const { return Nav; }
    QToolButton* BookButton() const { return BookBtn; }

    // Sets the parts for one showing: titles, the navigator with all buttons or only refresh, the
    // whole-book button, and whether the list starts expanded.
    void Prepare(bool titles, bool refreshOnly, bool bookBtn, bool expanded);
    // Sizes the window to its columns and places it under the edit box; shows it without
    // activating it.
    void LayOutUnder(QWidget* edit);
    // Shows the navigator row and the current row's highlight; the window grows by that row.
    void Expand();
    bool Expanded() const { return IsExpanded; }

signals:
    void BookClicked();

private:
    int NavWidth() const;
    int GridHeight() const;
    void PlaceParts();

    class TGrid;
    TGrid* GridCtl;
    TCVSimpleDBN* Nav;
    QToolButton* BookBtn;
    bool IsExpanded = true;
    bool HasBookBtn = false;
};
