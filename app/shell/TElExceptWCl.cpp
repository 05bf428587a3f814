/*
 * Shows an error in a fixed-size modal window laid out by coordinates, with a lower part that
 * opens by resizing. ShowError fills the controls, calls UpdateDetails and runs the window. The
 * check box alone holds the open or closed state, which UpdateDetails turns into visibility and
 * height.
 */
#include "shell/TElExceptWCl.h"

#include "controls/TCVEdit.h"
#include "controls/TCVLabel.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {

// Right edges are derived from this: the message ends at 56 + 372 = 428 and the button at 328 +
// 100 = 428, both leaving 12 pixels.
constexpr int Width = 440;

} // namespace

TElExceptWCl::TElExceptWCl(QWidget* parent)
    : TElWindow<QDialog>(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowCloseButtonHint) {
    setObjectName("ElExceptWCl");
    setWindowTitle("Исключение");
    Centered = true;

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(12, 12, 32, 32);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));

    CVLabel1 = new TCVLabel(this);
    CVLabel1->setObjectName("CVLabel1");
    CVLabel1->setGeometry(56, 8, Width - 68, 76);
    CVLabel1->setWordWrap(true);
    CVLabel1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Lets the user select the message with the mouse to copy it.
    CVLabel1->setTextInteractionFlags(Qt::TextSelectableByMouse);

    CheckBox1 = new QCheckBox("&Подробности", this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setGeometry(12, 96, 200, 24);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { UpdateDetails(); });

    Button1 = new QPushButton("&Закрыть", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(Width - 112, 94, 100, 28);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    CVEdit1 = new TCVEdit(this);
    CVEdit1->setObjectName("CVEdit1");
    CVEdit1->SetHasCVExtension(true);
    CVEdit1->CVExtension()->SetOpts(CVEdit1->CVExtension()->Opts() | eoMultyLine | eoWordWrap);
    CVEdit1->setReadOnly(true);
    // The box starts right below the short window, at 130, and is 230 - 130 - 8 = 92 high, so it
    // leaves 8 pixels at the bottom.
    CVEdit1->setGeometry(12, ShortHeight, Width - 24, TallHeight - ShortHeight - 8);
    CVEdit1->hide();

    setFixedSize(Width, ShortHeight);
}

void TElExceptWCl::UpdateDetails() {
    const bool shown = CheckBox1->isChecked();
    CVEdit1->setVisible(shown);
    setFixedSize(Width, shown ? TallHeight : ShortHeight);
}

void TElExceptWCl::ShowError(const QString& text, const QString& details) {
    CVLabel1->SetCaption(text);
    CVEdit1->setText(details);
    UpdateDetails();
    // The window is reused, so focus is put back on the close button each time.
    Button1->setFocus();
    exec();
}

QString TElExceptWCl::Text() const { return CVLabel1->Caption(); }
QString TElExceptWCl::Details() const { return CVEdit1->text(); }
bool TElExceptWCl::DetailsShown() const { return CheckBox1->isChecked(); }
