/*
 * Lays out one fixed-size window by absolute coordinates and uses it in two ways. The constructor
 * makes the splash form with both buttons hidden; SetProcess changes its status line while the
 * program starts. MakeAboutBox then turns the same window into the about box by swapping that line
 * for the buttons and growing the window, and nothing here turns it back.
 */
#include "shell/TElSplashWCl.h"

#include "controls/TCVLabel.h"
#include "controls/base/Helpers.h"
#include "shell/TElArt.h"
#include "shell/TElShareWCl.h"

#include <QLabel>
#include <QPushButton>

namespace {

constexpr int Margin = 8;
constexpr int PictureWidth = 350;
constexpr int PictureHeight = 198;
// The progress line ends at 276 + 20 = 296, inside the splash height of 302. The about buttons end
// at 276 + 28 = 304, which is why that form needs 312.
constexpr int SplashHeight = 302;
constexpr int AboutHeight = 312;

} // namespace

QString TElSplashWCl::VersionCaption() {
    const TVersionText v = GetVersionText();
    return QString("Программа \"Гаражио\" версия %1 build (%2)")
        .arg(QString::fromStdString(v.Version), QString::fromStdString(v.Build));
}

TElSplashWCl::TElSplashWCl(QWidget* parent)
    : TElWindow<QDialog>(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("ElSplashWCl");
    setWindowTitle(" ");
    Centered = true;
    // 350 + 2 * 8 = 366 pixels, for both forms of the window.
    const int width = PictureWidth + 2 * Margin;

    CVLabel1 = new TCVLabel(VersionCaption(), this);
    CVLabel1->setObjectName("CVLabel1");
    CVLabel1->setGeometry(Margin, Margin, PictureWidth, 41);
    CVLabel1->SetHasCVExtension(true);
    CVLabel1->CVExtension()->SetCVShape(lshRect);
    CVLabel1->CVExtension()->SetCVStyle(lsEtch);
    CVLabel1->setAlignment(Qt::AlignCenter);
    QFont bold = CVLabel1->font();
    bold.setBold(true);
    CVLabel1->setFont(bold);
    QPalette cream = CVLabel1->palette();
    cream.setColor(QPalette::Window, QColor(255, 251, 240));
    CVLabel1->setPalette(cream);
    // A QLabel does not paint its background by itself; without this the cream colour in the
    // palette would not show.
    CVLabel1->setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(Margin, 55, PictureWidth, PictureHeight);
    Image1->setPixmap(ProgramPicture());

    Label4 = new QLabel(this);
    Label4->setObjectName("Label4");
    Label4->setGeometry(Margin, 256, PictureWidth, 16);

    oLblProcess = new QLabel(this);
    oLblProcess->setObjectName("oLblProcess");
    oLblProcess->setGeometry(Margin, 276, PictureWidth, 20);

    Button1 = new QPushButton("Использованное ПО...", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(Margin, 300, 180, 28);
    Button1->hide();
    connect(Button1, &QPushButton::clicked, this, [this] { ShowUsedSoftware(); });

    BitBtn1 = new QPushButton("OK", this);
    BitBtn1->setObjectName("BitBtn1");
    // Right-aligned with the picture: x is 366 - 8 - 90 = 268. The y of 300 is provisional, since
    // MakeAboutBox moves both buttons up before showing them.
    BitBtn1->setGeometry(width - Margin - 90, 300, 90, 28);
    BitBtn1->hide();
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(width, SplashHeight);
}

void TElSplashWCl::SetProcess(const QString& text) { oLblProcess->setText(text); }

void TElSplashWCl::MakeAboutBox() {
    // A hidden widget keeps its geometry, so its y of 276 can still be read below.
    oLblProcess->hide();
    // The buttons take the place of the progress line.
    Button1->move(Button1->x(), oLblProcess->y());
    BitBtn1->move(BitBtn1->x(), oLblProcess->y());
    BitBtn1->show();
    BitBtn1->setDefault(true);
    Button1->show();
    setFixedSize(width(), AboutHeight);
}

void TElSplashWCl::ShowUsedSoftware() {
    // Lives on the stack: exec() blocks until the list is closed, and the window is gone before
    // its parent.
    TElShareWCl share(this);
    share.exec();
}
