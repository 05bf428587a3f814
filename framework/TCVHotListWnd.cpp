/*
 * Shows a drop-down list under an edit box: a read-only grid with a navigator and a book button,
 * grid and navigator sharing one data source. Prepare comes first and sets the parts and the
 * expanded state, on which the sizes depend. LayOutUnder then measures the columns, places the
 * window and shows it. Expand can later add the navigator row to a compact list.
 */
#include "framework/TCVHotListWnd.h"

#include "framework/TCVDBGrid.h"
#include "framework/TCVSimpleDBN.h"

#include "controls/WindowHelpers.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>

// The list's grid: the data grid that tells the default width of a column.
class TCVHotListWnd::TGrid final : public TCVDBGrid {
public:
    using TCVDBGrid::TCVDBGrid;
    int DefaultWidth(const TField& field) const { return DefaultColumnWidth(field); }
};

namespace {

// The whole-book button's glyph: an open book.
QIcon BookGlyph() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(0, 0, 128));
    p.setBrush(QColor(255, 255, 224));
    p.drawRect(1, 3, 6, 10);
    p.drawRect(8, 3, 6, 10);
    for (int y = 6; y <= 10; y += 2) {
        p.drawLine(3, y, 5, y);
        p.drawLine(10, y, 12, y);
    }
    return QIcon(pixmap);
}

} // namespace

TCVHotListWnd::TCVHotListWnd(TDataSource* source, TCVDSCenter* center) {
    // A tool-tip kind of window: never activated by any platform, so the edit box keeps the focus.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("CVDBBookHotList"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);

    GridCtl = new TGrid(this);
    GridCtl->setObjectName(QStringLiteral("oGrid"));
    GridCtl->setFocusPolicy(Qt::NoFocus);
    GridCtl->SetReadOnly(true);
    GridCtl->CVExtension().SetDSCenter(center);
    GridCtl->SetDataSource(source);

    Nav = new TCVSimpleDBN(this);
    Nav->setObjectName(QStringLiteral("oNav"));
    Nav->SetDataSource(source);

    BookBtn = new QToolButton(this);
    BookBtn->setObjectName(QStringLiteral("oBookBtn"));
    BookBtn->setAutoRaise(true);
    BookBtn->setFocusPolicy(Qt::NoFocus);
    BookBtn->setIcon(BookGlyph());
    BookBtn->setToolTip(QStringLiteral("Весь справочник (Ctrl+Enter)"));
    connect(BookBtn, &QToolButton::clicked, this, &TCVHotListWnd::BookClicked);
}

TCVHotListWnd::~TCVHotListWnd() {
    // The child widgets live on until the base class destructor, so they let go of the source and
    // the controller here first.
    GridCtl->SetDataSource(nullptr);
    GridCtl->CVExtension().SetDSCenter(nullptr);
    Nav->SetDataSource(nullptr);
}

TCVDBGrid* TCVHotListWnd::Grid() const { return GridCtl; }

void TCVHotListWnd::Prepare(bool titles, bool refreshOnly, bool bookBtn, bool expanded) {
    GridCtl->SetOptions(gdoRowSelect | gdoColLines | (titles ? gdoTitles : 0u));
    // The button set is a bit mask, one bit per button.
    Nav->SetBtns(refreshOnly ? (1u << dbRefresh) : TCVSimpleDBN::AllBtns);
    // Remembered because a compact list hides the button now, and Expand must know whether to show
    // it.
    HasBookBtn = bookBtn;
    IsExpanded = expanded;
    GridCtl->CVExtension().SetOpts(goNoNC | (expanded ? 0u : unsigned(goNoSelRow)));
    Nav->setVisible(expanded);
    BookBtn->setVisible(bookBtn && expanded);
}

// Reads Prepare's choice back from the button mask: the full set is 100 wide, anything else 25.
int TCVHotListWnd::NavWidth() const { return Nav->Btns() == TCVSimpleDBN::AllBtns ? FullNavWidth : RefreshNavWidth; }

int TCVHotListWnd::GridHeight() const {
    // At a row height of 17 this gives 17 * 9 + 1 = 154, to which the title row is added if shown.
    int height = GridCtl->DefaultRowHeight() * GridRows + 1;
    if (GridCtl->Options() & gdoTitles) height += GridCtl->horizontalHeader()->height();
    return height;
}

void TCVHotListWnd::LayOutUnder(QWidget* edit) {
    // Each column at its default width (a single column is narrowed to a narrower grid's width, so
    // the grid is made wide enough first).
    GridCtl->resize(QWIDGETSIZE_MAX / 4, GridCtl->height());
    int width = 0;
    for (int column : GridCtl->ShownColumns()) {
        // A column without a field keeps the width it has.
        if (const TField* field = GridCtl->Column(column).Field)
            GridCtl->SetColumnWidth(column, GridCtl->DefaultWidth(*field));
        width += GridCtl->Column(column).Width + 1;
    }
    // Room for the navigator row: 45 + 100 + 4 = 149 with all buttons, 45 + 25 + 4 = 74 with
    // refresh only. It holds for a compact list too, because Expand adds height but no width.
    width = std::max(width, BookBtnWidth + NavWidth() + 4);
    const int frame = 2 * frameWidth();
    // The 4 extra pixels are a gap of 2 above the navigator row and 2 below it.
    const int height = GridHeight() + (IsExpanded ? NavHeight + 4 : 0);
    const QPoint at = edit->mapToGlobal(QPoint(0, edit->height()));
    setGeometry(FitRectOnDesktop(at.x(), at.y(), width + frame, height + frame));
    PlaceParts();
    show();
}

void TCVHotListWnd::Expand() {
    // A second call would otherwise make the window grow again.
    if (IsExpanded) return;
    IsExpanded = true;
    GridCtl->CVExtension().SetOpts(GridCtl->CVExtension().Opts() & ~unsigned(goNoSelRow));
    Nav->show();
    BookBtn->setVisible(HasBookBtn);
    // Grows from the present geometry and does not measure the columns again. The taller window
    // may have to move to fit the desktop.
    const QRect r = geometry();
    setGeometry(FitRectOnDesktop(r.x(), r.y(), r.width(), r.height() + NavHeight + 4));
    PlaceParts();
}

// Works from contentsRect, so it has to run after every change of the window's size.
void TCVHotListWnd::PlaceParts() {
    const QRect inner = contentsRect();
    GridCtl->setGeometry(inner.left(), inner.top(), inner.width(), GridHeight());
    const int navTop = inner.top() + GridHeight() + 2;
    Nav->setGeometry(inner.left() + 2, navTop, NavWidth(), NavHeight);
    // QRect::right() is the last pixel inside, so this leaves 2 pixels free at the right. At the
    // smallest full width, 149, the navigator covers pixels 2 to 101 and the button 102 to 146.
    BookBtn->setGeometry(inner.right() - 1 - BookBtnWidth, navTop, BookBtnWidth, NavHeight);
}
