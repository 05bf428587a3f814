/*
 * Keeps the one settings object and applies it: makes windows through the registered factories and
 * routes caught errors to the registered handler or a message box.
 */
#include "framework/TCVFrameworkSettings.h"

#include "framework/TCVPlainForm.h"

#include "controls/WindowHelpers.h"

namespace {

std::unique_ptr<QDialog> Create(const TCVFormFactory& factory, const QString& name) {
    // TCVPlainForm steps in both when no factory is set and when the factory returns null, so
    // callers get a dialog either way.
    std::unique_ptr<QDialog> form = factory ? factory(name) : nullptr;
    if (!form) form = std::make_unique<TCVPlainForm>();
    form->setObjectName(name);
    return form;
}

} // namespace

TCVFrameworkSettings& FrameworkSettings() {
    static TCVFrameworkSettings settings;
    return settings;
}

std::unique_ptr<QDialog> CreateHostForm(const QString& name) { return Create(FrameworkSettings().FormClass, name); }

std::unique_ptr<QDialog> CreateEditForm(const QString& name) { return Create(FrameworkSettings().EditFormClass, name); }

void ReportException(std::exception_ptr error) {
    if (!error) return;
    if (FrameworkSettings().OnException) {
        FrameworkSettings().OnException(error);
        return;
    }
    // An exception_ptr cannot be inspected directly; rethrowing is the way to its message.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        ShowMessageBox(e.what(), "Ошибка", MB_OK | MB_ICONERROR);
    } catch (...) {
        ShowMessageBox("Неизвестная ошибка", "Ошибка", MB_OK | MB_ICONERROR);
    }
}
