#pragma once
// The interactive SQL window: statements typed by the user run on the database component inside a
// transaction that spans one showing of the window and is rolled back when the window closes, so
// that the database changes only where the user's own statements commit (TCVSAISQLWCl).
//
// The window and its host (of HostClass, caption "Интерактивный SQL") are made on the first
// showing and kept until the object is freed. Without a database component nothing is shown.

#include "framework/TCVFrameworkSettings.h"

#include <memory>

class QDialog;
class TCVSAISQLWCl;
class TCVWindowHost;
class TSaDb;

class TCVDBSAISQL {
public:
    explicit TCVDBSAISQL(TSaDb* db = nullptr);
    ~TCVDBSAISQL();
    TCVDBSAISQL(const TCVDBSAISQL&) = delete;
    TCVDBSAISQL& operator=(const TCVDBSAISQL&) = delete;

    // Shows the window modally; starts the transaction before and rolls it back after.
    void ShowIsqlWindow();

    TCVFormFactory HostClass;
    TSaDb* Db;

    // Null before the first showing.
    TCVSAISQLWCl* Window() const { return FWindow.get(); }
    QDialog* Host() const;

private:
    std::unique_ptr<TCVSAISQLWCl> FWindow;
    std::unique_ptr<TCVWindowHost> FHost;
};
