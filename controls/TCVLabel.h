#pragma once
// The program's label: a plain label that can carry a TCVLabelExtension (frames, password and
// check-box display, automatic height, editing through a shared TCVEditLabel). Its background is
// transparent unless asked otherwise.

#include "controls/TCVLabelExtension.h"

#include <QLabel>

class TCVLabel : public QLabel {
    Q_OBJECT
public:
    explicit TCVLabel(QWidget* parent = nullptr);
    explicit TCVLabel(const QString& caption, QWidget* parent = nullptr);
    ~TCVLabel() override;

    QString Caption() const { return text(); }
    // Sets the caption; an edited label passes it to its editor, and OnChange is called when it
    // differs from the old one.
    void SetCaption(const QString& caption);
    void setText(const QString& caption) { SetCaption(caption); }

    bool HasCVExtension() const { return Extension != nullptr; }
    void SetHasCVExtension(bool value);
    TCVLabelExtension* CVExtension() const { return Extension; }
    void SetCVExtension(const TCVLabelExtension& other);

protected:
    virtual TCVLabelExtension* CreateExtension();

private:
    TCVLabelExtension* Extension = nullptr;
};
