/*
 * Sets the preview dialog's object name, caption and layout memory.
 */
#include "shell/TElDBPreviewWCl.h"

TElDBPreviewWCl::TElDBPreviewWCl(QWidget* parent) : TElWindow<QDialog>(parent) {
    setObjectName("ElDBPreviewWCl");
    RememberLayout = true;
    setWindowTitle("Просмотр");
}
