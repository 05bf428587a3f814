/*
 * Keeps a fixed table of outside software and shows it as numbered text in a read-only, modal
 * dialog. Entries() holds the table, UsedSoftwareText() turns it into one string, and the
 * constructor puts that string into the memo. Both functions are static, so the list can be had
 * without making a window.
 */
#include "shell/TElShareWCl.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

const std::vector<TElShareWCl::TEntry>& TElShareWCl::Entries() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Several licence files go into one string separated by commas; UsedSoftwareText relies
    // on the comma.
    static const std::vector<TEntry> entries = {
        {"SQLite 3", "встраиваемая СУБД, на которой построен движок базы данных программы (общественное достояние)",
         "Licenses/SQLite.txt"},
        {"Qt 6", "библиотека окон и элементов управления (GNU LGPL 3)", "Licenses/Qt.txt, Licenses/LGPL-3.txt"},
        {"Qt SVG", "рисунки программы (GNU LGPL 3)", "Licenses/QtSvg.txt, Licenses/LGPL-3.txt"},
        {"libsodium", "хранение паролей пользователей базы данных (лицензия ISC)", "Licenses/libsodium.txt"},
        {"GNU C Library", "библиотека времени выполнения (GNU LGPL 2.1)", "Licenses/glibc.txt, Licenses/LGPL-2.1.txt"},
        {"GNU C++ Library", "библиотека времени выполнения (GNU GPL 3 с исключением для библиотек времени выполнения)",
         "Licenses/libstdc++.txt, Licenses/GPL-3.txt"},
        {"Шрифты Liberation", "экранные и печатные шрифты с кириллицей (SIL Open Font License 1.1)",
         "Licenses/Liberation.txt"},
    };
    return entries;
}

QString TElShareWCl::UsedSoftwareText() {
    QString text = "В программе использованы следующие бесплатные, условно-бесплатные и требующие "
                   "покупки/регистрации (freeware, shareware, evaluation copy) программы и библиотеки:";
    int n = 0;
    for (const TEntry& e : Entries()) {
        const QString files = QString::fromUtf8(e.Licences);
        // The number is filled in first, then the four texts in one call, so a percent sign inside
        // one text is not taken for a placeholder of the next. The second entry starts "2. Qt 6 -
        // " and, having a comma in its files, gets the plural "Файлы с лицензией в"; SQLite with
        // its single file gets the singular.
        text += QString("\n\n%1. %2 - %3\n%4 %5")
                    .arg(++n)
                    .arg(QString::fromUtf8(e.Name), QString::fromUtf8(e.Note),
                         files.contains(',') ? "Файлы с лицензией в" : "Файл с лицензией в", files);
    }
    return text;
}

TElShareWCl::TElShareWCl(QWidget* parent)
    : TElWindow<QDialog>(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("ElShareWCl");
    setWindowTitle("Использованное программное обеспечение");
    Centered = true;

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The text is set once, as the table cannot change while the program runs.
    Memo1->setPlainText(UsedSoftwareText());

    BitBtn1 = new QPushButton("OK", this);
    BitBtn1->setObjectName("BitBtn1");
    // As the default button, it lets Enter close the dialog from the button row.
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Memo1);
    main->addLayout(buttons);
    resize(520, 360);
}
