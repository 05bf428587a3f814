#pragma once
// Pieces the program's small dialogs are made of: the sunken one-line field typed into through the
// dialog's shared in-place editor, and the row of the accept and reject buttons at the bottom right.

#include "controls/TCVLabelExtension.h"

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;
class TCVEditLabel;
class TCVLabel;

// A field label edited through `editor`: sunken bottom line, its height that of one line of text,
// at least `minWidth` pixels wide. `opts` adds to the editing options (loPassword masks the text).
TCVLabel* NewFieldLabel(QWidget* parent, const char* name, TCVEditLabel* editor, TCVLabelOpts opts = 0,
                        int minWidth = 200);

// The accept button (the default one) and the reject button of a dialog, wired to close it with
// their result, and the row that holds them at its right.
struct TElDialogButtons {
    QPushButton* Accept;
    QPushButton* Reject;
    QHBoxLayout* Row;
};
TElDialogButtons NewDialogButtons(QDialog* dialog, const QString& accept, const char* acceptName, const QString& reject,
                                  const char* rejectName);
