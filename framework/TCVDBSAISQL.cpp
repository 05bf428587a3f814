/*
 * Runs an interactive SQL window modally inside one transaction. The first showing builds the
 * window and its host, later ones reuse both, and each showing ends in a rollback, whether the
 * modal loop returns or throws.
 */
#include "framework/TCVDBSAISQL.h"

#include "framework/TCVSAISQLWCl.h"
#include "framework/TCVWindowHost.h"

#include "dataaccess/TSaDb.h"

#include <QDialog>
#include <QEvent>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTimer>

namespace {

// Puts the focus into the statement box each time the host is shown.
class TFocusOnShow : public QObject {
public:
    TFocusOnShow(QObject* parent, QPlainTextEdit* memo) : QObject(parent), Memo(memo) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The zero timer sets the focus from the event loop, once the show event has been handled.
        // Memo is the context object, so a destroyed box drops the call.
        if (event->type() == QEvent::Show) QTimer::singleShot(0, Memo, [memo = Memo] { memo->setFocus(); });
        return QObject::eventFilter(watched, event);
    }

private:
    QPlainTextEdit* Memo;
};

} // namespace

TCVDBSAISQL::TCVDBSAISQL(TSaDb* db) : Db(db) {}

TCVDBSAISQL::~TCVDBSAISQL() {
    FHost.reset();
    FWindow.reset();
}

QDialog* TCVDBSAISQL::Host() const { return FHost ? FHost->Window() : nullptr; }

void TCVDBSAISQL::ShowIsqlWindow() {
    if (!Db) return;
    if (!FWindow) {
        FWindow = std::make_unique<TCVSAISQLWCl>();
        FHost = std::make_unique<TCVWindowHost>(HostClass, "ElISQLWCl", "Интерактивный SQL", FWindow.get(),
                                                FWindow->Panel());
        FWindow->oSA.SetSaDb(Db);
        QDialog* host = FHost->Window();
        host->installEventFilter(new TFocusOnShow(host, FWindow->Memo()));
        // Never below 1: a height of 0 gives 1, a height of 401 gives 200.
        const int half = std::max(FWindow->Panel()->centralWidget()->height(), 2) / 2;
        FWindow->Splitter()->setSizes({half, half});
    }
    Db->StartTransaction();
    // Works as a scope guard made after a successful start; exceptions stop here, as one leaving a
    // destructor would terminate the program.
    struct TRollback {
        TCVSAISQLWCl& Window;
        TSaDb& Db;
        ~TRollback() {
            try {
                Window.CloseResult();
                Db.Rollback();
            } catch (...) {
                ReportException(std::current_exception());
            }
        }
    } rollback{*FWindow, *Db};
    FHost->Run();
}
