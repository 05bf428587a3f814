/*
 * Turns an exception thrown while an event is being delivered into a call of the installed
 * handler: notify catches it, and HandleException passes it on or, with no handler set, prints it
 * to standard error.
 */
#include "shell/TElApplication.h"

#include <QLibraryInfo>
#include <QLocale>

#include <cstdio>

TElApplication::TElApplication(int& argc, char** argv) : QApplication(argc, argv) {
    if (PlatformTexts.load(QLocale(QLocale::Russian, QLocale::Russia), "qtbase", "_",
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&PlatformTexts);
}

TElApplication* TElApplication::Instance() { return qobject_cast<TElApplication*>(QCoreApplication::instance()); }

void TElApplication::HandleException(std::exception_ptr error) {
    if (!error) return;
    if (Handler) {
        // The handler is kept for the time it runs: a second error inside it still finds it.
        TExceptionHandler handler = Handler;
        handler(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Исключение\n");
    }
}

bool TElApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        // The receiver did not finish, but true reports the event as handled, so Qt does not offer
        // it to a parent.
        return true;
    }
}
