/*
 * Presents four booleans as small labels whose caption is "1" for on and "0" for off, edited
 * through one shared editor in check box mode. Execute writes the values into the captions, runs
 * the dialog and reads the captions back on OK. One index stands for the same setting in Captions,
 * Names, Checks and the pointer list in Execute, so a new setting needs the same position in each,
 * and larger arrays and loop bounds.
 */
#include "shell/TElConfigWCl.h"

#include "controls/TCVEditLabel.h"
#include "controls/TCVEditLabelExtension.h"
#include "controls/TCVEditProperties.h"
#include "controls/TCVLabel.h"
#include "shell/TElDialogParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const char* const Captions[4] = {"Предупреждение при выходе", "Скрыть поля с долларами (*)",
                                 "Проверять новое в справочниках", "Автоматический показ справочников (*)"};
const char* const Names[4] = {"oCVLCloseConfirm", "oCVLHideDollars", "oCVLCheckNewSprValue", "oCVLAutoHotLists"};

QString CheckText(bool value) { return value ? "1" : "0"; }

} // namespace

TElConfigWCl::TElConfigWCl(QWidget* parent) : TElWindow<QDialog>(parent) {
    setObjectName("ElConfigWCl");
    setWindowTitle("Настройки");

    Pages = new QTabWidget(this);
    Pages->setObjectName("oPages");
    auto* general = new QWidget;
    general->setObjectName("oTabGeneral");
    auto* grid = new QGridLayout(general);
    Editor = new TCVEditLabel(general);
    Editor->setObjectName("oCVEditLabel");
    for (int i = 0; i < 4; ++i) {
        // The "0" is a placeholder that Execute overwrites before the dialog is shown.
        auto* check = new TCVLabel("0", general);
        check->setObjectName(Names[i]);
        check->setFixedSize(20, 20);
        check->SetHasCVExtension(true);
        check->CVExtension()->SetCVShape(lshRect);
        check->CVExtension()->SetCVStyle(lsSunk);
        check->CVExtension()->SetOpts(loCanEdit);
        check->CVExtension()->CVEditProperties()->EnterLimitation = elCheckBox;
        check->CVExtension()->CVEditProperties()->SetEditor(Editor);
        auto* caption = new QLabel(Captions[i], general);
        caption->setObjectName(QString("oLbl%1").arg(QString(Names[i]).mid(5)));
        grid->addWidget(check, i, 0);
        grid->addWidget(caption, i, 1);
        Checks[i] = check;
    }
    auto* note = new QLabel("(*) - требует перезапуска программы.", general);
    note->setObjectName("oLblNote");
    grid->addWidget(note, 4, 0, 1, 2);
    // Rows 0 to 3 hold the settings and row 4 the note; the empty row 5 takes the spare height and
    // keeps them at the top.
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(1, 1);
    Pages->addTab(general, "Общие");
    auto* colours = new QWidget;
    colours->setObjectName("oTabColors");
    Pages->addTab(colours, "Цвет и шрифт");
    // Index 1 is the colour page, so this must come after both addTab calls and change if a page
    // is put before it.
    Pages->setTabVisible(1, false);

    const TElDialogButtons buttons = NewDialogButtons(this, "&ОК", "oBtnOK", "О&тмена", "oBtnCancel");
    OkButton = buttons.Accept;
    CancelButton = buttons.Reject;
    auto* main = new QVBoxLayout(this);
    main->addWidget(Pages);
    main->addLayout(buttons.Row);
    setMinimumWidth(360);
}

bool TElConfigWCl::Execute(TValues& values) {
    // Pointers to the members let both loops reach them by index, in the order of Captions.
    bool* fields[4] = {&values.CloseConfirm, &values.HideDollars, &values.CheckNewSprValue, &values.AutoHotLists};
    for (int i = 0; i < 4; ++i) Checks[i]->SetCaption(CheckText(*fields[i]));
    Pages->setCurrentIndex(0);
    // On cancel the caller's values stay as they were; the edited captions are overwritten by the
    // next Execute.
    if (exec() != QDialog::Accepted) return false;
    // The caption of the label being edited follows its editor; leave it now.
    Editor->LabelExtension()->Activate(nullptr);
    // Only the exact text "1" counts as on.
    for (int i = 0; i < 4; ++i) *fields[i] = Checks[i]->Caption() == "1";
    return true;
}
