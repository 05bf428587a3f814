/*
 * Runs one report through a reusable modal preview window. ShowReport hooks the window's page view
 * into the report, queues the generation and then enters the host's modal loop, in which that
 * generation takes place. A local guard undoes the hooks on every way out.
 */
#include "framework/TCVDBPreview.h"

#include "framework/TCVDBPreviewWCl.h"
#include "framework/TCVWindowHost.h"

#include "controls/base/TReg.h"
#include "report/TQRPreview.h"
#include "report/TQuickRep.h"

#include <QDialog>
#include <QMainWindow>
#include <QToolBar>

namespace {

const char* AreaName(Qt::ToolBarArea area) {
    switch (area) {
    case Qt::LeftToolBarArea: return "Left";
    case Qt::RightToolBarArea: return "Right";
    case Qt::BottomToolBarArea: return "Bottom";
    default: return "Top";
    }
}

// The inverse of AreaName. An unknown name docks at the top, just as AreaName writes "Top" for an
// area it does not list.
Qt::ToolBarArea AreaOf(const std::string& name) {
    if (name == "Left") return Qt::LeftToolBarArea;
    if (name == "Right") return Qt::RightToolBarArea;
    if (name == "Bottom") return Qt::BottomToolBarArea;
    return Qt::TopToolBarArea;
}

} // namespace

TCVDBPreview::TCVDBPreview(TReg* store) : Store(store) {}

TCVDBPreview::~TCVDBPreview() {
    if (FWindow) SaveToolBar();
    // The host goes first, because it was built around the window and its panel.
    FHost.reset();
    FWindow.reset();
}

QDialog* TCVDBPreview::Host() const { return FHost ? FHost->Window() : nullptr; }

void TCVDBPreview::CreateWindow() {
    if (FWindow) return;
    FWindow = std::make_unique<TCVDBPreviewWCl>();
    FHost = std::make_unique<TCVWindowHost>(HostClass, "ElDBPreviewWCl", "Просмотр", FWindow.get(), FWindow->Panel());
    LoadToolBar();
}

void TCVDBPreview::LoadToolBar() {
    if (!Store) return;
    QToolBar* bar = FWindow->ControlBar();
    const std::string name = bar->objectName().toStdString();
    const std::string dock = Store->ToolBarReadString(name, "Dock", "");
    // With nothing stored, the toolbar keeps the place the window gave it.
    if (!dock.empty()) FWindow->Panel()->addToolBar(AreaOf(dock), bar);
    bar->setVisible(Store->ToolBarReadInteger(name, "Visible", 1) != 0);
}

void TCVDBPreview::SaveToolBar() {
    if (!Store) return;
    QToolBar* bar = FWindow->ControlBar();
    const std::string name = bar->objectName().toStdString();
    // isVisibleTo ignores whether the panel itself is on screen. By now the window is closed, so
    // isVisible would report a shown toolbar as hidden.
    Store->ToolBarWriteInteger(name, "Visible", bar->isVisibleTo(FWindow->Panel()) ? 1 : 0);
    Store->ToolBarWriteString(name, "Dock", AreaName(FWindow->Panel()->toolBarArea(bar)));
}

void TCVDBPreview::ShowReport(TQuickRep* report) {
    if (!report) return;
    CreateWindow();
    FWindow->FallbackFolder = FallbackFolder;
    TQRPreview* view = FWindow->Preview();
    const auto savedOnPreview = report->OnPreview;
    const auto savedAfterPreview = report->AfterPreview;
    report->OnPreview = [view, savedOnPreview](TQRPrinter& printer) {
        // The view gets the printer before the report's own hook runs.
        view->SetQRPrinter(&printer);
        if (savedOnPreview) savedOnPreview(printer);
    };
    report->AfterPreview = [view, savedAfterPreview](TQuickRep& sender) {
        view->SetPageNumber(1);
        if (savedAfterPreview) savedAfterPreview(sender);
    };
    // A destructor does the restoring so that it also happens when an exception leaves ShowReport.
    // The saved hooks are held by reference, so they must be declared before this guard and
    // outlive it.
    struct TRestore {
        TQuickRep* Report;
        TCVDBPreviewWCl* Window;
        const std::function<void(TQRPrinter&)>& OnPreview;
        const std::function<void(TQuickRep&)>& AfterPreview;
        ~TRestore() {
            Report->OnPreview = OnPreview;
            Report->AfterPreview = AfterPreview;
            Window->DropReport();
            Window->Preview()->SetQRPrinter(nullptr);
            Window->RefreshState();
        }
    } restore{report, FWindow.get(), savedOnPreview, savedAfterPreview};
    // Only queues the work, so it has to precede Run, which does not return until the window
    // closes.
    FWindow->PostReport(report);
    view->setFocus();
    FHost->Run();
}
