#pragma once
// The loop a pick-up popup runs while it is open. The popup never takes the focus; the loop ends
// when the popup asks (CloseUp), when the application quits, or at the first mouse button event
// meant for any other window, which is still delivered to that window.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QEventLoop;

class TCVPopupLoop : public QObject {
public:
    explicit TCVPopupLoop(QWidget* popup);
    ~TCVPopupLoop() override;

    // Windows that count as the popup's own (its menus).
    void AddOwn(QWidget* window) { Own.append(window); }
    // Runs until Stop or an outside click.
    void Run();
    void Stop();
    bool Running() const { return Loop != nullptr; }

    // Events of the edit that close its popup without a choice before the edit handles them.
    static bool ClosesPopup(const QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsOwn(QWidget* widget) const;

    QWidget* Popup;
    QList<QPointer<QWidget>> Own;
    QEventLoop* Loop = nullptr;
};
