#include "shell/TElLoginWCl.h"

#include "controls/TCVEditLabel.h"
#include "controls/TCVEditLabelExtension.h"
#include "controls/TCVEditProperties.h"
#include "controls/TCVLabel.h"
#include "shell/TElArt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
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
    CVLabel4 = EditableLabel(this, "CVLabel4", 0, Editor);
    CVLabel5 = EditableLabel(this, "CVLabel5", loPassword, Editor);
    // Enter in the password logs in.
    CVLabel5->CVExtension()->CVEditProperties()->Opts &= ~eoNavEnter;

    Button1 = new QPushButton("&Готово", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button2 = new QPushButton("&Выход", this);
    Button2->setObjectName("Button2");
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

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
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(12, 12, 12, 12);
    main->setSpacing(12);
    main->addLayout(top);
    main->addLayout(buttons);
    setTabOrder(Editor, Button1);
    setTabOrder(Button1, Button2);
}

QString TElLoginWCl::UserName() const { return CVLabel4->Caption(); }
void TElLoginWCl::SetUserName(const QString& name) { CVLabel4->SetCaption(name); }
QString TElLoginWCl::Password() const { return CVLabel5->Caption(); }
void TElLoginWCl::SetPassword(const QString& password) { CVLabel5->SetCaption(password); }
void TElLoginWCl::SetPrompt(const QString& text) { CVLabel1->SetCaption(text); }

bool TElLoginWCl::Execute() {
    TCVEditLabelExtension* ext = Editor->LabelExtension();
    ext->Activate(nullptr);
    // The editor takes the focus when the dialog is shown.
    ext->Activate((UserName().isEmpty() ? CVLabel4 : CVLabel5)->CVExtension()->CVEditProperties());
    const bool ok = exec() == QDialog::Accepted;
    ext->Activate(nullptr);
    return ok;
}
