/*
 * Shows the import dialog and acts as the host of the importer it starts. Each button goes through
 * Run, which builds a TElImporter from the check boxes, runs the operation and hands any exception
 * to the catcher. While the operation runs on this same thread, the importer calls back into the
 * window for questions, texts and progress. ShowFile and Cancelled process the pending events, so
 * the display and the cancel button depend on the importer calling them often.
 */
#include "importwin/TElConvWCl.h"

#include "controls/TCVEdit.h"
#include "controls/TCVLabel.h"
#include "controls/TCVWork.h"
#include "controls/WindowHelpers.h"
#include "controls/base/CVException.h"
#include "controls/base/TReg.h"
#include "dbf/EDbfError.h"
#include "import/TElImporter.h"
#include "shell/TElExceptCatcher.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The longest time between two rounds of event processing during a run.
constexpr qint64 PumpInterval = 20;

QCheckBox* NewCheckBox(QWidget* parent, const char* name, const char* caption) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(name);
    // Agrees with the defaults of TElImportOptions for the three options the boxes control.
    box->setChecked(true);
    return box;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    // Push buttons in a QDialog are auto-default, so Enter in the path field would otherwise press
    // one of them.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TElConvWCl::TElConvWCl(TSaDb& db, TElExceptCatcher& catcher, TReg* store, QWidget* parent)
    : TElWindow<QDialog>(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowCloseButtonHint),
      Db(db), Catcher(catcher), Store(store) {
    setObjectName("ElConvWCl");
    setWindowTitle("Перекачка данных");
    RememberLayout = true;
    Centered = true;

    oCVLPath = new TCVLabel("Путь к файлам DBF (программы версии 3.0):", this);
    oCVLPath->setObjectName("oCVLPath");
    oCVLPath->SetHasCVExtension(true);
    oCVLPath->CVExtension()->SetCVShape(lshRect);
    oCVLPath->CVExtension()->SetCVStyle(lsEtch);
    oCVLPath->setMargin(4);

    CVEdit1 = new TCVEdit(this);
    CVEdit1->setObjectName("CVEdit1");
    CVEdit1->SetHasCVExtension(true);
    CVEdit1->CVExtension()->SetBtnType(ebDoProc);
    CVEdit1->SetOnBtnClick([this](TCVEditExtension*) {
        const QString chosen =
            QFileDialog::getExistingDirectory(this, "Папка с файлами DBF", CVEdit1->text().trimmed());
        // An empty result means the folder dialog was cancelled; the path then stays as it was.
        if (!chosen.isEmpty()) CVEdit1->setText(QDir::toNativeSeparators(chosen));
    });
    oCVLPath->setBuddy(CVEdit1);
    CVEdit1->setText(QString::fromStdString(Store ? Store->ReadString(FolderKey(), DefaultFolder()) : DefaultFolder()));
    CVEdit1->setMinimumWidth(420);

    CheckBox1 = NewCheckBox(this, "CheckBox1", "Заполнять/очищать справочники");
    CheckBox2 = NewCheckBox(this, "CheckBox2", "Выбрасывать пустые записи");
    CheckBox3 = NewCheckBox(this, "CheckBox3", "Использовать конвертер");

    oCVLCurrFile = new TCVLabel(this);
    oCVLCurrFile->setObjectName("oCVLCurrFile");
    // Keeps the row's height while no file is shown, so the window does not jump when a label
    // appears.
    oCVLCurrFile->setMinimumHeight(fontMetrics().height() + 4);
    // A folder name may hold characters that Qt would otherwise take for rich text.
    oCVLCurrFile->setTextFormat(Qt::PlainText);
    oCVLCurrFile->setMinimumWidth(1);
    // The label's width hint is ignored; with the fixed-size layout below, a long path would
    // otherwise widen the whole window.
    oCVLCurrFile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    oProgress = new QProgressBar(this);
    oProgress->setObjectName("oProgress");
    oProgress->setRange(0, 100);
    oProgress->setValue(0);

    oBtnStart = NewButton(this, "oBtnStart", "Начать перекачку");
    oBtnCheck = NewButton(this, "oBtnCheck", "Проверить");
    oBtnClear = NewButton(this, "oBtnClear", "Очистить базу данных");
    oBtnClose = NewButton(this, "oBtnClose", "&Закрыть");
    connect(oBtnStart, &QPushButton::clicked, this, [this] { StartImport(); });
    connect(oBtnCheck, &QPushButton::clicked, this, [this] { CheckImport(); });
    connect(oBtnClear, &QPushButton::clicked, this, [this] { ClearDatabase(); });
    connect(oBtnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(oBtnStart);
    buttons->addWidget(oBtnCheck);
    buttons->addWidget(oBtnClear);
    buttons->addStretch(1);
    buttons->addWidget(oBtnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(oCVLPath);
    layout->addWidget(CVEdit1);
    layout->addSpacing(6);
    layout->addWidget(CheckBox1);
    layout->addWidget(CheckBox2);
    layout->addWidget(CheckBox3);
    layout->addSpacing(6);
    layout->addWidget(oCVLCurrFile);
    layout->addWidget(oProgress);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // Ties the window to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    CVEdit1->setFocus();
}

// Saves the path as typed, even if no import was started. The edit is still alive here, since Qt
// deletes child widgets only later, in the base class destructor.
TElConvWCl::~TElConvWCl() {
    if (Store) Store->WriteString(FolderKey(), CVEdit1->text().toStdString());
}

std::string TElConvWCl::FolderKey() const { return LayoutKey() + "\\DBFPath"; }

std::string TElConvWCl::DefaultFolder() { return QDir::toNativeSeparators(QDir::homePath()).toStdString(); }

// Gives the trimmed path and checks only that it is not empty; a wrong folder shows up when the
// importer opens its first file.
bool TElConvWCl::TakeFolder(std::string& folder) {
    folder = CVEdit1->text().trimmed().toStdString();
    if (!folder.empty()) return true;
    ShowMessageBox("Укажите папку с файлами DBF.", "Ошибка", MB_ICONERROR);
    CVEdit1->setFocus();
    return false;
}

// Returns true only if the operation itself returned true; a "no" to its question and an exception
// both give false. A new importer is built each time, so the check boxes count as they stand at
// the start.
bool TElConvWCl::Run(const std::function<bool(TElImporter&)>& operation) {
    TElImporter importer(Db, *this);
    importer.Options.FillBooks = CheckBox1->isChecked();
    importer.Options.DropEmpty = CheckBox2->isChecked();
    importer.Options.Convert = CheckBox3->isChecked();
    bool done = false;
    try {
        try {
            done = operation(importer);
        } catch (const EDbfError& e) {
            // The reader's message names the file and what is wrong with it: it is the message to show.
            throw CVException(e.what());
        }
    } catch (...) {
        // ShowWork disabled the window and HideWork does not enable it, so this must happen on
        // both ways out, here before the catcher takes over. A cancel arrives here as well, as
        // EImportCancelled.
        setEnabled(true);
        Catcher.HandleException(std::current_exception());
        return false;
    }
    setEnabled(true);
    return done;
}

void TElConvWCl::StartImport() {
    std::string folder;
    if (!TakeFolder(folder)) return;
    // The listener is told only after a committed import, since Run gives false for a refusal or
    // an error.
    if (Run([&](TElImporter& importer) { return importer.Import(folder); }) && OnJournalChanged) OnJournalChanged();
}

void TElConvWCl::CheckImport() {
    std::string folder;
    if (!TakeFolder(folder)) return;
    TElImportReport report;
    // Check asks no question, so the callback returns true; false from Run therefore means an
    // exception the catcher has already handled. OnJournalChanged is not called, as everything was
    // rolled back.
    if (!Run([&](TElImporter& importer) {
            report = importer.Check(folder);
            return true;
        }))
        return;
    ShowMessageBox("Проверка: в базу ничего не внесено.\n" + report.Text(), "Информация",
                   report.FirstBrokenIndex.empty() ? MB_ICONINFORMATION : MB_ICONWARNING);
}

void TElConvWCl::ClearDatabase() {
    if (Run([](TElImporter& importer) { return importer.Clear(); }) && OnJournalChanged) OnJournalChanged();
}

bool TElConvWCl::Ask(const std::string& question) {
    return ShowMessageBox(question, "Вопрос", MB_ICONQUESTION | MB_YESNO) == IDYES;
}

void TElConvWCl::Inform(const std::string& message) { ShowMessageBox(message, "Информация", MB_ICONINFORMATION); }

// Requests nest, so this may run several times in one operation; disabling again does no harm, and
// Run enables the window once at the end.
void TElConvWCl::ShowWork(const std::string& text) {
    // The first request of a run: from now on the window waits for the run to end.
    setEnabled(false);
    ::ShowWork(text, true, true);
    SincePump.start();
}

// The "::" picks the global function; without it the method would call itself endlessly.
void TElConvWCl::HideWork() { ::HideWork(); }

void TElConvWCl::ShowFile(const std::string& label) {
    oCVLCurrFile->SetCaption(QString::fromStdString(label));
    // Processed at once rather than at the next Cancelled, so the label is painted before the file
    // is opened.
    PumpWorkEvents();
    SincePump.restart();
}

void TElConvWCl::ShowProgress(int percent) {
    if (oProgress->value() == percent) return;
    oProgress->setValue(percent);
    // Only marks the bar as changed; the importer calls Cancelled right after a step of progress,
    // and the repaint happens there.
    PumpDue = true;
}

bool TElConvWCl::Cancelled() {
    // Processing events for every record would slow the run, so it waits for a changed bar or for
    // PumpInterval to pass. At 1 ms per record and no change of percent, that is about every 20
    // records. An invalid timer has not been started and has no usable elapsed time.
    if (PumpDue || !SincePump.isValid() || SincePump.elapsed() >= PumpInterval) {
        PumpDue = false;
        PumpWorkEvents();
        SincePump.restart();
    }
    // Asked on every call, even when no events were processed, so a cancel noted earlier, for
    // instance in ShowFile, is not missed.
    return WorkCancelled();
}
