#pragma once
// A dialog shown in a host window: the dialog's form keeps its logic, its panel (the widget that
// holds all its controls) is moved into a host window of the framework's FormClass (see
// TCVFrameworkSettings), whose client area takes the panel's size. The panel's OK button accepts
// the host (HostAccept), its close button rejects it.
//
// The controllers share one host per dialog kind (TCVCenterShared); it is made on first use and
// reused. The host does not own the form; its owner frees the host first: the panel then moves
// back into its form, so that the form can be freed whole.

#include <QPointer>
#include <QString>

#include <memory>

class QDialog;
class QWidget;

class TCVDialogHost {
public:
    TCVDialogHost(QWidget* form, QWidget* panel, const QString& caption, const QString& name);
    ~TCVDialogHost();
    TCVDialogHost(const TCVDialogHost&) = delete;
    TCVDialogHost& operator=(const TCVDialogHost&) = delete;

    QDialog* Window() const { return Host.get(); }
    // Centres the host over control (the desktop without one) and runs it modally; true on OK.
    bool Run(QWidget* control);

private:
    QPointer<QWidget> DialogForm;
    QPointer<QWidget> Panel;
    std::unique_ptr<QDialog> Host;
};

// The look of every host window: a tool window with the caption.
void PrepareHostWindow(QDialog* host, const QString& caption);
// Closes the host window of a panel with OK / without a result.
void HostAccept(QWidget* panel);
void HostReject(QWidget* panel);
