/*
 * Saves the places of a window's toolbars to a settings store and rebuilds the arrangement from
 * it. SaveToolBars reduces pixel coordinates to line numbers per area, and LoadToolBars sorts the
 * stored places and adds the toolbars back in that order. Both take their toolbars from
 * ToolBarsOf, so they cover the same set: direct children with an object name, which is the key in
 * the store.
 */
#include "framework/TCVToolBarPlaces.h"

#include "controls/base/TReg.h"

#include <QMainWindow>
#include <QToolBar>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

bool Horizontal(Qt::ToolBarArea area) { return area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea; }

// Distance of the toolbar's line from the window's edge of its area.
int LineCoordinate(const QMainWindow& window, const QToolBar* bar, Qt::ToolBarArea area) {
    const QRect g = bar->geometry();
    switch (area) {
    case Qt::TopToolBarArea: return g.top();
    // Measured from the far edge, so the outermost line still comes first: in a window 600 high,
    // bars with bottoms at 599 and 569 give 1 and 31.
    case Qt::BottomToolBarArea: return window.height() - g.bottom();
    case Qt::LeftToolBarArea: return g.left();
    default: return window.width() - g.right();
    }
}

std::vector<QToolBar*> ToolBarsOf(const QMainWindow& window) {
    std::vector<QToolBar*> bars;
    for (QToolBar* bar : window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (!bar->objectName().isEmpty()) bars.push_back(bar);
    return bars;
}

} // namespace

void SaveToolBars(TReg& store, const QMainWindow& window) {
    const std::vector<QToolBar*> bars = ToolBarsOf(window);
    // The lines of each area, in order from the edge.
    std::map<int, std::set<int>> lines;
    for (QToolBar* bar : bars) {
        const Qt::ToolBarArea area = window.toolBarArea(bar);
        lines[area].insert(LineCoordinate(window, bar, area));
    }
    for (QToolBar* bar : bars) {
        const std::string name = bar->objectName().toStdString();
        const Qt::ToolBarArea area = window.toolBarArea(bar);
        const std::set<int>& areaLines = lines[area];
        const int line = int(std::distance(areaLines.begin(), areaLines.find(LineCoordinate(window, bar, area))));
        store.ToolBarWriteInteger(name, "Area", int(area));
        store.ToolBarWriteInteger(name, "Line", line);
        store.ToolBarWriteInteger(name, "Position", Horizontal(area) ? bar->x() : bar->y());
        // Asks whether the toolbar would show with its window, so saving from a hidden window does
        // not store them all as hidden.
        store.ToolBarWriteInteger(name, "Visible", bar->isVisibleTo(&window) ? 1 : 0);
    }
}

void LoadToolBars(TReg& store, QMainWindow& window) {
    struct TPlace {
        int Area, Line, Position;
        QToolBar* Bar;
        bool Visible;
    };
    std::vector<TPlace> places;
    for (QToolBar* bar : ToolBarsOf(window)) {
        const std::string name = bar->objectName().toStdString();
        // The default 0 is none of the four areas, so a toolbar without stored values is skipped
        // and not moved.
        const int area = store.ToolBarReadInteger(name, "Area", 0);
        if (area != Qt::LeftToolBarArea && area != Qt::RightToolBarArea && area != Qt::TopToolBarArea &&
            area != Qt::BottomToolBarArea)
            continue;
        places.push_back({area, store.ToolBarReadInteger(name, "Line", 0),
                          store.ToolBarReadInteger(name, "Position", 0), bar,
                          store.ToolBarReadInteger(name, "Visible", 1) != 0});
    }
    // Position only orders the toolbars within a line; the pixel value is not applied. Equal
    // places keep the order of the window's children.
    std::stable_sort(places.begin(), places.end(), [](const TPlace& a, const TPlace& b) {
        return std::tie(a.Area, a.Line, a.Position) < std::tie(b.Area, b.Line, b.Position);
    });
    // All are taken out first, so that the order of adding alone decides the layout. Removing also
    // hides a toolbar, hence the setVisible call below.
    for (const TPlace& place : places) window.removeToolBar(place.Bar);
    for (size_t i = 0; i < places.size(); ++i) {
        const TPlace& place = places[i];
        const auto area = Qt::ToolBarArea(place.Area);
        // One break starts a new line however far apart the numbers are, so a gap left by a
        // missing line does not matter.
        if (i > 0 && places[i - 1].Area == place.Area && places[i - 1].Line != place.Line) window.addToolBarBreak(area);
        window.addToolBar(area, place.Bar);
        place.Bar->setVisible(place.Visible);
    }
}
