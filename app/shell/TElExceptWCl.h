#pragma once
// The exception window "Исключение": the error icon, the message, a "&Подробности" check box
// that opens the details below (the window is 130 pixels high without them and 230 with them)
// and a "&Закрыть" button. The window is made once and reused, so the details stay open or
// closed as the user last left them.

#include "shell/TElWindow.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class TCVEdit;
class TCVLabel;

class TElExceptWCl : public TElWindow<QDialog> {
public:
    static constexpr int ShortHeight = 130;
    static constexpr int TallHeight = 230;

    explicit TElExceptWCl(QWidget* parent = nullptr);

    // Shows the texts and runs the window modally.
    void ShowError(const QString& text, const QString& details);

    QString Text() const;
    QString Details() const;
    bool DetailsShown() const;

private:
    void UpdateDetails();

    QLabel* Image1 = nullptr;
    TCVLabel* CVLabel1 = nullptr;
    QPushButton* Button1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    TCVEdit* CVEdit1 = nullptr;
};
