#pragma once
// What the record controller needs of the column dialog ("Настройка": the lists "Видимые поля" and
// "Скрытые поля", and the check box "Автовыравнивание ширины колонок"). The dialog itself belongs
// to the grid panel; the grid library registers its factory with SetColumnDialogFactory, and the
// controllers share one instance, hosted in a FormClass window and made on first use.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TField;

class TCVColumnDialog {
public:
    virtual ~TCVColumnDialog() = default;
    // The form whose panel the host window shows (the panel accepts or rejects the host).
    virtual QWidget* Form() = 0;
    virtual QWidget* Panel() = 0;
    virtual QString Caption() const = 0;
    virtual void Clear() = 0;
    // Appends the field to "Скрытые поля" when hidden, else to "Видимые поля".
    virtual void AddField(TField* field, bool hidden) = 0;
    virtual void SetAutoFit(bool value) = 0;
    virtual bool AutoFit() const = 0;
    virtual std::vector<TField*> HiddenFields() const = 0;
    virtual std::vector<TField*> VisibleFields() const = 0;
};

using TCVColumnDialogFactory = std::function<std::unique_ptr<TCVColumnDialog>()>;
// Registers the column dialog; without one the controllers offer no column dialog.
void SetColumnDialogFactory(TCVColumnDialogFactory factory);
const TCVColumnDialogFactory& ColumnDialogFactory();
