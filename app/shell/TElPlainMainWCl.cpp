/*
 * Builds a main window from a menu bar and a centred picture with the version under it, and passes
 * the menu commands on to the TElSys object. The commands look that object up through ElSys() when
 * they are triggered, so the window keeps no pointer to it. The object names of the actions
 * matter: TElSys finds the administrator's commands by them and shows or hides them after the
 * login. Leaving by the menu and closing the window both end in closeEvent, which may ask first.
 */
#include "shell/TElPlainMainWCl.h"

#include "controls/WindowHelpers.h"
#include "shell/TElArt.h"
#include "shell/TElConfig.h"
#include "shell/TElSplashWCl.h"
#include "shell/TElStatWCl.h"
#include "shell/TElSys.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

TElPlainMainWCl::TElPlainMainWCl(QWidget* parent) : TElWindow<QMainWindow>(parent) {
    setObjectName("ElMainWCl");
    RememberLayout = true;
    setWindowTitle("Гаражио");

    QMenu* tables = menuBar()->addMenu("&Таблицы");
    tables->setObjectName("oMnuTables");
    QAction* books = AddAction("oActTableBooks", "Справочники");
    QAction* about = AddAction("oActTablesAbout", "О программе...");
    QAction* exit = AddAction("oActTablesExit", "&Выход");
    tables->addAction(books);
    tables->addSeparator();
    tables->addAction(about);
    tables->addAction(exit);

    // The day's and the car's statistics and the acceptance act need the journal's current record:
    // they come with the journal window.
    QMenu* reports = menuBar()->addMenu("&Отчеты");
    reports->setObjectName("oMnuReports");
    QAction* reportAll = AddAction("oActReportAll", "Статистика по всей БД");
    reports->addAction(reportAll);

    QMenu* configs = menuBar()->addMenu("&Настройки");
    configs->setObjectName("oMnuConfigs");
    QAction* config = AddAction("oActConfig", "&Настройки...");
    QAction* user = AddAction("oActConfigUser", "&Логин пользователя...");
    QAction* conv = AddAction("oActConfigConv", "&Перекачка данных...");
    // The action exists under its name but stays out of sight; TElSys opens the import for the
    // administrator by a shortcut of its own.
    conv->setVisible(false);
    QAction* valid = AddAction("oActConfigValid", "П&роверить целостность данных");
    QAction* isql = AddAction("oActConfigISQL", "&Интерактивный SQL");
    configs->addAction(config);
    configs->addAction(user);
    configs->addAction(conv);
    configs->addAction(valid);
    configs->addAction(isql);
    // The same action also stands in the first menu, so the one connection below serves both
    // places.
    menuBar()->addAction(exit);

    connect(books, &QAction::triggered, this, [] { ElSys()->ShowBooks(); });
    connect(about, &QAction::triggered, this, [] { ElSys()->ShowAbout(); });
    // Goes through close() and not through quitting the application, so that closeEvent can still
    // ask and refuse.
    connect(exit, &QAction::triggered, this, &QWidget::close);
    connect(config, &QAction::triggered, this, [] {
        if (TElConfig* c = ElSys()->Config()) c->ShowDialog();
    });
    connect(user, &QAction::triggered, this, [] { ElSys()->ShowUserAdmin(); });
    connect(conv, &QAction::triggered, this, [] { ElSys()->ShowImport(); });
    connect(valid, &QAction::triggered, this, [] { ElSys()->ValidateDatabase(); });
    connect(isql, &QAction::triggered, this, [] { ElSys()->ShowIsql(); });
    connect(reportAll, &QAction::triggered, this, [] {
        // StatWindow() makes the window on first use and gives null while there is no database
        // object.
        if (TElStatWCl* stat = ElSys()->StatWindow()) stat->ShowAll();
    });

    // The journal takes this place.
    auto* centre = new QWidget(this);
    centre->setObjectName("oPnlMain");
    auto* picture = new QLabel(centre);
    picture->setObjectName("oImgProgram");
    picture->setPixmap(ProgramPicture());
    picture->setAlignment(Qt::AlignCenter);
    auto* caption = new QLabel(TElSplashWCl::VersionCaption(), centre);
    caption->setObjectName("oLblProgram");
    caption->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(centre);
    layout->addStretch(1);
    layout->addWidget(picture);
    layout->addWidget(caption);
    layout->addStretch(1);
    setCentralWidget(centre);
    resize(800, 560);
}

// The action is a child of the window: it is freed with it, and findChild can reach it by name.
// The tips are the caption without its mnemonic mark, so "&Настройки..." shows as "Настройки...".
QAction* TElPlainMainWCl::AddAction(const char* name, const QString& caption) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setStatusTip(QString(caption).remove('&'));
    action->setToolTip(QString(caption).remove('&'));
    return action;
}

void TElPlainMainWCl::closeEvent(QCloseEvent* event) {
    TElSys* sys = ElSys();
    // Without a TElSys object or its settings the window closes unasked. Any answer but Yes keeps
    // it open.
    if (sys && sys->Config() && sys->Config()->CloseConfirm &&
        ShowMessageBox("Выйти из программы?", "Вопрос", MB_ICONQUESTION | MB_YESNO) != IDYES) {
        event->ignore();
        return;
    }
    // Accepting hides the window, and that hide is what ends the loop in TElSys::RunMessageLoop.
    event->accept();
}
