/*
 * Builds the label fields and button rows shared by small dialogs. The labels and buttons become
 * children of the given widget, which then owns them.
 */
#include "shell/TElDialogParts.h"

#include "controls/TCVEditProperties.h"
#include "controls/TCVLabel.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

TCVLabel* NewFieldLabel(QWidget* parent, const char* name, TCVEditLabel* editor, TCVLabelOpts opts, int minWidth) {
    auto* label = new TCVLabel(parent);
    label->setObjectName(name);
    // Comes first because the calls below work on the extension it switches on.
    label->SetHasCVExtension(true);
    label->CVExtension()->SetCVShape(lshBottom);
    label->CVExtension()->SetCVStyle(lsSunk);
    // The caller's options are added to the fixed ones: loPassword yields an editable,
    // auto-height, masked field.
    label->CVExtension()->SetOpts(loCanEdit | loAutoHeight | opts);
    label->CVExtension()->CVEditProperties()->SetEditor(editor);
    label->setMinimumWidth(minWidth);
    label->setFixedHeight(label->CVExtension()->AutoHeight());
    return label;
}

TElDialogButtons NewDialogButtons(QDialog* dialog, const QString& accept, const char* acceptName, const QString& reject,
                                  const char* rejectName) {
    // Row has no parent yet; the caller must add it to a layout, which then owns it.
    TElDialogButtons buttons{new QPushButton(accept, dialog), new QPushButton(reject, dialog), new QHBoxLayout};
    buttons.Accept->setObjectName(acceptName);
    buttons.Accept->setDefault(true);
    buttons.Reject->setObjectName(rejectName);
    QObject::connect(buttons.Accept, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(buttons.Reject, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons.Row->addStretch(1);
    buttons.Row->addWidget(buttons.Accept);
    buttons.Row->addWidget(buttons.Reject);
    return buttons;
}
