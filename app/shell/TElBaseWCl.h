#pragma once
// What every window of the program has in common: it registers with the application system
// object while it exists, takes the colour and font scheme of the settings, and, when it is asked
// to (RememberLayout), remembers its position, size, maximised state and toolbar positions in the
// settings store under LayoutKey() ("Forms\" + the window's object name).
//
// Life of a window: constructed (registered; its controls are made by the derived constructor) ->
// shown for the first time (scheme applied, layout loaded; from now on controls inserted at run
// time make the window re-apply the scheme once per burst) -> hidden (layout saved into the store)
// -> destroyed (unregistered). The layout is saved whenever the window is hidden, while the window
// is whole, so that windows that add values of their own save them too; a window destroyed while
// still visible saves the base part of its layout on the way.
//
// The class is a mix-in: windows derive from TElWindow<QDialog> or TElWindow<QMainWindow>
// (TElWindow.h), which feeds it the widget's events.

#include <QObject>
#include <QPointer>

#include <string>

class QEvent;
class QWidget;
class TReg;

class TElBaseWCl {
public:
    virtual ~TElBaseWCl();
    TElBaseWCl(const TElBaseWCl&) = delete;
    TElBaseWCl& operator=(const TElBaseWCl&) = delete;

    QWidget* Widget() const { return Self; }

    // The window remembers its layout; set by windows that want it before they are first shown.
    bool RememberLayout = false;
    // The window is centred by its position rule: it keeps no position or size of its own (its
    // toolbars are still remembered) and is centred on the desktop when first shown.
    bool Centered = false;

    virtual void SaveLayout(TReg* store);
    virtual void LoadLayout(TReg* store);
    // "Forms\" + the window's object name.
    virtual std::string LayoutKey() const;
    // Asks the settings to apply the colour and font scheme to this window; nothing without them.
    virtual void ApplyScheme();

    // Whether the window was shown and its layout read (from then on it counts as loaded).
    bool Loaded() const { return FLoaded; }

    // The event type of the private re-apply request.
    static int ReapplyEventType();

protected:
    explicit TElBaseWCl(QWidget* self);

    // Hooks for TElWindow.
    void BeforeShow();
    void BeforeHide();
    void BeforeDestroy();
    // True when the event was the window's own and is done with.
    bool HandleEvent(QEvent* event);

private:
    // Watches the containers of the window for controls inserted at run time.
    class TInsertWatcher;
    void PostReapply();
    // Watches the containers there are now (those inserted later are watched after the next
    // application of the scheme).
    void WatchInsertions();
    void SaveToolBars(TReg& store);
    void LoadToolBars(TReg& store);

    QWidget* Self;
    TInsertWatcher* Watcher = nullptr;
    bool FLoaded = false;
    bool ReapplyPosted = false;
};
