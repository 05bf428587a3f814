/*
 * Builds a small modal dialog around one editable label and two buttons. The text lives in the
 * caption of CVLabel1, which Text and SetText use; Editor is the part that edits it, switched on
 * by Execute for the time the dialog is open.
 */
#include "journal/TElCarNumFilterWCl.h"

#include "controls/TCVEditLabel.h"
#include "controls/TCVEditLabelExtension.h"
#include "controls/TCVEditProperties.h"
#include "controls/TCVLabel.h"
#include "shell/TElDialogParts.h"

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
    CVLabel1 = NewFieldLabel(this, "CVLabel1", Editor, 0, 160);
    // Enter in the text is OK.
    CVLabel1->CVExtension()->CVEditProperties()->Opts &= ~eoNavEnter;

    const TElDialogButtons buttons = NewDialogButtons(this, "&OK", "Button1", "О&тмена", "Button2");
    Button1 = buttons.Accept;
    Button2 = buttons.Reject;

    auto* field = new QHBoxLayout;
    field->setSpacing(8);
    field->addWidget(Label1);
    field->addWidget(CVLabel1, 1);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(12, 12, 12, 12);
    main->setSpacing(12);
    main->addLayout(field);
    main->addLayout(buttons.Row);
    // Tab goes from the text to OK and then to cancel.
    setTabOrder(Editor, Button1);
    setTabOrder(Button1, Button2);
}

QString TElCarNumFilterWCl::Text() const { return CVLabel1->Caption(); }
void TElCarNumFilterWCl::SetText(const QString& text) { CVLabel1->SetCaption(text); }

bool TElCarNumFilterWCl::Execute() {
    TCVEditLabelExtension* ext = Editor->LabelExtension();
    // Activated before exec(), because that call returns only when the dialog is closed. The null
    // call comes first, so each opening starts from the same state.
    ext->Activate(nullptr);
    ext->Activate(CVLabel1->CVExtension()->CVEditProperties());
    const bool ok = exec() == QDialog::Accepted;
    // Done on OK and on cancel alike; the result was taken before.
    ext->Activate(nullptr);
    return ok;
}
