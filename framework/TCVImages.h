#pragma once
// The pictures of the framework's windows, strips of square frames drawn by images/make_images.py:
// the dialogs and the field menu (images/dialogs.png, 16 x 16; each window that shows them loads
// its own copy and frees it with itself), the grids, the navigator and the record toolbar (shared
// by all their kind, see each class).

#include <QIcon>
#include <QList>
#include <QPixmap>

enum TCVDialogImage {
    diAdd = 0,
    diDelete = 1,
    diAscending = 2,
    diDescending = 3,
    diUp = 4,
    diDown = 5,
    diClear = 6,
    diFavourite = 7,
    diAccept = 8,
    diRemove = 9,
    diAndNode = 10,
    diOrNode = 11,
    diCondition = 12,
    diSearch = 13,
    diFilter = 14,
};

QList<QPixmap> LoadDialogImages();
// The grids' glyphs (images/grid.png): 0 current row, 1 edited, 2 inserted, 3 selected row,
// 4 selected current row, 5 ascending, 6 descending.
QList<QPixmap> LoadGridImages();
// The navigator's buttons (images/navigator.png): first, previous, next, last, refresh.
QList<QPixmap> LoadNavigatorImages();
// The record toolbar's pictures (images/toolbar.png), 18 of them.
QList<QPixmap> LoadToolBarImages();
// The picture at index, or an empty icon.
QIcon DialogIcon(const QList<QPixmap>& images, int index);
