/*
 * Runs the inherited button action before emitting ButtonActionDone, so the signal follows the
 * base call's return.
 */
#include "controls/TCVGridEditExtension.h"

TCVGridEditExtension::TCVGridEditExtension(QLineEdit* edit) : TCVEditExtension(edit) {
    SetOpts(Opts() | eoAutoHideBtn | eoFlatBtn);
    SetLeftMargin(2);
    SetMultiTopMargin(2);
    SetAlwaysMultiLine(true);
}

void TCVGridEditExtension::ButtonClick() {
    TCVEditExtension::ButtonClick();
    emit ButtonActionDone();
}
