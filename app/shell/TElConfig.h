#pragma once
// The user's settings of the program and its colour and font scheme. The four settings are
// read from the settings store when the object is made and written back into it when it goes;
// the settings dialog changes them in between. The scheme is fixed: every window applies it to
// its controls (ApplyTo) when it is shown and again after controls were inserted.

#include "shell/TElBase.h"

#include <QColor>
#include <QFont>

#include <memory>

class QWidget;
class TElConfigWCl;
class TReg;

class TElConfig : public TElBase {
public:
    // Loads from the store (which may be null: every setting is then on).
    explicit TElConfig(TReg* store);
    // Saves into the store it was made with.
    ~TElConfig() override;

    // Resets the scheme and reads the four settings (each true when missing).
    void Load(TReg* store);
    void Save(TReg* store) const;
    // Applies the scheme to the window and everything in it.
    void ApplyTo(QWidget* window) const;
    // The settings dialog; true when it was closed with OK (the windows then re-apply the scheme).
    bool ShowDialog();

    // The scheme.
    QColor WindowColor; // windows and plain labels
    QColor EditColor;   // the editor of editable labels
    QColor LabelColor;  // editable labels
    QColor GridFixedColor;
    QColor GridColor;
    QColor GridColor1;
    QColor GridColor2;
    QColor GridColor0;
    QFont Font1; // windows and plain labels
    QFont Font2; // the editor of editable labels
    QFont Font3; // editable labels
    QFont GridTitleFont;
    QFont GridFont;

    // The settings.
    bool CloseConfirm = true;     // ask before the main window closes
    bool HideDollars = true;      // dollar columns hidden (takes effect at the next start)
    bool CheckNewSprValue = true; // offer new names for the books after a post
    bool AutoHotLists = true;     // book hot lists open by themselves (next start)

private:
    TReg* Store;
    std::unique_ptr<TElConfigWCl> Dialog;
};
