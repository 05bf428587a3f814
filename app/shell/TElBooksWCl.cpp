/*
 * Sets the object name and layout memory of a plain dialog.
 */
#include "shell/TElBooksWCl.h"

TElBooksWCl::TElBooksWCl(QWidget* parent) : TElWindow<QDialog>(parent) {
    setObjectName("ElBooksWCl");
    RememberLayout = true;
}
