#pragma once
// The list of the outside software the program uses, each with the file of its licence in the
// installation's Licenses folder.

#include "shell/TElWindow.h"

#include <QDialog>

#include <vector>

class QPlainTextEdit;
class QPushButton;

class TElShareWCl : public TElWindow<QDialog> {
public:
    struct TEntry {
        const char* Name;     // what it is
        const char* Note;     // what the program uses it for, and its licence
        const char* Licences; // the licence files, relative to the installation folder
    };
    // The software, in the order of the list. The installation puts each licence file in place
    // (app/program/CMakeLists.txt).
    static const std::vector<TEntry>& Entries();
    // The whole text of the list.
    static QString UsedSoftwareText();

    explicit TElShareWCl(QWidget* parent = nullptr);

private:
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
};
