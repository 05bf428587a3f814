/*
 * Keeps a stack of nested wait requests and shows the top one in a single small window. ShowWork
 * pushes and HideWork pops; while a request remains, both reach ShowTop, which creates the window
 * when needed, clears the cancel flag and passes on the text. A busy GUI thread must keep calling
 * PumpWorkEvents, since the delay before showing, the animation and the painting all run on
 * events. Cancel only sets a flag, which the caller has to poll with WorkCancelled.
 */
#include "controls/TCVWork.h"
#include "controls/TCVWork_p.h"

#include "controls/WindowHelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <qdrawutil.h>

namespace {

TCVWork* TheWork = nullptr;

// Runs as a post routine while the application object is being destroyed, because a widget must
// not outlive it.
void FreeWork() {
    delete TheWork;
    TheWork = nullptr;
}

// Installed on the application while the pump runs: only the work window (and what it owns) gets
// input and timers. Input meant for other windows is dropped, as the last HideWork would drop it
// anyway; their timers are held back, which Qt timers survive (they fire again one interval later).
class TPumpGuard : public QObject {
public:
    explicit TPumpGuard(QObject* allowed) : Allowed(allowed) { qApp->installEventFilter(this); }
    ~TPumpGuard() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* receiver, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Timer && !IsInputEvent(type)) return false;
        // Walking up the parents also admits the window's own timers, which are its children. With
        // a null Allowed nothing matches, so input and timers are held back for every receiver.
        for (QObject* o = receiver; o; o = o->parent())
            if (o == Allowed) return false;
        return true;
    }

private:
    QObject* Allowed;
};

} // namespace

TCVWorkWindow::TCVWorkWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      Cancel(new QPushButton(QStringLiteral("&Отмена"), this)), ShowTimer(this), AnimationTimer(this) {
    setObjectName(QStringLiteral("CVWorkWndName"));
    setWindowTitle(QStringLiteral("Обождите!"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::WaitCursor);
    setFixedSize(300, 100);
    setGeometry(CenterRectOnDesktop(300, 100));
    setFont(QApplication::font());

    Cancel->setObjectName(QStringLiteral("CVWorkCancel"));
    // Centred across the window: (300 - 75) / 2 gives 112.
    Cancel->setGeometry(112, 60, 75, 25);
    Cancel->setDefault(true);
    Cancel->setFocusPolicy(Qt::NoFocus);
    Cancel->setCursor(Qt::ArrowCursor);
    connect(Cancel, &QPushButton::clicked, this, &TCVWorkWindow::CancelClicked);

    ShowTimer.setSingleShot(true);
    ShowTimer.setTimerType(Qt::PreciseTimer);
    connect(&ShowTimer, &QTimer::timeout, this, &TCVWorkWindow::ShowNow);
    AnimationTimer.setInterval(AnimationInterval);
    connect(&AnimationTimer, &QTimer::timeout, this, &TCVWorkWindow::NextFrame);
    LoadImageStrip(Moons, QStringLiteral(":/controls/images/moon.png"));
}

void TCVWorkWindow::ShowRequest(bool immediately) {
    // Stopping first drops a delay left from an earlier request. A window already on screen stays
    // there while a new delay runs.
    ShowTimer.stop();
    if (immediately) ShowNow();
    else ShowTimer.start(ShowDelay);
}

void TCVWorkWindow::HideRequest() {
    ShowTimer.stop();
    AnimationTimer.stop();
    hide();
}

void TCVWorkWindow::SetCancelVisible(bool visible) {
    Cancel->setFont(QApplication::font());
    Cancel->setVisible(visible);
}

void TCVWorkWindow::SetText(const QString& text) {
    CurrentText = text;
    update(TextRect());
}

void TCVWorkWindow::ShowNow() {
    // The animation starts only when the window was hidden, so a repeated request does not restart
    // its interval.
    if (!isVisible()) {
        AnimationTimer.start();
        show();
    }
    raise();
}

void TCVWorkWindow::NextFrame() {
    MoonIndex = (MoonIndex + 1) % 8;
    update(MoonRect());
}

void TCVWorkWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    qDrawWinPanel(&p, rect(), palette(), false);
    // Moons is empty when the picture could not be loaded; the window is then painted without it.
    if (MoonIndex < Moons.size()) p.drawPixmap(10, 30, Moons[MoonIndex]);
    p.setFont(font());
    const QRect band(0, 0, width(), 20);
    p.fillRect(band, QColor(255, 125, 0));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(band.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QStringLiteral("Обождите!"));
    p.setClipRect(TextRect());
    // A text too long for its place (a file's path) loses its middle, so that its end stays seen.
    p.drawText(TextRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(CurrentText, Qt::ElideMiddle, TextRect().width()));
}

// Refusing the close keeps the window up until HideRequest takes it down.
void TCVWorkWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

// The window is dragged by any point of it.
void TCVWorkWindow::mousePressEvent(QMouseEvent* event) {
    // A press at (130, 90) on a window at (100, 80) stores (30, 10); dragging to (200, 150) then
    // moves the window to (170, 140).
    if (event->button() == Qt::LeftButton) DragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TCVWorkWindow::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - DragOffset);
}

TCVWork& TCVWork::Instance() {
    if (!TheWork) {
        TheWork = new TCVWork;
        qAddPostRoutine(FreeWork);
    }
    return *TheWork;
}

bool TCVWork::Exists() { return TheWork != nullptr; }

TCVWork::~TCVWork() {
    Stack.clear();
    if (WorkWindow) WorkWindow->HideRequest();
}

void TCVWork::Show(const std::string& text, bool canCancel, bool immediately) {
    Stack.emplace_back(text, canCancel);
    ShowTop(immediately);
}

// Needs a non-empty Stack, as it reads the last entry.
void TCVWork::ShowTop(bool immediately) {
    if (!WorkWindow) {
        WorkWindow = std::make_unique<TCVWorkWindow>();
        QObject::connect(WorkWindow.get(), &TCVWorkWindow::CancelClicked, WorkWindow.get(),
                         [this] { SetCancelPressed(); });
    }
    const auto& [text, canCancel] = Stack.back();
    // Also cleared when Hide brings back an outer request, so a caller must read WorkCancelled
    // before its own HideWork.
    CancelPressed = false;
    WorkWindow->SetCancelVisible(canCancel);
    WorkWindow->ShowRequest(immediately);
    WorkWindow->SetText(QString::fromStdString(text));
}

void TCVWork::Hide() {
    if (!Stack.empty()) Stack.pop_back();
    if (!Stack.empty()) {
        // With B nested in A, hiding B shows A at once, without a new delay.
        ShowTop(true);
        return;
    }
    if (WorkWindow) {
        WorkWindow->HideRequest();
        FlushInput();
    }
}

void TCVWork::SetText(const std::string& text) {
    if (Stack.empty()) return;
    // Stored in the stack too, so that the new text is the one shown again after a request nested
    // later has ended.
    Stack.back().first = text;
    if (WorkWindow) WorkWindow->SetText(QString::fromStdString(text));
}

bool TCVWork::Cancelled() const { return WorkWindow && CancelPressed; }

void TCVWork::PumpEvents() {
    // A pending delay counts as active; otherwise the guard would hold back the very timer that
    // shows the window.
    const bool active = WorkWindow && (WorkWindow->isVisible() || WorkWindow->ShowPending());
    TPumpGuard guard(active ? WorkWindow.get() : nullptr);
    // Without a work window on screen the user's input stays queued for later.
    QCoreApplication::processEvents(active ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

void ShowWork(const std::string& text, bool canCancel, bool immediately) {
    TCVWork::Instance().Show(text, canCancel, immediately);
}

void HideWork() { TCVWork::Instance().Hide(); }

void SetWorkText(const std::string& text) { TCVWork::Instance().SetText(text); }

// Asking Exists first keeps a mere query from creating the instance.
bool WorkCancelled() { return TCVWork::Exists() && TCVWork::Instance().Cancelled(); }

void PumpWorkEvents() { TCVWork::Instance().PumpEvents(); }
