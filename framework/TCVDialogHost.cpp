/*
 * Lends a form's panel to a separate modal dialog: the constructor moves it in through the layout,
 * Run shows it, and the destructor hands it back to the form.
 */
#include "framework/TCVDialogHost.h"

#include "framework/TCVFrameworkSettings.h"

#include "controls/WindowHelpers.h"

#include <QDialog>
#include <QVBoxLayout>

TCVDialogHost::TCVDialogHost(QWidget* form, QWidget* panel, const QString& caption, const QString& name)
    : DialogForm(form), Panel(panel), Host(CreateHostForm(name)) {
    PrepareHostWindow(Host.get(), caption);
    auto* layout = new QVBoxLayout(Host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // Ties the window to the panel's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(panel);
    panel->show();
}

TCVDialogHost::~TCVDialogHost() {
    // The panel must leave before Host is freed, which would delete it as a child. Either pointer
    // is null if its widget is already gone.
    if (Panel && DialogForm) {
        Panel->hide();
        Panel->setParent(DialogForm);
    }
    Host.reset();
}

bool TCVDialogHost::Run(QWidget* control) {
    Host->adjustSize();
    CenterControl(Host.get(), control);
    return Host->exec() == QDialog::Accepted;
}

void PrepareHostWindow(QDialog* host, const QString& caption) {
    host->setWindowTitle(caption);
    host->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void HostAccept(QWidget* panel) {
    if (auto* host = qobject_cast<QDialog*>(panel->window())) host->accept();
}

void HostReject(QWidget* panel) {
    if (auto* host = qobject_cast<QDialog*>(panel->window())) host->reject();
}
