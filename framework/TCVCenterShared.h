#pragma once
// The framework objects that all record controllers share: the pool of record edit windows, the
// order dialog in its host window "Параметры сортировки", the find and filter dialog in its host
// (captioned for each run), the column dialog in its host and the field menu. Each is made on first use and belongs to
// no controller; a program-wide count of living controllers frees them all when the last controller goes.

#include <memory>

class TCVColumnDialog;
class TCVDBFilterWCl;
class TCVDBOrderWCl;
class TCVDialogHost;
class TCVDSEdits;
class TCVFieldPopupMenu;

class TCVCenterShared {
public:
    // A controller was created / destroyed (at zero every shared object is freed).
    static void AddCenter();
    static void RemoveCenter();
    static int CenterCount();

    static TCVDSEdits& EditPool();
    static TCVDBOrderWCl& OrderDialog();
    static TCVDialogHost& OrderHost();
    static TCVDBFilterWCl& FilterDialog();
    static TCVDialogHost& FilterHost();
    static TCVFieldPopupMenu& FieldMenu();
    // None while no column dialog is registered (TCVColumnDialog.h).
    static TCVColumnDialog* ColumnDialog();
    static TCVDialogHost* ColumnHost();

    // Whether anything shared exists now.
    static bool AnyAlive();
};
