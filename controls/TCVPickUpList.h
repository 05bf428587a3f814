#pragma once
// A list of strings that drops down below an edit and lets the user pick one without leaving the
// edit: the edit keeps the focus, its arrow and page keys move the list's selection, Enter picks and
// Escape cancels; typing goes on in the edit. A click anywhere else closes the list without a choice
// (that click still reaches its target). Made for one pick: construct, PickUp once, destroy.

#include <QListWidget>
#include <QPointer>

class QLineEdit;
class TCVPopupLoop;

class TCVPickUpList : public QListWidget {
    Q_OBJECT
public:
    explicit TCVPickUpList(QWidget* parent = nullptr);
    ~TCVPickUpList() override;

    // Opens the list below the edit (or at bounds: left and top on the screen, right and bottom as
    // width and height, 0 meaning the default) with the items, the one equal to `text` (ignoring
    // case) selected, and returns when it closes. True when the user chose; only then is `text`
    // replaced. False at once without an edit on screen.
    bool PickUp(QLineEdit* edit, const QRect* bounds, QString& text, const QStringList* items);
    // Ends the pick; accepting takes the selected item's text (empty with none selected).
    void CloseUp(bool accept);
    // Height of one row.
    int ItemHeight();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Track(const QPoint& pos);

    QPointer<QLineEdit> Edit;
    TCVPopupLoop* Loop;
    QString Chosen;
    bool Accepted = false;
    int LastPointerRow = 0;
};
