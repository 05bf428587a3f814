#pragma once
// The extension of the editor that all editable labels of a window share. It keeps the labels in
// their walking order, moves the edit box over the label being edited (the active label), hands it
// that label's settings, copies every change back into the label's caption, and walks from label
// to label with Tab and Shift+Tab (Enter and the arrows through the usual navigation). After the
// last label the focus goes on to the next control of the window.
//
// The editor is visible exactly while at least one attached label is visible and enabled; without
// the focus or an active label it keeps no size, staying in the window's focus order unseen.

#include "controls/TCVEditExtension.h"

#include <QPalette>
#include <QPoint>
#include <QVector>

class QLabel;
class TCVEditProperties;

class TCVEditLabelExtension : public TCVEditExtension {
    Q_OBJECT
public:
    explicit TCVEditLabelExtension(QLineEdit* edit);
    ~TCVEditLabelExtension() override;

    // The number of attached labels. Setting it before a form's labels attach makes the editor
    // put each at its stored TabOrder once that many have attached.
    int LabelCount() const { return int(Labels.size()); }
    void SetLabelCount(int value) { ExpectedCount = value; }

    void Attach(TCVEditProperties* props);
    void Detach(TCVEditProperties* props);
    int IndexOf(const TCVEditProperties* props) const {
        return int(Labels.indexOf(const_cast<TCVEditProperties*>(props)));
    }
    void Move(TCVEditProperties* props, int index);
    TCVEditProperties* LabelAt(int index) const { return Labels.value(index); }

    // The label being edited, or null.
    TCVEditProperties* Active() const { return ActiveProps; }
    QLabel* ActiveLabel() const;
    // Makes the label (or none) the one being edited. Every change of the edited label passes here,
    // so a derived editor can write the old label's value first (the data-aware editor does).
    virtual void Activate(TCVEditProperties* props);
    // Activates the next or previous editable label, or leaves for the next control.
    void Walk(bool forward);
    // Shows, hides and places the editor.
    void Place();

    // The editor's own colour, used while it edits a label that keeps no colour of its own
    // (SelfColor); the application's colour scheme sets it.
    void SetOwnColor(const QColor& color);

    void LabelCaptionChanged(TCVEditProperties* props);
    void LabelEditabilityChanged(TCVEditProperties* props);
    bool LabelClicked(TCVEditProperties* props, const QPoint& pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Navigate(bool forward) override;
    bool AutoSelect() const override { return true; }

private:
    bool WalkFrom(int index, bool forward);
    void EditorTextChanged(const QString& text);
    void SetEditorText(const QString& text);

    QVector<TCVEditProperties*> Labels;
    TCVEditProperties* ActiveProps = nullptr;
    int ExpectedCount = 0;
    bool PassTab = false;
    bool SettingText = false;
    QPalette OwnPalette;
};

// The label the editor is editing now, or null.
class TCVEditLabel;
QLabel* GetEditedLabel(TCVEditLabel* editor);
