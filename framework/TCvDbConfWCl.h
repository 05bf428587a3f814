#pragma once
// The column dialog "Настройка": the columns the user may hide, in two lists, "Видимые поля" and
// "Скрытые поля". The button between them with the arrow to the right hides the selected visible
// column, the one with the arrow to the left shows the selected hidden one; each is enabled only
// while its list has a selected item. An item can also be dragged from one list and dropped on the
// other (dropping on its own list does nothing). "&OK" closes the host window with the OK result,
// "&Закрыть" without one. The check box "Автовыравнивание ширины колонок" is kept hidden: autofit
// changes only through its stored value.
//
// The record controller runs it in the shared host window (TCVCenterShared, ConfigDlg) and reads
// both lists after OK. The grid library registers it with RegisterColumnDialog.

#include "framework/TCVColumnDialog.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

class QCheckBox;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCVListDrag;

class TCvDbConfWCl : public QWidget, public TCVColumnDialog {
    Q_OBJECT
public:
    explicit TCvDbConfWCl(QWidget* parent = nullptr);
    ~TCvDbConfWCl() override;

    QWidget* Form() override { return this; }
    QWidget* Panel() override { return oPnlConf; }
    QString Caption() const override { return QStringLiteral("Настройка"); }
    void Clear() override;
    void AddField(TField* field, bool hidden) override;
    void SetAutoFit(bool value) override;
    bool AutoFit() const override;
    std::vector<TField*> HiddenFields() const override;
    std::vector<TField*> VisibleFields() const override;

    // The controls, named as in the window.
    QWidget* oPnlConf;
    QTreeWidget* oLVVisible;
    QTreeWidget* oLVHidden;
    QToolButton* oTBHide;
    QToolButton* oTBShow;
    QCheckBox* oCBAutoFit;
    QPushButton *oBtnOK, *oBtnClose;

private:
    void BuildPanel();
    void UpdateButtons();
    // Moves the item to the other list (before `before`, at the end without one) and selects it.
    void MoveItem(QTreeWidget* from, QTreeWidgetItem* item, QTreeWidget* to, QTreeWidgetItem* before);
    static std::vector<TField*> FieldsOf(const QTreeWidget* list);

    TCVListDrag* Drag;
    QList<QPixmap> Images;
};

// Makes the controllers' column dialog this one (once for the program).
void RegisterColumnDialog();
