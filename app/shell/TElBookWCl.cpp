/*
 * Gives an otherwise plain dialog its object name and remembered layout.
 */
#include "shell/TElBookWCl.h"

TElBookWCl::TElBookWCl(QWidget* parent) : TElWindow<QDialog>(parent) {
    setObjectName("ElBookWCl");
    RememberLayout = true;
}
