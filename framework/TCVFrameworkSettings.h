#pragma once
// Framework-wide settings that every controller, dialog and edit window shares.
//
// The replacement point for dialog windows: the framework never creates a dialog window of a fixed
// class. The host windows of the order, find/filter and column dialogs come from FormClass, the
// record edit windows from EditFormClass; each factory gets the window's object name and returns a
// new, empty dialog. Until the application registers its own base window class (TElBaseWCl, which
// remembers each window's placement under "Forms\" + name and applies the colour scheme), the
// framework's plain TCVPlainForm serves. An application sets both factories once at startup,
// before the first controller runs a dialog; windows made before keep their class.
//
// Errors raised inside the framework's windows (a rejected post, a value the field refuses) cannot
// travel through the platform's event loop: the windows catch them and hand them to
// ReportException, which calls OnException when the application set one (its error window) and
// otherwise shows the message in an error box.

#include <QColor>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QDialog;

using TCVFormFactory = std::function<std::unique_ptr<QDialog>(const QString& name)>;

struct TCVFrameworkSettings {
    TCVFormFactory FormClass;
    TCVFormFactory EditFormClass;
    // Edit window: the labels of fields and of required fields.
    QColor LabelColor = Qt::black;
    QColor RequiredLabelColor = Qt::red;
    // Field menu: the search box and the menu item around it.
    QColor SearchEditColor = Qt::white;
    QColor FieldMenuColor = Qt::white;
    std::function<void(std::exception_ptr error)> OnException;
};

TCVFrameworkSettings& FrameworkSettings();

// A new host window of FormClass (dialogs) or EditFormClass (edit windows), named `name`.
std::unique_ptr<QDialog> CreateHostForm(const QString& name);
std::unique_ptr<QDialog> CreateEditForm(const QString& name);

// Shows an error that a window caught (see above).
void ReportException(std::exception_ptr error);
