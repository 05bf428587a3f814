#pragma once
// The favourites page of the order dialog and of the find and filter dialog: the user's saved
// definitions of the controller (kept in the settings under the controller's key), one row each
// with its name, editable in place, and its description. Up, Down and dragging within the list
// move a row and its definition together; Delete and Clear ask first ("Удалить?", "Очистить?").
// Every change reaches the controller's list at once.
//
// The dialog builds the list and the four buttons and hands them over; it adds favourites of its
// own kind (Add), reads the selected one (Selected) and hears of every change of the selection or
// the rows (Changed), for its OK button.

#include "framework/TOwnedList.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCVListDrag;
class TDataSet;

class TCVFavourites : public QObject {
    Q_OBJECT
public:
    TCVFavourites(QTreeWidget* list, QToolButton* up, QToolButton* down, QToolButton* del, QToolButton* clear,
                  QObject* parent);
    ~TCVFavourites() override;

    // Shows the favourites (rows only when `show`: the dialog's dataset is open), the first one
    // selected.
    template <typename T> void Setup(TOwnedList<T>& favourites, TDataSet* dataSet, bool show) {
        SetItems(std::make_unique<TItemsOf<T>>(favourites), dataSet, show);
    }
    // Forgets the list of the last run.
    void Release();
    // Appends a favourite, shows its row selected and opens its name for editing.
    template <typename T> void Add(std::unique_ptr<T> item) {
        if (auto* items = dynamic_cast<TItemsOf<T>*>(Items.get())) AddedRow(items->List.Add(std::move(item)));
    }
    // The selected favourite, or none.
    template <typename T> T* Selected() const {
        return dynamic_cast<TItemsOf<T>*>(Items.get()) ? static_cast<T*>(SelectedItem()) : nullptr;
    }
    bool HasSelected() const { return SelectedItem() != nullptr; }
    // Whether a list is set up (and not released).
    bool HasList() const { return Items != nullptr; }
    // Ends the renaming in place, keeping the typed name.
    void FinishRenaming();
    void UpdateButtons();

    std::function<void()> Changed;

private:
    // A favourites list of any kind, as the page uses it.
    struct TItems {
        virtual ~TItems() = default;
        virtual int Count() const = 0;
        virtual void* Item(int index) const = 0;
        virtual int IndexOf(const void* item) const = 0;
        virtual void Move(const void* item, int index) = 0;
        virtual void Delete(int index) = 0;
        virtual void Clear() = 0;
        virtual std::string& Name(void* item) const = 0;
        virtual std::string Describe(void* item, const TDataSet* dataSet) const = 0;
    };
    template <typename T> struct TItemsOf : TItems {
        explicit TItemsOf(TOwnedList<T>& list) : List(list) {}
        int Count() const override { return List.Count(); }
        void* Item(int index) const override { return List.Item(index); }
        int IndexOf(const void* item) const override { return List.IndexOf(static_cast<const T*>(item)); }
        void Move(const void* item, int index) override { List.Move(static_cast<const T*>(item), index); }
        void Delete(int index) override { List.Delete(index); }
        void Clear() override { List.Clear(); }
        std::string& Name(void* item) const override { return static_cast<T*>(item)->Name; }
        std::string Describe(void* item, const TDataSet* dataSet) const override {
            return static_cast<T*>(item)->Describe(dataSet);
        }
        TOwnedList<T>& List;
    };

    void SetItems(std::unique_ptr<TItems> items, TDataSet* dataSet, bool show);
    void AddedRow(void* item);
    QTreeWidgetItem* AddRow(void* item);
    void* ItemOf(const QTreeWidgetItem* row) const;
    void* SelectedItem() const;
    void MoveRow(QTreeWidgetItem* row, QTreeWidgetItem* before);
    void UpDownClick(int step);
    void DelClick();
    void ClearClick();
    void Renamed(QTreeWidgetItem* row, int column);
    void Notify();

    QTreeWidget* List;
    QToolButton *Up, *Down, *Del, *ClearButton;
    TCVListDrag* Drag;
    std::unique_ptr<TItems> Items;
    TDataSet* DataSet = nullptr;
    bool Filling = false;
};
