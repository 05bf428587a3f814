#pragma once
// The framework's plain dialog window: what hosts its dialogs and edit windows until the
// application registers its own window class (see TCVFrameworkSettings). It adds nothing to the
// platform's dialog; the framework gives every host its tool-window look (PrepareHostWindow).

#include <QDialog>

class TCVPlainForm : public QDialog {
    Q_OBJECT
public:
    explicit TCVPlainForm(QWidget* parent = nullptr);
};
