#pragma once
// The cars of the journal shown through a record controller set up as the journal window sets it
// up, in a shown window whose controls start the record actions.

#include "JournalFixture.h"
#include "ModalScript.h"

#include "framework/TCVDBEdit.h"
#include "framework/TCVDBText.h"
#include "framework/TCVDSCenter.h"
#include "framework/TCVDSEdit.h"

#include "controls/TCVEditLabelExtension.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>

class CenterFixture : public JournalFixture {
protected:
    void SetUp() override {
        JournalFixture::SetUp();
        MakeCars();
        TFieldProps& props = Center.FieldProps();
        props.AddProp("idRec")->SetFlags(fpHidden);
        props.AddProp("IdDate")->SetFlags(fpHidden);
        Prop("sCarNum", 0xE01, "Номер|гос.");
        Prop("sCarFirm", 0xE00, "Марка");
        Prop("sCarOwner", 0xE00, "Владелец");
        Prop("iCarRun", 0x4E00, "Пробег")->NullSubst = "0";
        TFieldProp* note = Prop("sCarNote", fpPickList | fpUserHideable, "Примечание");
        *note->PickList() = {"кузов", "мотор", "ходовая"};
        Window.setObjectName("window");
        Window.resize(400, 300);
        Window.show();
        QApplication::setActiveWindow(&Window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
        OpenCars();
        Center.SetDataSource(&Source);
    }

    void TearDown() override { Center.SetDataSource(nullptr); }

    TFieldProp* Prop(const char* name, TFieldPropFlags flags, const char* caption) {
        TFieldProp* prop = Center.FieldProps().AddProp(name);
        prop->SetFlags(flags);
        prop->Caption = caption;
        return prop;
    }

    static TCVDBEdit* EditorOf(QDialog* host) { return host->findChild<TCVDBEdit*>("CVDBEdit"); }
    static TCVDBText* ValueOf(QDialog* host, const char* field) {
        return host->findChild<TCVDBText*>(QString("txt") + field);
    }
    // Waits until the editor edits the value of the field. A message box that closed leaves the
    // offscreen platform without an active window: the window is activated again, as the desktop
    // does.
    static bool WaitEditing(QDialog* host, const char* field) {
        if (!host->isActiveWindow()) {
            host->activateWindow();
            if (!QTest::qWaitForWindowActive(host)) return false;
        }
        TCVDBEdit* editor = EditorOf(host);
        TCVDBText* value = ValueOf(host, field);
        return editor && value &&
               QTest::qWaitFor([&] { return GetEditedLabel(editor) == value && editor->hasFocus(); });
    }
    static QPushButton* Button(QDialog* host, const char* name) { return host->findChild<QPushButton*>(name); }

    QWidget Window;
    TCVDSCenter Center;
};
