#pragma once
// The program's application object: the platform's application with its exception handling. An
// error that escapes an event handler (a command, a button, a timer) is caught here and handed to
// the handler that the application system installs (the exception catcher); the program then
// goes on where the event loop resumes. The platform's own texts (the file dialog, the edit
// boxes' context menu) are shown in Russian like the program's, from the system's translation of
// the toolkit when it is installed.

#include <QApplication>
#include <QTranslator>

#include <exception>
#include <functional>

class TElApplication : public QApplication {
    Q_OBJECT
public:
    using TExceptionHandler = std::function<void(std::exception_ptr)>;

    TElApplication(int& argc, char** argv);

    // The running application object when it is one of these, else null.
    static TElApplication* Instance();

    void SetExceptionHandler(TExceptionHandler handler) { Handler = std::move(handler); }
    bool HasExceptionHandler() const { return bool(Handler); }
    // Shows the error through the handler; without one it is written to the standard error.
    void HandleException(std::exception_ptr error);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    TExceptionHandler Handler;
    QTranslator PlatformTexts;
};
