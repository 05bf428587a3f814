#pragma once
// The work window: a small always-on-top window that asks the user to wait while the program is
// busy, animates a moon every 200 ms and can offer a Cancel button.
//
// Requests nest: each ShowWork pushes (text, can-cancel) and must be matched by one HideWork, which
// shows the request below it again or, after the last one, hides the window and drops the keys and
// clicks made meanwhile. A request not asked to appear at once shows the window only after 1000 ms,
// so short operations never flash it.
//
// The window lives on the GUI thread. While that thread is busy in a long request, the caller's wait
// loop (the database wait callback) calls PumpWorkEvents over and over: the work window then paints,
// animates and takes clicks on Cancel, while input to every other window is held back and their
// timers wait. This header carries no Qt, so plain C++ layers can call the facade.

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TCVWorkWindow;

class TCVWork {
public:
    // The one instance, made on first use; the application frees it when it shuts down.
    static TCVWork& Instance();
    // Whether the instance exists (no window was ever asked for when it does not).
    static bool Exists();

    void Show(const std::string& text, bool canCancel, bool immediately);
    void Hide();
    // Replaces the innermost request's text (a progress line); nothing without a request.
    void SetText(const std::string& text);
    bool Cancelled() const;
    void PumpEvents();

    // The window, or null before the first Show.
    TCVWorkWindow* Window() const { return WorkWindow.get(); }
    // The texts of the nested requests, innermost last.
    const std::vector<std::pair<std::string, bool>>& Texts() const { return Stack; }

    ~TCVWork();

private:
    TCVWork() = default;
    void ShowTop(bool immediately);
    void SetCancelPressed() { CancelPressed = true; }
    friend class TCVWorkWindow;

    std::vector<std::pair<std::string, bool>> Stack;
    std::unique_ptr<TCVWorkWindow> WorkWindow;
    bool CancelPressed = false;
};

// Pushes a request and shows its text; Cancel is offered when canCancel; the window appears at once
// when immediately, else after 1000 ms unless hidden before. Clears the cancel flag.
void ShowWork(const std::string& text, bool canCancel = false, bool immediately = false);
// Pops the last request; shows the one below or hides the window and flushes pending input.
void HideWork();
// Replaces the text of the innermost request, for a progress line.
void SetWorkText(const std::string& text);
// Whether Cancel was pressed since the last ShowWork (false before the first one).
bool WorkCancelled();
// The event pump for long requests on the GUI thread (see above).
void PumpWorkEvents();
