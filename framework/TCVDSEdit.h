#pragma once
// One record edit window: generated from the dataset's fields for each use - per field a caption
// label and a data-aware value text, one shared data-aware editor walking over the values, and the
// buttons "&OK" and "О&тмена". Kinds: edit and open ("Редактирование записи"), new ("Добавление
// записи", the dataset goes into insert state) and view ("Просмотр записи", nothing can change).
//
// OK writes the value being edited, checks required fields (dsoCheckRequired), asks "Внести
// изменения?" (dsoPostConfirm) and posts; a refused post keeps the window open in edit state.
// Cancel, Escape and closing the window ask "Внимание! Все внесенные изменения будут потеряны!
// Продолжить?" for a changed record (dsoCancelConfirm) and cancel it. However the window is left
// other than by a successful OK, the record's changes are cancelled.
//
// The window is made on first use and kept (its host window comes from EditFormClass, see
// TCVFrameworkSettings); its rows are rebuilt every time. It is linked to the dataset only while it
// runs, and Busy then, so a window opened from within another one is a second window.

#include "framework/CenterTypes.h"

#include "db/TDataSource.h"

#include <QObject>

#include <memory>
#include <vector>

class QDialog;
class QPushButton;
class QWidget;
class TCVDBEdit;
class TCVDBText;
class TCVDSCenter;
class TCVLabel;

class TCVDSEdit : public QObject {
    Q_OBJECT
public:
    TCVDSEdit();
    ~TCVDSEdit() override;

    bool Busy() const { return IsBusy; }
    // Runs the window modally for the controller's dataset; nothing unless the dataset is active
    // and the kind is allowed (edit and open: dsoCanEdit, new: dsoCanNew, view: dsoCanView).
    void Run(TRecordKind kind, TCVDSCenter& center, QWidget* control);

    // The window and its parts; none before the first use.
    QDialog* Window() const { return Host.get(); }
    TCVDBEdit* Editor() const { return SharedEditor; }
    QPushButton* OkButton() const { return OK; }
    QPushButton* CancelButton() const { return Cancel; }
    // The rows of the current use, in field order.
    const std::vector<TCVLabel*>& Labels() const { return RowLabels; }
    const std::vector<TCVDBText*>& Values() const { return RowValues; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateWindow();
    void BuildRows(TRecordKind kind);
    void ClearRows();
    void OkClick();
    // The close query: false keeps the window open.
    bool CanClose();
    void EditFirstValue();

    std::unique_ptr<QDialog> Host;
    TCVDBEdit* SharedEditor = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;
    TDataSource Source;
    TCVDSCenter* Center = nullptr;
    std::vector<TCVLabel*> RowLabels;
    std::vector<TCVDBText*> RowValues;
    bool IsBusy = false;
    bool Running = false;
};
