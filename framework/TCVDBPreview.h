#pragma once
// The report preview: shows a report page by page in a window, modally, with zoom, page
// navigation, printer set-up, printing and saving to PDF (TCVDBPreviewWCl).
//
// The window and its host (of HostClass, caption "Просмотр") are made on the first ShowReport and
// kept until the object is freed; the "Управление" toolbar's place is read from the store then and
// written back when the object is freed. During a showing the report's OnPreview and AfterPreview
// hooks are wrapped: the pages go to the window's page view as they are made, and the view turns to
// page 1 at the end; the report gets its own hooks back when the window closes, also after an error.

#include "framework/TCVFrameworkSettings.h"

#include <memory>
#include <string>

class QDialog;
class TCVDBPreviewWCl;
class TCVWindowHost;
class TQuickRep;
class TReg;

class TCVDBPreview {
public:
    explicit TCVDBPreview(TReg* store = nullptr);
    ~TCVDBPreview();
    TCVDBPreview(const TCVDBPreview&) = delete;
    TCVDBPreview& operator=(const TCVDBPreview&) = delete;

    // Shows the preview window modally for the report; nothing for null.
    void ShowReport(TQuickRep* report);

    // The host window class (a plain form when unset) and the settings store (may be null).
    TCVFormFactory HostClass;
    TReg* Store;
    // Where printing without a printer writes its PDF file (the documents folder when empty).
    std::string FallbackFolder;

    // Null before the first showing.
    TCVDBPreviewWCl* Window() const { return FWindow.get(); }
    QDialog* Host() const;

private:
    void CreateWindow();
    void LoadToolBar();
    void SaveToolBar();

    std::unique_ptr<TCVDBPreviewWCl> FWindow;
    std::unique_ptr<TCVWindowHost> FHost;
};
