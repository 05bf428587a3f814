#include "shell/TElBaseWCl.h"

#include "controls/WindowHelpers.h"
#include "controls/base/TRegEx.h"
#include "shell/TElConfig.h"
#include "shell/TElSys.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QToolBar>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

// Tells the window when a control is inserted into one of its containers after it was loaded.
class TElBaseWCl::TInsertWatcher : public QObject {
public:
    explicit TInsertWatcher(TElBaseWCl& window) : QObject(window.Widget()), Window(window) {}

    // Watches the window and every container in it (called after each application of the scheme,
    // so that containers inserted meanwhile are watched too).
    void WatchAll() {
        Watch(Window.Widget());
        for (QWidget* w : Window.Widget()->findChildren<QWidget*>()) Watch(w);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType())
            Window.PostReapply();
        return QObject::eventFilter(watched, event);
    }

private:
    void Watch(QWidget* w) {
        if (w->property("elWatched").toBool()) return;
        w->setProperty("elWatched", true);
        w->installEventFilter(this);
    }

    TElBaseWCl& Window;
};

namespace {

constexpr int RectSize = 16;

const char* AreaName(Qt::ToolBarArea area) {
    switch (area) {
    case Qt::LeftToolBarArea: return "Left";
    case Qt::RightToolBarArea: return "Right";
    case Qt::BottomToolBarArea: return "Bottom";
    default: return "Top";
    }
}

Qt::ToolBarArea AreaOf(const std::string& name) {
    if (name == "Left") return Qt::LeftToolBarArea;
    if (name == "Right") return Qt::RightToolBarArea;
    if (name == "Bottom") return Qt::BottomToolBarArea;
    return Qt::TopToolBarArea;
}

bool Vertical(Qt::ToolBarArea area) { return area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea; }

} // namespace

TElBaseWCl::TElBaseWCl(QWidget* self) : Self(self) {
    if (TElSys* sys = ElSys()) sys->RegisterWindow(this);
}

TElBaseWCl::~TElBaseWCl() = default;

int TElBaseWCl::ReapplyEventType() {
    static const int type = QEvent::registerEventType();
    return type;
}

std::string TElBaseWCl::LayoutKey() const { return "Forms\\" + Self->objectName().toStdString(); }

void TElBaseWCl::ApplyScheme() {
    TElSys* sys = ElSys();
    if (sys && sys->Config()) sys->Config()->ApplyTo(Self);
}

void TElBaseWCl::WatchInsertions() {
    if (!Watcher) Watcher = new TInsertWatcher(*this);
    Watcher->WatchAll();
}

void TElBaseWCl::BeforeShow() {
    if (FLoaded) return;
    ApplyScheme();
    TElSys* sys = ElSys();
    LoadLayout(sys ? sys->Settings() : nullptr);
    // A window nobody sized takes the size of its layout only as it is shown: take it now, so
    // that it is centred by its real size.
    if (!Self->testAttribute(Qt::WA_Resized)) Self->adjustSize();
    if (Centered) CenterControl(Self, nullptr);
    FLoaded = true;
    WatchInsertions();
}

void TElBaseWCl::BeforeHide() {
    if (!FLoaded) return;
    TElSys* sys = ElSys();
    SaveLayout(sys ? sys->Settings() : nullptr);
}

void TElBaseWCl::BeforeDestroy() {
    TElSys* sys = ElSys();
    // The derived window is gone already: only the base part of the layout can be saved here.
    if (FLoaded && Self->isVisible()) TElBaseWCl::SaveLayout(sys ? sys->Settings() : nullptr);
    if (sys) sys->UnregisterWindow(this);
}

void TElBaseWCl::PostReapply() {
    if (!FLoaded || ReapplyPosted) return;
    ReapplyPosted = true;
    QCoreApplication::postEvent(Self, new QEvent(QEvent::Type(ReapplyEventType())));
}

bool TElBaseWCl::HandleEvent(QEvent* event) {
    if (event->type() == ReapplyEventType()) {
        QCoreApplication::removePostedEvents(Self, ReapplyEventType());
        ReapplyPosted = false;
        ApplyScheme();
        WatchInsertions();
        return true;
    }
    return false;
}

void TElBaseWCl::SaveLayout(TReg* store) {
    if (!RememberLayout || !store) return;
    const std::string key = LayoutKey();
    if (!Centered) {
        const bool maximized = Self->isMaximized();
        store->WriteBool(key + "\\MaxSize", maximized);
        if (!maximized) {
            const int32_t rect[4] = {Self->x(), Self->y(), Self->width(), Self->height()};
            store->WriteBytes(key + "\\Rect", rect, RectSize);
        }
    }
    SaveToolBars(*store);
}

void TElBaseWCl::LoadLayout(TReg* store) {
    if (!RememberLayout || !store) return;
    const std::string key = LayoutKey();
    if (!Centered) {
        const bool maximized = store->ReadBool(key + "\\MaxSize", Self->isMaximized());
        int32_t rect[4] = {Self->x(), Self->y(), Self->width(), Self->height()};
        int32_t saved[4];
        if (store->ReadBytes(key + "\\Rect", saved, RectSize) >= RectSize) {
            std::memcpy(rect, saved, RectSize);
        } else {
            // The designed size was drawn for a screen the window fits on: on a smaller desktop
            // the window comes up no larger than the desktop, so that its edges can be reached.
            const QScreen* screen = QGuiApplication::primaryScreen();
            const QRect desk = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
            rect[2] = std::min<int32_t>(rect[2], desk.width());
            rect[3] = std::min<int32_t>(rect[3], desk.height());
        }
        const QRect fitted = FitRectOnDesktop(rect[0], rect[1], rect[2], rect[3]);
        Self->move(fitted.topLeft());
        Self->resize(fitted.size());
        if (maximized) Self->setWindowState(Self->windowState() | Qt::WindowMaximized);
    }
    LoadToolBars(*store);
}

// Toolbar positions: per toolbar (by its object name) whether it is shown, its dock ("Top",
// "Bottom", "Left", "Right"), its row in the dock (rows counted from the top or the left, among the
// shown toolbars), its offset along the row, and whether a row break stands before it (which keeps
// the rows of a toolbar that is hidden now).
void TElBaseWCl::SaveToolBars(TReg& store) {
    auto* main = qobject_cast<QMainWindow*>(Self);
    if (!main) return;
    const auto bars = main->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
    for (QToolBar* bar : bars) {
        const std::string name = bar->objectName().toStdString();
        if (name.empty()) continue;
        const Qt::ToolBarArea area = main->toolBarArea(bar);
        const bool vertical = Vertical(area);
        // Rows are the distinct offsets across the dock; the row is the rank of this bar's offset.
        std::vector<int> rows;
        for (QToolBar* other : bars)
            if (main->toolBarArea(other) == area && other->isVisibleTo(main))
                rows.push_back(vertical ? other->x() : other->y());
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        const int across = vertical ? bar->x() : bar->y();
        const int row = int(std::lower_bound(rows.begin(), rows.end(), across) - rows.begin());
        store.ToolBarWriteInteger(name, "Visible", bar->isVisibleTo(main) ? 1 : 0);
        store.ToolBarWriteString(name, "Dock", AreaName(area));
        store.ToolBarWriteInteger(name, "DockRow", row);
        store.ToolBarWriteInteger(name, "DockPos", vertical ? bar->y() : bar->x());
        store.ToolBarWriteInteger(name, "Break", main->toolBarBreak(bar) ? 1 : 0);
    }
}

void TElBaseWCl::LoadToolBars(TReg& store) {
    auto* main = qobject_cast<QMainWindow*>(Self);
    if (!main) return;
    struct Place {
        Qt::ToolBarArea Area;
        int Row;
        int Pos;
        int Index;
        bool Break;
        bool Visible;
        QToolBar* Bar;
    };
    std::vector<Place> places;
    int index = 0;
    for (QToolBar* bar : main->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
        const std::string name = bar->objectName().toStdString();
        ++index;
        if (name.empty() || store.ToolBarReadString(name, "Dock", "").empty()) continue;
        places.push_back({AreaOf(store.ToolBarReadString(name, "Dock", "Top")),
                          store.ToolBarReadInteger(name, "DockRow", 0), store.ToolBarReadInteger(name, "DockPos", 0),
                          index, store.ToolBarReadInteger(name, "Break", 0) != 0,
                          store.ToolBarReadInteger(name, "Visible", 1) != 0, bar});
    }
    if (places.empty()) return;
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        return std::tie(a.Area, a.Row, a.Pos, a.Index) < std::tie(b.Area, b.Row, b.Pos, b.Index);
    });
    for (const Place& p : places) main->removeToolBar(p.Bar);
    for (size_t i = 0; i < places.size(); ++i) {
        const Place& p = places[i];
        const bool sameArea = i > 0 && places[i - 1].Area == p.Area;
        if (sameArea && (p.Break || places[i - 1].Row != p.Row)) main->addToolBarBreak(p.Area);
        main->addToolBar(p.Area, p.Bar);
        // removeToolBar hides the bar; it gets its remembered visibility back.
        p.Bar->setVisible(p.Visible);
    }
}
