/*
 * Builds the dialog by handing the parent straight on to QDialog.
 */
#include "framework/TCVPlainForm.h"

TCVPlainForm::TCVPlainForm(QWidget* parent) : QDialog(parent) {}
