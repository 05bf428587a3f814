/*
 * Puts a form's panel into a dialog for the host's lifetime and hands it back on destruction.
 */
#include "framework/TCVWindowHost.h"

#include "framework/TCVPlainForm.h"

#include <QDialog>
#include <QVBoxLayout>

TCVWindowHost::TCVWindowHost(const TCVFormFactory& hostClass, const QString& name, const QString& caption,
                             QWidget* form, QWidget* panel)
    : Form(form), Panel(panel), Host(hostClass ? hostClass(name) : nullptr) {
    // Covers both an empty factory and one that returns nothing.
    if (!Host) Host = std::make_unique<TCVPlainForm>();
    Host->setObjectName(name);
    Host->setWindowTitle(caption);
    Host->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                         Qt::WindowCloseButtonHint);
    Host->setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(Host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    // A panel of 720 by 200 gives a host of 720 by 240.
    Host->resize(panel->size().expandedTo(QSize(320, 240)));
    panel->show();
}

TCVWindowHost::~TCVWindowHost() {
    // Either pointer is null once its widget is deleted. Without the form, the panel stays the
    // host's child and is freed with it.
    if (Panel && Form) {
        Panel->hide();
        Panel->setParent(Form);
    }
    Host.reset();
}

void TCVWindowHost::Run() { Host->exec(); }
