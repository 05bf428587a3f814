#include "shell/TElConfUserWCl.h"

#include "controls/TCVEditLabel.h"
#include "controls/TCVEditLabelExtension.h"
#include "controls/TCVEditProperties.h"
#include "controls/TCVLabel.h"
#include "controls/WindowHelpers.h"
#include "shell/TElExceptCatcher.h"
#include "shell/TElUserCatalog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TCVLabel* EditableLabel(QWidget* parent, const char* name, TCVLabelOpts opts, TCVEditLabel* editor) {
    auto* label = new TCVLabel(parent);
    label->setObjectName(name);
    label->SetHasCVExtension(true);
    label->CVExtension()->SetCVShape(lshBottom);
    label->CVExtension()->SetCVStyle(lsSunk);
    label->CVExtension()->SetOpts(loCanEdit | loAutoHeight | opts);
    label->CVExtension()->CVEditProperties()->SetEditor(editor);
    label->setMinimumWidth(200);
    label->setFixedHeight(label->CVExtension()->AutoHeight());
    return label;
}

} // namespace

TElConfUserWCl::TElConfUserWCl(TSaDb& db, TElExceptCatcher& catcher, QWidget* parent)
    : TElWindow<QDialog>(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Db(db), Catcher(catcher) {
    setObjectName("ElConfUserWCl");
    setWindowTitle("Логин пользователя");
    Centered = true;

    Editor = new TCVEditLabel(this);
    Editor->setObjectName("oCVEditLabel");
    oCVLUserName = EditableLabel(this, "oCVLUserName", 0, Editor);
    oCVLUserPwd1 = EditableLabel(this, "oCVLUserPwd1", loPassword, Editor);
    oCVLUserPwd2 = EditableLabel(this, "oCVLUserPwd2", loPassword, Editor);
    // Enter in the repetition applies the change.
    oCVLUserPwd2->CVExtension()->CVEditProperties()->Opts &= ~eoNavEnter;

    auto* note = new TCVLabel("Чтобы изменить пароль администратора, оставьте поле \"Имя пользователя\" пустым.", this);
    note->setObjectName("oCVLNote");
    note->setWordWrap(true);
    note->SetHasCVExtension(true);
    note->CVExtension()->SetCVShape(lshRect);
    note->CVExtension()->SetCVStyle(lsEtch);
    note->setMargin(6);

    OkButton = new QPushButton("&ОК", this);
    OkButton->setObjectName("oBtnOK");
    OkButton->setDefault(true);
    CancelButton = new QPushButton("О&тмена", this);
    CancelButton->setObjectName("oBtnCancel");
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(8);
    const char* captions[3] = {"Имя пользователя", "Пароль", "Повтор пароля"};
    TCVLabel* labels[3] = {oCVLUserName, oCVLUserPwd1, oCVLUserPwd2};
    for (int i = 0; i < 3; ++i) {
        auto* caption = new TCVLabel(captions[i], this);
        caption->setObjectName(QString("CVLabel%1").arg(i + 1));
        fields->addWidget(caption, i, 0);
        fields->addWidget(labels[i], i, 1);
    }
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* main = new QVBoxLayout(this);
    main->addLayout(fields);
    main->addWidget(note);
    main->addLayout(buttons);
    setTabOrder(Editor, OkButton);
    setTabOrder(OkButton, CancelButton);
    setFixedWidth(420);
}

bool TElConfUserWCl::Execute() {
    TCVEditLabelExtension* ext = Editor->LabelExtension();
    ext->Activate(oCVLUserName->CVExtension()->CVEditProperties());
    const bool ok = exec() == QDialog::Accepted;
    ext->Activate(nullptr);
    return ok;
}

void TElConfUserWCl::Run() {
    for (TCVLabel* label : {oCVLUserName, oCVLUserPwd1, oCVLUserPwd2}) label->SetCaption(QString());
    while (Execute()) {
        const std::string password = oCVLUserPwd1->Caption().toStdString();
        if (password.empty() || oCVLUserPwd1->Caption() != oCVLUserPwd2->Caption()) {
            // The message as the workshop has always seen it, spelling included.
            Catcher.ShowError("Пустое имя, пустой пароль или неверный повтор пороля", QString());
            continue;
        }
        try {
            TElUserCatalog(Db).Apply(oCVLUserName->Caption().toStdString(), password);
        } catch (...) {
            Catcher.HandleException(std::current_exception());
            continue;
        }
        ShowMessageBox("Логин пользователя успешно обновлен!", "Поздравления!", MB_ICONEXCLAMATION);
        return;
    }
}
