/*
 * Shows a title and two text columns of statistics in a modal window. The Show methods get the
 * texts from Figures, put them into the labels through Fill and only then run the dialog. There is
 * no Qt layout: a size change goes through resizeEvent to Place, which computes the geometry of
 * the labels and the button. On showing, WidenToText enlarges the window if the texts need it, and
 * that resize leads to Place again.
 */
#include "shell/TElStatWCl.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>

namespace {

constexpr int Margin = 8;
constexpr int TitleHeight = 44;
constexpr int ButtonGap = 15;
constexpr int ColumnGap = 10;

// The figures come with CR LF line ends; a label needs only the LF, and the captions and values
// must break at the same lines to stay level.
QString Lines(const std::string& text) { return QString::fromStdString(text).replace("\r\n", "\n"); }

} // namespace

TElStatWCl::TElStatWCl(TSaDb& db, QWidget* parent)
    : TElWindow<QDialog>(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowCloseButtonHint),
      Figures(db) {
    setObjectName("ElStatWCl");
    RememberLayout = true;
    setWindowTitle("Статистика");

    oCVLTitle = new QLabel(this);
    oCVLTitle->setObjectName("oCVLTitle");
    oCVLTitle->setWordWrap(true);
    oCVLTitle->setFrameStyle(QFrame::Box | QFrame::Sunken);
    oCVLTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    oCVLTitle->setMargin(4);
    QFont bold = oCVLTitle->font();
    bold.setBold(true);
    oCVLTitle->setFont(bold);

    oCVL1 = new QLabel(this);
    oCVL1->setObjectName("oCVL1");
    oCVL1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    oCVL1->setAlignment(Qt::AlignRight | Qt::AlignTop);
    oCVL1->setMargin(4);
    oCVL2 = new QLabel(this);
    oCVL2->setObjectName("oCVL2");
    oCVL2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    oCVL2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    oCVL2->setMargin(4);
    oCVL2->setTextInteractionFlags(Qt::TextSelectableByMouse);

    oBtnClose = new QPushButton("&Закрыть", this);
    oBtnClose->setObjectName("oBtnClose");
    oBtnClose->setDefault(true);
    oBtnClose->setAutoDefault(true);
    connect(oBtnClose, &QPushButton::clicked, this, &QDialog::reject);

    setMinimumSize(360, 240);
    resize(480, 330);
}

void TElStatWCl::ShowAll() {
    Fill(Figures.ShowAll());
    exec();
}

void TElStatWCl::ShowDay(int dayId, TDateTime date) {
    Fill(Figures.ShowDay(dayId, date));
    exec();
}

void TElStatWCl::ShowCar(int carId, const std::string& carNum, const std::string& carOwner,
                         const std::string& carFirm) {
    Fill(Figures.ShowCar(carId, carNum, carOwner, carFirm));
    exec();
}

void TElStatWCl::Fill(const TElStatText& text) {
    oCVLTitle->setText(Lines(text.Title));
    oCVL1->setText(Lines(text.Captions));
    oCVL2->setText(Lines(text.Values));
}

void TElStatWCl::showEvent(QShowEvent* event) {
    // The base class goes first, so that any size it sets is in place before WidenToText compares
    // against it.
    TElWindow<QDialog>::showEvent(event);
    WidenToText();
}

void TElStatWCl::WidenToText() {
    const QSize captions = oCVL1->sizeHint();
    const QSize values = oCVL2->sizeHint();
    const QSize button = oBtnClose->sizeHint();
    // The columns share the width equally, so the wider text counts twice: hints of 200 and 300
    // pixels ask for 16 + 600 = 616.
    int wantedWidth = 2 * Margin + 2 * std::max(captions.width(), values.width());
    // The sum mirrors the vertical steps in Place; a change to the spacing there has to be made
    // here as well.
    int wantedHeight = 2 * Margin + TitleHeight + std::max(captions.height(), values.height()) + ColumnGap +
                       button.height() + ButtonGap;
    if (const QScreen* shown = screen()) {
        wantedWidth = std::min(wantedWidth, shown->availableGeometry().width());
        wantedHeight = std::min(wantedHeight, shown->availableGeometry().height());
    }
    // Each side takes the larger of wanted and present size: wanting 616 by 300 in a 480 by 330
    // window gives 616 by 330.
    if (wantedWidth > width() || wantedHeight > height())
        resize(std::max(wantedWidth, width()), std::max(wantedHeight, height()));
}

void TElStatWCl::resizeEvent(QResizeEvent* event) {
    TElWindow<QDialog>::resizeEvent(event);
    Place();
}

// Works from the button upwards and the title downwards; the columns get what lies between. In a
// 480 by 330 window with a button of 90 by 26, the button stands at (375, 289), the title is 464
// wide, and both columns are 232 wide and run from y 60 to 279.
void TElStatWCl::Place() {
    const QSize button = oBtnClose->sizeHint().expandedTo(QSize(90, 0));
    oBtnClose->setGeometry(width() - ButtonGap - button.width(), height() - ButtonGap - button.height(), button.width(),
                           button.height());
    oCVLTitle->setGeometry(Margin, Margin, width() - 2 * Margin, TitleHeight);
    // QRect::bottom() is one less than top plus height, hence the 1: 51 + 1 + 8 = 60.
    const int top = oCVLTitle->geometry().bottom() + 1 + Margin;
    const int bottom = oBtnClose->y() - ColumnGap;
    const int half = oCVLTitle->width() / 2;
    oCVL1->setGeometry(Margin, top, half, bottom - top);
    // The value column takes the remainder, so an odd title width of 465 splits into 232 and 233
    // without a gap.
    oCVL2->setGeometry(Margin + half, top, oCVLTitle->width() - half, bottom - top);
}
