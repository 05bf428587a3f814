#pragma once
// The editing settings of one editable label and its link to the shared editor. Setting Editor
// detaches the label from the old editor and attaches it to the new one; the editor hands these
// settings to its edit box while the label is being edited.

#include "controls/TCVEditExtension.h"

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QStringList>

class QLabel;
class TCVEditLabel;

class TCVEditProperties {
public:
    explicit TCVEditProperties(QLabel* label);
    virtual ~TCVEditProperties();
    TCVEditProperties(const TCVEditProperties&) = delete;
    TCVEditProperties& operator=(const TCVEditProperties&) = delete;

    // Copies the settings (not the editor).
    void Assign(const TCVEditProperties& other);

    QLabel* Label() const { return LabelWidget; }
    TCVEditLabel* Editor() const;
    void SetEditor(TCVEditLabel* editor);
    // Position in the editor's walking order; -1 without an editor. Setting it moves the label there
    // (or remembers it until the editor has all its labels, see TCVEditLabelExtension::LabelCount).
    int TabOrder() const;
    void SetTabOrder(int value);
    int StoredTabOrder() const { return WantedTabOrder; }

    TCVEditBtn BtnType = ebNone;
    TCVEditBtnAction BtnAction = baNone;
    TCVEditEnterLimit EnterLimitation = elNone;
    TCVEditOpts Opts = TCVEditExtension::DefaultOpts;
    QStringList Strings;
    QColor Color = QColor(0, 255, 255);
    bool SelfColor = true;
    TNotifyEvent AfterPickUp;
    TCVEditBtnClick OnBtnClick;

    // Whether the label can be edited now (visible and enabled).
    bool Editable() const;
    // Notifications from the label's extension.
    void CaptionChanged();
    void BoundsChanged();
    void EditabilityChanged();
    // A left click at `pos` (label coordinates); true when the editor took it.
    bool Clicked(const QPoint& pos);

private:
    friend class TCVEditLabelExtension;
    // The editor is going away: forget it without detaching.
    void EditorGone();

    QLabel* LabelWidget;
    QPointer<TCVEditLabel> EditorBox;
    int WantedTabOrder = -1;
};
