#pragma once
// The demo's record list: a plain list view over the records its data link holds - as many as fit
// its height - with the active record selected. The data link, not the view, decides what is read:
// moving past the shown rows moves the dataset. A stand-in until the grid panel exists.
//
// Keys: the arrows, Page Up/Down, Ctrl+Home/End move; the shared shortcuts start the record actions
// (Ctrl+Ins, Ctrl+Enter, Ctrl+Del, F9, Ctrl+O, Ctrl+F); a right click opens the field menu.

#include "db/TDataLink.h"

#include <QTreeWidget>

class TCVDSCenter;
class TField;

class TDemoRecordList : public QTreeWidget {
    Q_OBJECT
public:
    TDemoRecordList(TCVDSCenter& center, QWidget* parent = nullptr);
    ~TDemoRecordList() override;

    void SetDataSource(TDataSource* source) { Link.SetDataSource(source); }
    // The field menu at the current cell (kind 10: with its search box selected).
    void FieldMenu(int kind);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class TListLink : public TDataLink {
    public:
        explicit TListLink(TDemoRecordList& list) : List(list) {}

    protected:
        void ActiveChanged() override { List.Rebuild(); }
        void DataSetChanged() override { List.Refill(); }
        void LayoutChanged() override { List.Rebuild(); }
        void RecordChanged(TField*) override { List.Refill(); }
        void EditingChanged() override { List.Refill(); }

    private:
        TDemoRecordList& List;
    };

    void Rebuild();
    void Refill();
    void FitRows();
    void Move(int distance);
    TField* ColumnField(int column) const;
    // Runs a record action, showing its error.
    template <typename Action> void Guarded(Action action);

    TCVDSCenter& Center;
    TListLink Link{*this};
    QList<TField*> Columns;
};
