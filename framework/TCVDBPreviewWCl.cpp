/*
 * Builds the preview panel around a page view and connects its menu, toolbar and status bar to it.
 * The view holds the page number, zoom and printer; its signals lead to RefreshState, which copies
 * them into the controls, so commands change the view and never the labels directly. A report
 * arrives through PostReport and is generated later from the event loop, while DropReport cancels
 * one that has not started. Printing and PDF export work on the pages the view already has.
 */
#include "framework/TCVDBPreviewWCl.h"

#include "framework/TCVDialogHost.h"
#include "framework/TCVFrameworkSettings.h"

#include "controls/WindowHelpers.h"
#include "report/TQRPreview.h"
#include "report/TQRPrinter.h"
#include "report/TQuickRep.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The desktop theme's icon is preferred; the style's standard icon stands in where the theme has
// none of that name.
QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback, const QWidget* widget) {
    return QIcon::fromTheme(name, widget->style()->standardIcon(fallback));
}

} // namespace

TCVDBPreviewWCl::TCVDBPreviewWCl(QWidget* parent) : QWidget(parent) {
    setObjectName("CVDBPreviewWCl");
    oPnlMain = new QMainWindow(this, Qt::Widget);
    oPnlMain->setObjectName("oPnlMain");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(oPnlMain);

    oQRPreview = new TQRPreview(oPnlMain);
    oQRPreview->setObjectName("oQRPreview");
    oQRPreview->SetPageNumber(1);
    oQRPreview->SetZoom(100);
    oPnlMain->setCentralWidget(oQRPreview);

    QMenuBar* bar = oPnlMain->menuBar();
    bar->setObjectName("oMainMenu");
    bar->setAccessibleName("Главное меню");
    QMenu* control = bar->addMenu("Управление");
    control->setObjectName("oMnuControl");
    // Must exist before the first AddItem call, which puts each action into this toolbar as well
    // as the menu. Both therefore show the commands in the order of the calls below.
    oTBControl = new QToolBar("Управление", oPnlMain);
    oTBControl->setObjectName("oTBControl");
    oTBControl->setIconSize(QSize(20, 20));
    oPnlMain->addToolBar(Qt::TopToolBarArea, oTBControl);

    QAction* fit =
        AddItem(control, "oActFit", "Под размер окна", ThemeIcon("zoom-fit-best", QStyle::SP_TitleBarMaxButton, this));
    QAction* full = AddItem(control, "oActZoom100", "Размер в 100%",
                            ThemeIcon("zoom-original", QStyle::SP_TitleBarNormalButton, this));
    QAction* width = AddItem(control, "oActWidth", "Под ширину окна",
                             ThemeIcon("zoom-fit-width", QStyle::SP_ToolBarHorizontalExtensionButton, this));
    connect(fit, &QAction::triggered, this, [this] { oQRPreview->ZoomToFit(); });
    connect(full, &QAction::triggered, this, [this] { oQRPreview->SetZoom(100); });
    connect(width, &QAction::triggered, this, [this] { oQRPreview->ZoomToWidth(); });

    oCmbZoom = new QComboBox(oTBControl);
    oCmbZoom->setObjectName("oCmbZoom");
    oCmbZoom->setEditable(true);
    // A zoom typed by hand is applied but not added to the drop-down list.
    oCmbZoom->setInsertPolicy(QComboBox::NoInsert);
    oCmbZoom->addItems({"30 %", "50 %", "100 %", "150 %", "200 %", "400 %"});
    oCmbZoom->setToolTip("Масштаб");
    oCmbZoom->setMinimumContentsLength(6);
    auto* zoomCaption = new QLabel(" Масштаб ", oTBControl);
    zoomCaption->setBuddy(oCmbZoom);
    oTBControl->addWidget(zoomCaption);
    oTBControl->addWidget(oCmbZoom);
    connect(oCmbZoom, &QComboBox::textActivated, this, &TCVDBPreviewWCl::ApplyZoomText);
    // textActivated covers a pick from the list; this also applies a typed value when the user
    // leaves the field without pressing Enter. Applying the same text twice does no harm, as it
    // sets the same zoom.
    connect(oCmbZoom->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { ApplyZoomText(oCmbZoom->currentText()); });

    // AddItem places only actions, so each separator is added to the menu and the toolbar by hand
    // to keep their groups alike.
    control->addSeparator();
    oTBControl->addSeparator();
    oActFirst =
        AddItem(control, "oActFirst", "К первой странице", ThemeIcon("go-first", QStyle::SP_MediaSkipBackward, this));
    oActPrior =
        AddItem(control, "oActPrior", "Предыдущая страница", ThemeIcon("go-previous", QStyle::SP_ArrowBack, this));
    oActNext = AddItem(control, "oActNext", "Следующая страница", ThemeIcon("go-next", QStyle::SP_ArrowForward, this));
    oActLast =
        AddItem(control, "oActLast", "К последней странице", ThemeIcon("go-last", QStyle::SP_MediaSkipForward, this));
    connect(oActFirst, &QAction::triggered, this, [this] { oQRPreview->SetPageNumber(1); });
    // No range check here: RefreshState disables the action on page 1, and the next-page action on
    // the last available page.
    connect(oActPrior, &QAction::triggered, this, [this] { oQRPreview->SetPageNumber(oQRPreview->PageNumber() - 1); });
    connect(oActNext, &QAction::triggered, this, [this] { oQRPreview->SetPageNumber(oQRPreview->PageNumber() + 1); });
    connect(oActLast, &QAction::triggered, this, [this] { oQRPreview->SetPageNumber(oQRPreview->AvailablePages()); });

    control->addSeparator();
    oTBControl->addSeparator();
    QAction* setup = AddItem(control, "oActPrinterSetup", "Настройка принтера",
                             ThemeIcon("document-properties", QStyle::SP_FileDialogDetailedView, this));
    connect(setup, &QAction::triggered, this, &TCVDBPreviewWCl::SetupPrinter);
    control->addSeparator();
    oTBControl->addSeparator();
    oActPrint =
        AddItem(control, "oActPrint", "Печать", ThemeIcon("document-print", QStyle::SP_DialogApplyButton, this));
    connect(oActPrint, &QAction::triggered, this, &TCVDBPreviewWCl::PrintReport);
    oActPdf = AddItem(control, "oActSavePdf", "Сохранить в PDF...",
                      ThemeIcon("document-save-as", QStyle::SP_DialogSaveButton, this));
    connect(oActPdf, &QAction::triggered, this, &TCVDBPreviewWCl::SaveToPdf);

    QMenu* view = bar->addMenu("&Вид");
    view->setObjectName("oMnuView");
    // Qt's own action for the toolbar, so its check mark follows the toolbar however it is shown
    // or hidden.
    QAction* toggle = oTBControl->toggleViewAction();
    toggle->setObjectName("oActViewControl");
    toggle->setText("Панель 'Управление'");
    view->addAction(toggle);
    auto* close = new QAction("&Закрыть", this);
    close->setObjectName("oActClose");
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    close->setShortcutContext(Qt::WindowShortcut);
    bar->addAction(close);
    // Added to the panel as well as the menu bar, so the Escape shortcut does not depend on the
    // menu bar alone.
    oPnlMain->addAction(close);
    connect(close, &QAction::triggered, this, [this] { HostReject(oPnlMain); });

    oStatus0 = new QLabel(oPnlMain);
    oStatus0->setObjectName("oStatus0");
    oStatus0->setFixedWidth(130);
    oStatus1 = new QLabel(oPnlMain);
    oStatus1->setObjectName("oStatus1");
    oStatus1->setMinimumWidth(50);
    QStatusBar* status = oPnlMain->statusBar();
    status->setObjectName("oStatusBar");
    status->addWidget(oStatus0);
    status->addWidget(oStatus1);

    connect(oQRPreview, &TQRPreview::StateChanged, this, &TCVDBPreviewWCl::RefreshState);
    // Pages can arrive while the report is still being made, so the page count and the navigation
    // actions grow along with it.
    connect(oQRPreview, &TQRPreview::PageAvailable, this, &TCVDBPreviewWCl::RefreshState);
    connect(oQRPreview, &TQRPreview::Resized, this, &TCVDBPreviewWCl::RefreshState);
    connect(oQRPreview, &TQRPreview::ProgressUpdate, this, &TCVDBPreviewWCl::ShowProgress);
    oPnlMain->resize(760, 900);
    // Sets the starting state: with no printer in the view yet, printing and PDF export are
    // disabled.
    RefreshState();
}

TCVDBPreviewWCl::~TCVDBPreviewWCl() = default;

// One action object serves both menu and toolbar, so enabling or disabling it once changes both.
QAction* TCVDBPreviewWCl::AddItem(QMenu* menu, const char* name, const QString& caption, const QIcon& icon) {
    auto* action = new QAction(icon, caption, this);
    action->setObjectName(name);
    action->setToolTip(caption.toLower());
    action->setStatusTip(caption);
    menu->addAction(action);
    oTBControl->addAction(action);
    return action;
}

// The caller can start its modal loop after this returns, and the generation then runs inside that
// loop with the window already there. The report must stay alive until it is generated or
// DropReport is called.
void TCVDBPreviewWCl::PostReport(TQuickRep* report) {
    FReport = report;
    QMetaObject::invokeMethod(
        this,
        [this, report] {
            // By the time the call runs, the report may have been dropped or replaced. The
            // captured pointer is only compared until it is known to be current, so a dropped
            // report is not touched.
            if (FReport == report) Generate(report);
        },
        Qt::QueuedConnection);
}

void TCVDBPreviewWCl::DropReport() { FReport = nullptr; }

void TCVDBPreviewWCl::Generate(TQuickRep* report) {
    oStatus0->clear();
    try {
        report->Preview();
    } catch (...) {
        oStatus0->clear();
        ReportException(std::current_exception());
    }
    // Runs after success and failure alike, so the controls match whatever pages the view has.
    RefreshState();
}

void TCVDBPreviewWCl::RefreshState() {
    const int page = oQRPreview->PageNumber();
    const int pages = oQRPreview->AvailablePages();
    // Shows the view's actual zoom in place of what was typed. Setting the edit text raises
    // neither textActivated nor editingFinished, so ApplyZoomText is not called back.
    oCmbZoom->setEditText(QString::number(oQRPreview->Zoom()) + " %");
    oStatus1->setText(QString("Страница %1/%2").arg(page).arg(pages));
    // On page 1 of 3 only forward moves are enabled, on page 3 only backward ones. With page 1 and
    // no pages yet, all four are off.
    oActFirst->setEnabled(page > 1);
    oActPrior->setEnabled(page > 1);
    oActNext->setEnabled(page < pages);
    oActLast->setEnabled(page < pages);
    const bool pagesThere = oQRPreview->QRPrinter() && oQRPreview->QRPrinter()->AvailablePages() > 0;
    oActPrint->setEnabled(pagesThere);
    oActPdf->setEnabled(pagesThere);
}

// Reads the leading digits and ignores the rest: "150 %" gives 150. Text that does not start with
// a digit, such as "abc" or an empty field, gives 100, while "0" counts as a number and gives 0.
int TCVDBPreviewWCl::ZoomOfText(const QString& text) {
    int zoom = 0;
    int digits = 0;
    for (QChar c : text) {
        if (c < '0' || c > '9') break;
        // Stops accumulating once the value reaches ten times MaxZoom, so a long run of digits
        // cannot overflow the int. The result may still exceed MaxZoom and goes to SetZoom as it
        // is.
        if (zoom < TQRPreview::MaxZoom * 10) zoom = zoom * 10 + (c.unicode() - '0');
        ++digits;
    }
    return digits ? zoom : 100;
}

void TCVDBPreviewWCl::ApplyZoomText(const QString& text) {
    oQRPreview->SetZoom(ZoomOfText(text));
    RefreshState();
}

void TCVDBPreviewWCl::ShowProgress(int percent) {
    // From 100 percent on the text is removed, so no finished progress stays in the status bar.
    if (percent < 100) oStatus0->setText(QString("Готовность: %1 %").arg(percent));
    else oStatus0->clear();
}

void TCVDBPreviewWCl::SetupPrinter() {
    // Made on first use and then kept, so the dialog opens with the settings chosen before.
    if (!FPrinter) FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(FPrinter.get(), window());
    dialog.setWindowTitle("Настройка принтера");
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    // Only a confirmed dialog switches PrintReport to this printer; after a cancelled first one it
    // still prints to the default.
    if (ExecuteDialog(&dialog)) FPrinterSetUp = true;
}

void TCVDBPreviewWCl::PrintReport() {
    TQRPrinter* pages = oQRPreview->QRPrinter();
    // Checked again although the action is disabled without pages, since the pointer is used
    // below.
    if (!pages || pages->AvailablePages() == 0) return;
    if (ShowMessageBox("Печатать?", "Вопрос", MB_ICONQUESTION | MB_YESNO) != IDYES) return;
    try {
        // A printer the user has set up takes the job directly. Otherwise the default one is used,
        // and if the output went to a file, the user is told its name.
        if (FPrinterSetUp) {
            pages->Print(*FPrinter);
            return;
        }
        const TQRPrintResult result = pages->PrintToDefault(FallbackFolder);
        if (result.ToFile)
            ShowMessageBox("Принтер не найден. Отчет сохранен в файл:\r\n" + result.FileName, "Информация",
                           MB_OK | MB_ICONINFORMATION);
    } catch (...) {
        ReportException(std::current_exception());
    }
}

void TCVDBPreviewWCl::SaveToPdf() {
    TQRPrinter* pages = oQRPreview->QRPrinter();
    if (!pages || pages->AvailablePages() == 0) return;
    QString name = QString::fromStdString(pages->Title).trimmed();
    // A slash in the title would be read as a folder separator: "Отчет 5/2" becomes "Отчет
    // 5_2.pdf". A blank title falls back to "Отчет.pdf".
    name.replace('/', '_');
    QFileDialog dialog(window(), "Сохранить в PDF", QString(), "Документы PDF (*.pdf)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Adds the extension when the user types a name without one.
    dialog.setDefaultSuffix("pdf");
    dialog.selectFile((name.isEmpty() ? QString("Отчет") : name) + ".pdf");
    // A cancelled dialog, or one without a file, ends here and nothing is written.
    if (!ExecuteDialog(&dialog) || dialog.selectedFiles().isEmpty()) return;
    try {
        pages->ExportToPdf(dialog.selectedFiles().front().toStdString());
    } catch (...) {
        ReportException(std::current_exception());
    }
}
