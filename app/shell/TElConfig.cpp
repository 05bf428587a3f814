/*
 * Holds four switches and a scheme of colours and fonts, and spreads the scheme over the program's
 * windows. Load takes most colours from the application palette, copies some into the shared
 * framework settings and then reads the switches. ShowDialog passes the switches through
 * TElConfigWCl and has each window listed by TElSys apply the scheme again. ApplyTo does the
 * styling by walking a window's widgets and choosing by control type.
 */
#include "shell/TElConfig.h"

#include "controls/TCVEditLabel.h"
#include "controls/TCVEditLabelExtension.h"
#include "controls/TCVLabel.h"
#include "controls/base/TReg.h"
#include "framework/TCVFrameworkSettings.h"
#include "shell/TElBaseWCl.h"
#include "shell/TElConfigWCl.h"
#include "shell/TElSys.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QToolBar>

namespace {

// Load and Save share these keys. After a key is renamed, the value stored under the old one is no
// longer read and the setting starts as true.
const char* const KeyCloseConfirm = "Config\\CloseConfirm";
const char* const KeyHideDollars = "Config\\HideDollars";
const char* const KeyCheckNewSprValue = "Config\\CheckNewSprValue";
const char* const KeyAutoHotLists = "Config\\AutoHotLists";

// Equal fonts are skipped, so applying the scheme again leaves a styled widget alone;
// SetBackground does the same for colours.
void SetFont(QWidget* w, const QFont& font) {
    if (w->font() != font) w->setFont(font);
}

void SetBackground(QWidget* w, const QColor& color) {
    QPalette pal = w->palette();
    if (pal.color(QPalette::Window) == color) return;
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
}

} // namespace

// The store is kept as a plain pointer for the destructor's Save, so it must outlive this object.
TElConfig::TElConfig(TReg* store) : Store(store) { Load(store); }

TElConfig::~TElConfig() { Save(Store); }

void TElConfig::Load(TReg* store) {
    // The platform's defaults stand for the classic system colours and the default font.
    const QPalette pal = QApplication::palette();
    WindowColor = pal.color(QPalette::Window);
    EditColor = QColor(255, 255, 0);
    LabelColor = pal.color(QPalette::Base);
    GridFixedColor = pal.color(QPalette::Window);
    GridColor = pal.color(QPalette::Base);
    GridColor1 = QColor(0, 255, 255);
    GridColor2 = QColor(255, 255, 0);
    GridColor0 = pal.color(QPalette::Base);
    Font1 = Font2 = Font3 = GridTitleFont = GridFont = QApplication::font();
    // The framework's edit window and field menu take their colours from the scheme.
    TCVFrameworkSettings& framework = FrameworkSettings();
    // The framework's LabelColor is a text colour, unlike the member of that name. The next two
    // lines copy members, so they must follow the assignments above.
    framework.LabelColor = pal.color(QPalette::WindowText);
    framework.SearchEditColor = EditColor;
    framework.FieldMenuColor = LabelColor;
    // Without a store the switches keep their present values, which are true on construction.
    if (!store) return;
    CloseConfirm = store->ReadBool(KeyCloseConfirm, true);
    HideDollars = store->ReadBool(KeyHideDollars, true);
    CheckNewSprValue = store->ReadBool(KeyCheckNewSprValue, true);
    AutoHotLists = store->ReadBool(KeyAutoHotLists, true);
}

void TElConfig::Save(TReg* store) const {
    if (!store) return;
    store->WriteBool(KeyCloseConfirm, CloseConfirm);
    store->WriteBool(KeyHideDollars, HideDollars);
    store->WriteBool(KeyCheckNewSprValue, CheckNewSprValue);
    store->WriteBool(KeyAutoHotLists, AutoHotLists);
}

void TElConfig::ApplyTo(QWidget* window) const {
    SetFont(window, Font1);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (auto* editor = qobject_cast<TCVEditLabel*>(w)) {
            // The editor shared by editable labels.
            TCVEditLabelExtension* ext = editor->LabelExtension();
            // An editor that serves no labels keeps its own look.
            if (!ext || ext->LabelCount() == 0) continue;
            SetFont(editor, Font2);
            ext->SetOwnColor(EditColor);
        } else if (auto* label = qobject_cast<TCVLabel*>(w); label && label->HasCVExtension()) {
            const TCVLabelExtension* ext = label->CVExtension();
            // A label with an extension is settled in this branch and does not reach the plain
            // label case; if it is not editable or has opted out, it stays unchanged.
            if (!ext->HasOpt(loCanEdit) || ext->HasOpt(loNoAutoConfig)) continue;
            SetFont(label, Font3);
            SetBackground(label, LabelColor);
            // Qt does not fill a child widget's background by default, so the palette colour would
            // not show without this.
            label->setAutoFillBackground(true);
        } else if (auto* plain = qobject_cast<QLabel*>(w)) {
            SetFont(plain, Font1);
            SetBackground(plain, WindowColor);
        } else if (auto* bar = qobject_cast<QToolBar*>(w)) {
            SetFont(bar, Font1);
        }
    }
}

bool TElConfig::ShowDialog() {
    if (!Dialog) Dialog = std::make_unique<TElConfigWCl>();
    TElConfigWCl::TValues values{CloseConfirm, HideDollars, CheckNewSprValue, AutoHotLists};
    // Cancelling returns before any switch is changed.
    if (!Dialog->Execute(values)) return false;
    CloseConfirm = values.CloseConfirm;
    HideDollars = values.HideDollars;
    CheckNewSprValue = values.CheckNewSprValue;
    AutoHotLists = values.AutoHotLists;
    if (TElSys* sys = ElSys())
        for (TElBaseWCl* window : sys->Windows()) window->ApplyScheme();
    return true;
}
