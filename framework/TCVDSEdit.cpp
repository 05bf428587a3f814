/*
 * Runs a modal dialog over one record of a controller's dataset. Run puts the dataset into edit or
 * insert state, has BuildRows make a row per visible field, and then blocks in the dialog's event
 * loop. While it blocks, OkClick posts the record, and the event filter sends close requests
 * through CanClose. These methods share no result flag: whether the dataset is still in edit or
 * insert state tells them if there is anything left to post or cancel. Center and the dataset link
 * of Source last only as long as one Run, while the window and its editor are kept for the next.
 */
#include "framework/TCVDSEdit.h"

#include "framework/TCVDBEdit.h"
#include "framework/TCVDBText.h"
#include "framework/TCVDSCenter.h"
#include "framework/TCVDialogHost.h"
#include "framework/TCVFrameworkSettings.h"

#include "controls/TCVEditLabelExtension.h"
#include "controls/TCVLabel.h"
#include "controls/TCVWork.h"
#include "controls/WindowHelpers.h"
#include "db/TDataSet.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>

namespace {

constexpr int ValueWidth = 300;
constexpr int ButtonWidth = 90;
constexpr int ButtonHeight = 30;

// The caption of a field's row: the display label with its first "|" made ". ".
QString RowCaption(const std::string& displayLabel) {
    QString caption = QString::fromStdString(displayLabel);
    const int bar = int(caption.indexOf('|'));
    // Only the first bar counts: "Size|Width|Max" has it at 4 and becomes "Size. Width|Max".
    if (bar >= 0) caption = caption.left(bar) + ". " + caption.mid(bar + 1);
    return caption;
}

// A null dataset counts as not editing, so callers may pass what they got without a controller.
bool Editing(const TDataSet* ds) { return ds && (ds->State() == dsEdit || ds->State() == dsInsert); }

} // namespace

TCVDSEdit::TCVDSEdit() = default;

TCVDSEdit::~TCVDSEdit() {
    // Members are destroyed in reverse order, so Source goes before Host. The value texts are
    // children of Host and point at Source; deleting them here keeps them from outliving it.
    ClearRows();
    Source.SetDataSet(nullptr);
    // Host is the last member to go, and its closing events must not reach an object that is
    // already partly destroyed.
    if (Host) Host->removeEventFilter(this);
}

void TCVDSEdit::CreateWindow() {
    Host = CreateEditForm(QStringLiteral("CVDSEditWCl"));
    PrepareHostWindow(Host.get(), QString());
    // The editor and both buttons are children of Host, which frees them; the raw pointers here
    // own nothing.
    SharedEditor = new TCVDBEdit(Host.get());
    SharedEditor->setFrame(false);
    SharedEditor->resize(ValueWidth, SharedEditor->height());
    OK = new QPushButton(Host->style()->standardIcon(QStyle::SP_DialogOkButton), "&OK", Host.get());
    OK->setObjectName("oBtnOK");
    Cancel = new QPushButton(Host->style()->standardIcon(QStyle::SP_DialogCancelButton), "О&тмена", Host.get());
    Cancel->setObjectName("oBtnCancel");
    // Neither is the default button: Enter belongs to the editor, and presses a button only when
    // that button has the focus.
    for (QPushButton* b : {OK, Cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->resize(ButtonWidth, ButtonHeight);
    }
    connect(OK, &QPushButton::clicked, this, &TCVDSEdit::OkClick);
    // Closing instead of rejecting sends a Close event through the filter, so this button gets the
    // same CanClose question as Escape and the title bar.
    connect(Cancel, &QPushButton::clicked, Host.get(), &QWidget::close);
    Host->installEventFilter(this);
}

void TCVDSEdit::Run(TRecordKind kind, TCVDSCenter& center, QWidget* control) {
    TDataSet* ds = center.DataSet();
    if (!ds || !ds->Active()) return;
    const bool allowed = (kind == rkEdit || kind == rkOpen) ? center.HasOpt(dsoCanEdit)
                         : kind == rkNew                    ? center.HasOpt(dsoCanNew)
                                                            : center.HasOpt(dsoCanView);
    if (!allowed) return;

    // Resets the per-run state on each way out, including an exception from Append, Edit or
    // BuildRows. IsBusy drops last, when the window is unlinked and can be taken for another
    // record.
    struct TRunGuard {
        TCVDSEdit& Edit;
        explicit TRunGuard(TCVDSEdit& edit) : Edit(edit) { Edit.IsBusy = true; }
        ~TRunGuard() {
            Edit.Running = false;
            Edit.Source.SetDataSet(nullptr);
            Edit.Center = nullptr;
            Edit.IsBusy = false;
        }
    } guard(*this);
    Center = &center;
    {
        ShowWork("Подготовка окна редактирования", false, false);
        // Ends with this block, so the notice is gone before the dialog runs, and also when
        // preparing the record throws.
        struct THide {
            ~THide() { HideWork(); }
        } hide;
        if (!Host) CreateWindow();
        switch (kind) {
        case rkNew:
            Host->setWindowTitle("Добавление записи");
            if (center.HasOpt(dsoAppend)) ds->Append();
            else ds->Insert();
            break;
        case rkEdit:
        case rkOpen:
            Host->setWindowTitle("Редактирование записи");
            ds->Edit();
            break;
        // The dataset's state is left alone. When it is only browsing, OkClick skips writing and
        // posting and CanClose asks nothing.
        case rkView: Host->setWindowTitle("Просмотр записи"); break;
        }
        BuildRows(kind);
        CenterControl(Host.get(), control);
    }
    // Must be set before exec: the Show event arrives inside it, and the filter ignores events
    // while this is false.
    Running = true;
    Host->exec();
    Running = false;
    // Still editing means that the window was left without a post, or that the cancel in CanClose
    // failed.
    if (Editing(ds)) {
        try {
            ds->Cancel();
        } catch (...) {
            ReportException(std::current_exception());
        }
    }
}

void TCVDSEdit::ClearRows() {
    Source.SetDataSet(nullptr);
    // The editor works with properties taken from one of the value texts, so it has to let go of
    // them before the texts are deleted. It does not exist yet if the window was never used.
    if (SharedEditor) SharedEditor->DBExtension()->Activate(nullptr);
    for (TCVDBText* value : RowValues) delete value;
    for (TCVLabel* label : RowLabels) delete label;
    RowValues.clear();
    RowLabels.clear();
}

// Works in two passes, because the value column starts after the widest caption: the first makes
// the rows and measures the captions, the second places them.
void TCVDSEdit::BuildRows(TRecordKind kind) {
    TDataSet* ds = Center->DataSet();
    if (!ds || !ds->Active()) return;
    ClearRows();
    const TCVFrameworkSettings& settings = FrameworkSettings();
    int captionWidth = 0;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField& field = ds->Fields(i);
        const TFieldPropFlags flags = Center->FieldFlags(&field);
        if (flags & (fpHidden | fpEditHidden)) continue;

        auto* label = new TCVLabel(RowCaption(field.DisplayLabel()), Host.get());
        label->setObjectName(QString::fromStdString("lbl" + field.FieldName()));
        label->resize(ValueWidth, label->height());
        label->SetHasCVExtension(true);
        label->CVExtension()->SetCVShape(lshHLine);
        label->CVExtension()->SetOpts(label->CVExtension()->Opts() | loAutoHeight | loNoAutoConfig);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QPalette palette = label->palette();
        // Either the field itself or the controller's flag is enough to mark the row as required.
        const bool required = field.Required() || (flags & fpRequired);
        palette.setColor(QPalette::WindowText, required ? settings.RequiredLabelColor : settings.LabelColor);
        label->setPalette(palette);
        captionWidth = std::max(captionWidth, label->fontMetrics().horizontalAdvance(label->text()));
        label->show();

        auto* value = new TCVDBText(Host.get());
        value->setObjectName(QString::fromStdString("txt" + field.FieldName()));
        value->setAutoFillBackground(true);
        // Source has no dataset at this point, since ClearRows detached it; the texts get their
        // data when it is linked at the end, after the layout.
        value->SetDataSource(&Source);
        value->SetDataField(field.FieldName());
        value->SetHasCVExtension(true);
        TCVDBTextExtension* ext = value->CVExtension();
        ext->SetCVShape(lshRect);
        ext->SetOpts(ext->Opts() | loCanEdit | loAutoHeight);
        ext->DisplayLabel = label;
        ext->DBEditProperties()->SetEditor(SharedEditor);
        Center->SetupTextExtension(ext, &field);
        // Comes after SetupTextExtension so that the view restrictions win over what the
        // controller chose for the field.
        if (kind == rkView) {
            TCVDBEditProperties* props = ext->DBEditProperties();
            props->Opts |= eoNoKeyBoard;
            props->BtnType = ebNone;
            props->BtnAction = baNone;
            props->OnBtnClick = nullptr;
            value->SetOnFldBtnClick(nullptr);
        }
        value->show();
        RowLabels.push_back(label);
        RowValues.push_back(value);
    }

    // Rows from the top, each as high as its label: the caption from 10 to W + 20, the value from
    // W + 20 to W + 320 (a check box: a square), the buttons at W + 330.
    const int w = captionWidth;
    int y = 10;
    int bottom = 0;
    for (size_t i = 0; i < RowLabels.size(); ++i) {
        TCVLabel* label = RowLabels[i];
        TCVDBText* value = RowValues[i];
        const int h = label->height();
        label->setGeometry(10, y, w + 10, h);
        const bool check = value->CVExtension()->HasOpt(loCheckBox);
        value->setGeometry(w + 20, y, check ? h : ValueWidth, h);
        // With a widest caption of 100 and labels 20 high, the first label spans x 10 to 120 and y
        // 10 to 30, its value x 120 to 420, and the next row starts at y 35.
        bottom = y + h;
        y = bottom + 5;
    }
    OK->move(w + 330, 10);
    // QRect's bottom and right are the last pixel inside, hence the + 1: OK at y 10 and 30 high
    // has bottom 39, so Cancel starts at 50.
    Cancel->move(w + 330, OK->geometry().bottom() + 1 + 10);
    // With few or no rows the buttons decide the height: Cancel ends at 79, which gives 90.
    const int height = std::max(bottom + 10, Cancel->geometry().bottom() + 1 + 10);
    Host->setFixedSize(Cancel->geometry().right() + 1 + 10, height);
    Source.SetDataSet(ds);
}

// Arrives as a queued call, so the window may have closed in the meantime; Running tells. If no
// value is editable, the focus stays where it is.
void TCVDSEdit::EditFirstValue() {
    if (!Running || RowValues.empty()) {
        if (OK) OK->setFocus();
        return;
    }
    TCVDBEditExtension* ext = SharedEditor->DBExtension();
    for (TCVDBText* value : RowValues) {
        TCVDBEditProperties* props = value->CVExtension()->DBEditProperties();
        if (props && props->Editable()) {
            ext->Activate(props);
            return;
        }
    }
}

// Each early return leaves the window open with the record still in edit state. The same holds
// when Post throws, because accept is then skipped.
void TCVDSEdit::OkClick() {
    TDataSet* ds = Center ? Center->DataSet() : nullptr;
    try {
        if (Editing(ds)) {
            // Comes first so that the required check and the post see the text still in the
            // editor.
            if (!SharedEditor->DBExtension()->WriteRecord(true)) return;
            if (Center->HasOpt(dsoCheckRequired) && !Center->CheckRequired()) return;
            if (Center->HasOpt(dsoPostConfirm) &&
                ShowMessageBox("Внести изменения?", "Вопрос", MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
            ds->Post();
        }
        Host->accept();
    } catch (...) {
        ReportException(std::current_exception());
    }
}

bool TCVDSEdit::CanClose() {
    TDataSet* ds = Center ? Center->DataSet() : nullptr;
    if (!Editing(ds)) return true;
    // Pending covers text typed into the editor that has not reached the record, which Modified
    // alone would miss.
    const bool modified = ds->Modified() || SharedEditor->DBExtension()->Pending();
    if (modified && Center->HasOpt(dsoCancelConfirm) &&
        ShowMessageBox("Внимание! Все внесенные изменения будут потеряны! Продолжить?", "Вопрос",
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // A failing Cancel is reported but does not hold the window open; Run tries once more after
    // exec if the dataset is still editing.
    try {
        ds->Cancel();
    } catch (...) {
        ReportException(std::current_exception());
    }
    return true;
}

bool TCVDSEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Host.get() || !Running) return false;
    switch (event->type()) {
    // Queued so that the editor is activated once the showing of the window has been handled, not
    // in the middle of it.
    case QEvent::Show: QMetaObject::invokeMethod(this, &TCVDSEdit::EditFirstValue, Qt::QueuedConnection); return false;
    case QEvent::Close:
        if (!CanClose()) {
            // Returning true also keeps the event from QDialog, which would otherwise go on to
            // reject the dialog.
            event->ignore();
            return true;
        }
        return false;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // QDialog's own handling of Escape rejects directly; close takes the way through CanClose.
        if (key == Qt::Key_Escape) {
            Host->close();
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (OK->hasFocus() || Cancel->hasFocus())) {
            (OK->hasFocus() ? OK : Cancel)->click();
            return true;
        }
        return false;
    }
    default: return false;
    }
}
