#pragma once
// The small dialog "Частичный фильтр" of the all-cars window: a part of the registration number
// typed into one editable label. The typed text stays between uses; on show the editor takes the
// focus.

#include "shell/TElWindow.h"

#include <QDialog>

class QPushButton;
class TCVEditLabel;
class TCVLabel;

class TElCarNumFilterWCl : public TElWindow<QDialog> {
public:
    explicit TElCarNumFilterWCl(QWidget* parent = nullptr);

    // Shows the dialog modally; true on OK.
    bool Execute();
    QString Text() const;
    void SetText(const QString& text);

private:
    TCVLabel* Label1 = nullptr;
    TCVLabel* CVLabel1 = nullptr;
    TCVEditLabel* Editor = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};
