#pragma once
// The report preview's form. Its panel (a main window used as a widget, so that the menu bar, the
// "Управление" toolbar and the status bar keep their places) is moved into the host window that
// TCVDBPreview makes; the form keeps the logic.
//
// The control items, in the menu "Управление" and on the toolbar: zoom to fit, 100 %, zoom to
// width, the zoom box, the four page items, the printer set-up, printing, and saving to PDF.
// After every item, on resize and whenever a page becomes available, the state is refreshed: the
// zoom box shows the zoom with " %", status panel 1 shows "Страница n/m", the page items are
// enabled where they lead somewhere. Status panel 0 shows the progress of the generation.

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QMainWindow;
class QMenu;
class QPrinter;
class QToolBar;
class TQRPreview;
class TQuickRep;

class TCVDBPreviewWCl : public QWidget {
    Q_OBJECT
public:
    explicit TCVDBPreviewWCl(QWidget* parent = nullptr);
    ~TCVDBPreviewWCl() override;

    QMainWindow* Panel() const { return oPnlMain; }
    TQRPreview* Preview() const { return oQRPreview; }
    QToolBar* ControlBar() const { return oTBControl; }
    QComboBox* ZoomBox() const { return oCmbZoom; }
    QLabel* StatusPanel(int index) const { return index == 0 ? oStatus0 : oStatus1; }

    // The report of the current showing (null between showings). Generation starts when the
    // window handles the posted request, inside the host's modal loop.
    void PostReport(TQuickRep* report);
    void DropReport();
    TQuickRep* Report() const { return FReport; }

    void RefreshState();
    // The zoom of a zoom box text: the digits at its start, or 100 without any.
    static int ZoomOfText(const QString& text);
    void ApplyZoomText(const QString& text);

    // Where printing without a printer writes its PDF file (the documents folder when empty).
    std::string FallbackFolder;

private:
    QAction* AddItem(QMenu* menu, const char* name, const QString& caption, const QIcon& icon);
    void Generate(TQuickRep* report);
    void SetupPrinter();
    void PrintReport();
    void SaveToPdf();
    void ShowProgress(int percent);

    QMainWindow* oPnlMain;
    QToolBar* oTBControl;
    TQRPreview* oQRPreview;
    QComboBox* oCmbZoom;
    QLabel* oStatus0;
    QLabel* oStatus1;
    QAction* oActFirst = nullptr;
    QAction* oActPrior = nullptr;
    QAction* oActNext = nullptr;
    QAction* oActLast = nullptr;
    QAction* oActPrint = nullptr;
    QAction* oActPdf = nullptr;

    TQuickRep* FReport = nullptr;
    // The printer the set-up dialog chose; printing goes to the default printer until then.
    std::unique_ptr<QPrinter> FPrinter;
    bool FPrinterSetUp = false;
};
