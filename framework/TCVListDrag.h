#pragma once
// Dragging rows between and within the list views of a dialog, with the mouse: pressing on a row
// and moving beyond the platform's drag distance starts the drag, releasing over a list drops the
// row there (before the row under the pointer, or at the end when there is none). The dialog
// decides which list may receive from which (CanDrop) and what a drop does (Drop).
//
// Everything happens inside the program, between lists of one window: no platform drag and drop,
// so no data leaves the process and keyboard-only users lose nothing (each drag has a button).

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTreeWidget>
#include <QVector>

#include <functional>

class TCVListDrag : public QObject {
    Q_OBJECT
public:
    using TCanDrop = std::function<bool(QTreeWidget* source, QTreeWidget* target)>;
    using TDrop =
        std::function<void(QTreeWidget* source, QTreeWidgetItem* item, QTreeWidget* target, QTreeWidgetItem* before)>;

    explicit TCVListDrag(QObject* parent = nullptr) : QObject(parent) {}
    ~TCVListDrag() override;

    void AddList(QTreeWidget* list);
    TCanDrop CanDrop;
    TDrop Drop;

    // The list and the row under a drag; none otherwise.
    QTreeWidget* Source() const { return Dragging ? From.data() : nullptr; }
    QTreeWidgetItem* Item() const { return Dragging ? Row : nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* ListOf(QObject* viewport) const;
    // The list whose rows lie under the global position, and the position in its viewport.
    QTreeWidget* ListAt(const QPoint& global, QPoint& local) const;
    void Stop();

    QVector<QPointer<QTreeWidget>> Lists;
    QPointer<QTreeWidget> From;
    QTreeWidgetItem* Row = nullptr;
    QPoint PressPos;
    bool Dragging = false;
};
