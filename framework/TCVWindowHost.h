#pragma once
// A framework window shown in a host window of the application's class: the window's form keeps
// its logic, its panel is moved into a sizeable host (with the minimise and maximise buttons)
// made by a factory (the application's base window class, which remembers the placement), or a
// plain form without one. The host moves the panel back into its form before it is freed, so that
// the form can be freed whole.

#include "framework/TCVFrameworkSettings.h"

#include <QPointer>
#include <QString>

#include <memory>

class QDialog;
class QWidget;

class TCVWindowHost {
public:
    TCVWindowHost(const TCVFormFactory& hostClass, const QString& name, const QString& caption, QWidget* form,
                  QWidget* panel);
    ~TCVWindowHost();
    TCVWindowHost(const TCVWindowHost&) = delete;
    TCVWindowHost& operator=(const TCVWindowHost&) = delete;

    QDialog* Window() const { return Host.get(); }
    // Runs the host modally.
    void Run();

private:
    QPointer<QWidget> Form;
    QPointer<QWidget> Panel;
    std::unique_ptr<QDialog> Host;
};
