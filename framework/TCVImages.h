#pragma once
// The pictures of the framework's dialogs and field menu, one strip of 16 x 16 frames
// (images/dialogs.png, drawn by images/make_images.py). Each window that shows them loads its own
// copy and frees it with itself.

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
// The picture at index, or an empty icon.
QIcon DialogIcon(const QList<QPixmap>& images, int index);
