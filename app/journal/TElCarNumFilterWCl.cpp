#include "journal/TElCarNumFilterWCl.h"

#include "controls/TCVEditLabel.h"
#include "controls/TCVEditLabelExtension.h"
#include "controls/TCVEditProperties.h"
#include "controls/TCVLabel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TElCarNumFilterWCl::TElCarNumFilterWCl(QWidget* parent)
    : TElWindow<QDialog>(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("ElCarNumFilterWCl");
    setWindowTitle("Частичный фильтр");

    Label1 = new TCVLabel("Фильтр по гос. номеру авто ", this);
    Label1->setObjectName("Label1");

    Editor = new TCVEditLabel(this);
    Editor->setObjectName("oCVEditLabel");
    CVLabel1 = new TCVLabel(this);
    CVLabel1->setObjectName("CVLabel1");
    CVLabel1->SetHasCVExtension(true);
    CVLabel1->CVExtension()->SetCVShape(lshBottom);
    CVLabel1->CVExtension()->SetCVStyle(lsSunk);
    CVLabel1->CVExtension()->SetOpts(loCanEdit | loAutoHeight);
    CVLabel1->CVExtension()->CVEditProperties()->SetEditor(Editor);
    // Enter in the text is OK.
    CVLabel1->CVExtension()->CVEditProperties()->Opts &= ~eoNavEnter;
    CVLabel1->setMinimumWidth(160);
    CVLabel1->setFixedHeight(CVLabel1->CVExtension()->AutoHeight());

    Button1 = new QPushButton("&OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button2 = new QPushButton("О&тмена", this);
    Button2->setObjectName("Button2");
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* field = new QHBoxLayout;
    field->setSpacing(8);
    field->addWidget(Label1);
    field->addWidget(CVLabel1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(12, 12, 12, 12);
    main->setSpacing(12);
    main->addLayout(field);
    main->addLayout(buttons);
    setTabOrder(Editor, Button1);
    setTabOrder(Button1, Button2);
}

QString TElCarNumFilterWCl::Text() const { return CVLabel1->Caption(); }
void TElCarNumFilterWCl::SetText(const QString& text) { CVLabel1->SetCaption(text); }

bool TElCarNumFilterWCl::Execute() {
    TCVEditLabelExtension* ext = Editor->LabelExtension();
    ext->Activate(nullptr);
    ext->Activate(CVLabel1->CVExtension()->CVEditProperties());
    const bool ok = exec() == QDialog::Accepted;
    ext->Activate(nullptr);
    return ok;
}
