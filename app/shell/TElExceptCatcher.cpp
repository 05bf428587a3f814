/*
 * Turns a caught exception into a text and details and shows them in one reused window.
 * HandleException goes through TextsOf, while callers with ready texts use ShowError directly.
 */
#include "shell/TElExceptCatcher.h"

#include "controls/base/CVException.h"
#include "dataaccess/SaException.h"
#include "shell/TElExceptWCl.h"

namespace {

const char* const Exception = "Исключение";

QString Q(const char* text) { return QString::fromUtf8(text); }
QString Q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

TElExceptCatcher::TElExceptCatcher() = default;
TElExceptCatcher::~TElExceptCatcher() = default;

// Rethrows the error to find its type. The pointer must not be null, which HandleException checks
// first.
TElExceptCatcher::TTexts TElExceptCatcher::TextsOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const CVException& e) {
        // The cause goes on top: "disk full" wrapped in "save failed" gives the text "disk full"
        // and the details "save failed".
        if (e.Inner) return {Q(e.InnerMessage()), Q(e.what())};
        return {Q(e.what()), Q(Exception)};
    } catch (const SaException& e) {
        return {Q(e.what()), Q(e.Details)};
    } catch (const std::exception& e) {
        return {Q(Exception), Q(e.what())};
    } catch (...) {
        return {Q(Exception), Q("Неизвестная ошибка")};
    }
}

void TElExceptCatcher::HandleException(std::exception_ptr error) {
    if (!error) return;
    const TTexts texts = TextsOf(error);
    ShowError(texts.Text, texts.Details);
}

void TElExceptCatcher::ShowError(const QString& text, const QString& details) {
    if (!ExceptWindow) ExceptWindow = std::make_unique<TElExceptWCl>();
    ExceptWindow->ShowError(text, details);
}
