/*
 * Builds the login dialog and runs it modally. The name and password labels are both bound to one
 * editor widget, and Execute decides which of them it edits first. The captions of these two
 * labels hold the input: the setters preset them before Execute, and the getters read them once it
 * has returned. The buttons come from NewDialogButtons, and the user's choice reaches the caller
 * as the result of Execute.
 */
#include "shell/TElLoginWCl.h"

#include "controls/TCVEditLabel.h"
#include "controls/TCVEditLabelExtension.h"
#include "controls/TCVEditProperties.h"
#include "controls/TCVLabel.h"
#include "shell/TElArt.h"
#include "shell/TElDialogParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TElLoginWCl::TElLoginWCl(QWidget* parent)
    : TElWindow<QDialog>(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("ElLoginWCl");
    setWindowTitle("Вход в программу");
    Centered = true;

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setPixmap(ProgramIcon(48));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    CVLabel1 = new TCVLabel("Введите имя и пароль", this);
    CVLabel1->setObjectName("CVLabel1");
    // The extension is switched on before CVExtension() is used, and the height is read last, when
    // the shape and the style are already set.
    CVLabel1->SetHasCVExtension(true);
    CVLabel1->CVExtension()->SetCVShape(lshRect);
    CVLabel1->CVExtension()->SetCVStyle(lsEtch);
    CVLabel1->setAlignment(Qt::AlignCenter);
    CVLabel1->setFixedHeight(CVLabel1->CVExtension()->AutoHeight() + 4);

    CVLabel2 = new TCVLabel("Имя", this);
    CVLabel2->setObjectName("CVLabel2");
    CVLabel3 = new TCVLabel("Пароль", this);
    CVLabel3->setObjectName("CVLabel3");

    Editor = new TCVEditLabel(this);
    Editor->setObjectName("oCVEditLabel");
    CVLabel4 = NewFieldLabel(this, "CVLabel4", Editor);
    // Bound to the same editor as the name field; loPassword is what makes this one show its text
    // masked.
    CVLabel5 = NewFieldLabel(this, "CVLabel5", Editor, loPassword);
    // Enter in the password logs in.
    CVLabel5->CVExtension()->CVEditProperties()->Opts &= ~eoNavEnter;

    const TElDialogButtons buttons = NewDialogButtons(this, "&Готово", "Button1", "&Выход", "Button2");
    Button1 = buttons.Accept;
    Button2 = buttons.Reject;

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(8);
    fields->addWidget(CVLabel1, 0, 0, 1, 2);
    fields->addWidget(CVLabel2, 1, 0);
    fields->addWidget(CVLabel4, 1, 1);
    fields->addWidget(CVLabel3, 2, 0);
    fields->addWidget(CVLabel5, 2, 1);
    fields->setColumnStretch(1, 1);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(Image1);
    top->addLayout(fields, 1);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(12, 12, 12, 12);
    main->setSpacing(12);
    main->addLayout(top);
    main->addLayout(buttons.Row);
    // Each call puts its second widget after its first, so the chain from the editor over Button1
    // to Button2 has to be built in this order.
    setTabOrder(Editor, Button1);
    setTabOrder(Button1, Button2);
}

QString TElLoginWCl::UserName() const { return CVLabel4->Caption(); }
void TElLoginWCl::SetUserName(const QString& name) { CVLabel4->SetCaption(name); }
QString TElLoginWCl::Password() const { return CVLabel5->Caption(); }
void TElLoginWCl::SetPassword(const QString& password) { CVLabel5->SetCaption(password); }
void TElLoginWCl::SetPrompt(const QString& text) { CVLabel1->SetCaption(text); }

// Nothing is cleared here: if the caller runs the dialog again after a failed attempt and leaves
// the name in place, the user starts in the password.
bool TElLoginWCl::Execute() {
    TCVEditLabelExtension* ext = Editor->LabelExtension();
    ext->Activate(nullptr);
    // The editor takes the focus when the dialog is shown.
    ext->Activate((UserName().isEmpty() ? CVLabel4 : CVLabel5)->CVExtension()->CVEditProperties());
    // Closing the window from its title bar rejects a QDialog, so that counts as giving up too.
    const bool ok = exec() == QDialog::Accepted;
    ext->Activate(nullptr);
    return ok;
}
