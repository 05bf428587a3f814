/*
 * Sets the object name and layout memory of a dialog.
 */
#include "shell/TElISQLWCl.h"

TElISQLWCl::TElISQLWCl(QWidget* parent) : TElWindow<QDialog>(parent) {
    setObjectName("ElISQLWCl");
    RememberLayout = true;
}
