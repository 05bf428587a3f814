/*
 * Runs a modal entry loop that takes a name and a password typed twice, checks them and hands them
 * to TElUserCatalog. The three field labels share one in-place editor, and the labels' captions
 * hold the typed text. Run empties the captions, then calls Execute for each try until an update
 * succeeds or the user cancels.
 */
#include "shell/TElConfUserWCl.h"

#include "controls/TCVEditLabel.h"
#include "controls/TCVEditLabelExtension.h"
#include "controls/TCVEditProperties.h"
#include "controls/TCVLabel.h"
#include "controls/WindowHelpers.h"
#include "shell/TElDialogParts.h"
#include "shell/TElExceptCatcher.h"
#include "shell/TElUserCatalog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The window keeps references to db and catcher, so both must outlive it.
TElConfUserWCl::TElConfUserWCl(TSaDb& db, TElExceptCatcher& catcher, QWidget* parent)
    : TElWindow<QDialog>(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Db(db), Catcher(catcher) {
    setObjectName("ElConfUserWCl");
    setWindowTitle("Логин пользователя");
    Centered = true;

    Editor = new TCVEditLabel(this);
    Editor->setObjectName("oCVEditLabel");
    oCVLUserName = NewFieldLabel(this, "oCVLUserName", Editor);
    oCVLUserPwd1 = NewFieldLabel(this, "oCVLUserPwd1", Editor, loPassword);
    oCVLUserPwd2 = NewFieldLabel(this, "oCVLUserPwd2", Editor, loPassword);
    // Enter in the repetition applies the change.
    oCVLUserPwd2->CVExtension()->CVEditProperties()->Opts &= ~eoNavEnter;

    auto* note = new TCVLabel("Чтобы изменить пароль администратора, оставьте поле \"Имя пользователя\" пустым.", this);
    note->setObjectName("oCVLNote");
    note->setWordWrap(true);
    note->SetHasCVExtension(true);
    note->CVExtension()->SetCVShape(lshRect);
    note->CVExtension()->SetCVStyle(lsEtch);
    note->setMargin(6);

    const TElDialogButtons buttons = NewDialogButtons(this, "&ОК", "oBtnOK", "О&тмена", "oBtnCancel");
    OkButton = buttons.Accept;
    CancelButton = buttons.Reject;

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(8);
    // Captions and labels are parallel arrays: index i is the grid row, and row 0 gets the caption
    // object "CVLabel1".
    const char* captions[3] = {"Имя пользователя", "Пароль", "Повтор пароля"};
    TCVLabel* labels[3] = {oCVLUserName, oCVLUserPwd1, oCVLUserPwd2};
    for (int i = 0; i < 3; ++i) {
        auto* caption = new TCVLabel(captions[i], this);
        caption->setObjectName(QString("CVLabel%1").arg(i + 1));
        fields->addWidget(caption, i, 0);
        fields->addWidget(labels[i], i, 1);
    }
    fields->setColumnStretch(1, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(fields);
    main->addWidget(note);
    main->addLayout(buttons.Row);
    // The shared editor stands for all three fields in the tab chain.
    setTabOrder(Editor, OkButton);
    setTabOrder(OkButton, CancelButton);
    setFixedWidth(420);
}

bool TElConfUserWCl::Execute() {
    TCVEditLabelExtension* ext = Editor->LabelExtension();
    // Editing starts in the name field, so the user can type at once.
    ext->Activate(oCVLUserName->CVExtension()->CVEditProperties());
    const bool ok = exec() == QDialog::Accepted;
    // Detaches the editor whether the dialog was accepted or cancelled, before Run reads the
    // captions.
    ext->Activate(nullptr);
    return ok;
}

void TElConfUserWCl::Run() {
    // Clearing stays outside the loop, so a refused or failed try comes back with its captions
    // kept.
    for (TCVLabel* label : {oCVLUserName, oCVLUserPwd1, oCVLUserPwd2}) label->SetCaption(QString());
    while (Execute()) {
        const std::string password = oCVLUserPwd1->Caption().toStdString();
        // An empty name passes this test, since it selects the administrator. With no name, "abc"
        // and "abc" go on to Apply, while "abc" and "abd" are refused.
        if (password.empty() || oCVLUserPwd1->Caption() != oCVLUserPwd2->Caption()) {
            // The message as the workshop has always seen it, spelling included.
            Catcher.ShowError("Пустое имя, пустой пароль или неверный повтор пороля", QString());
            continue;
        }
        try {
            // A failure raised here is shown and the window opens again; the success message below
            // is reached only when Apply returns.
            TElUserCatalog(Db).Apply(oCVLUserName->Caption().toStdString(), password);
        } catch (...) {
            Catcher.HandleException(std::current_exception());
            continue;
        }
        ShowMessageBox("Логин пользователя успешно обновлен!", "Поздравления!", MB_ICONEXCLAMATION);
        return;
    }
}
