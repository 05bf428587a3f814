#pragma once
// The program's handler of every error that reaches its exception handling: it picks the text and
// the details by the kind of error and shows them in the exception window, which it owns (made on
// first use).
//
//   CVException wrapping another error   the wrapped error's message   / its own message
//   CVException alone                     its message                   / "Исключение"
//   SaException (data access)             its message                   / its details
//   any other error                       "Исключение"                  / its message

#include "shell/TElBase.h"

#include <QString>

#include <exception>
#include <memory>

class TElExceptWCl;

class TElExceptCatcher : public TElBase {
public:
    TElExceptCatcher();
    ~TElExceptCatcher() override;

    struct TTexts {
        QString Text;
        QString Details;
    };
    // The texts the window shows for an error.
    static TTexts TextsOf(std::exception_ptr error);

    // Shows the error (null: nothing).
    void HandleException(std::exception_ptr error);
    // Shows the exception window modally with these texts.
    void ShowError(const QString& text, const QString& details);

    // The window, or null before the first error.
    TElExceptWCl* Window() const { return ExceptWindow.get(); }

private:
    std::unique_ptr<TElExceptWCl> ExceptWindow;
};
