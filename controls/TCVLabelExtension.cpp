/*
 * Extends a QLabel from outside by filtering its events. Paint events go to Paint when a shape or
 * display option needs it, and otherwise stay with the label. Resizes, moves, clicks and changes
 * of visibility are passed to the edit properties, which SetOpts creates and drops with loCanEdit.
 * Changes of options, shape and style end in a repaint, after the automatic height has been
 * applied where it is on.
 */
#include "controls/TCVLabelExtension.h"

#include "controls/TCVEditLabelExtension.h"
#include "controls/TCVEditProperties.h"
#include "controls/WindowHelpers.h"
#include "controls/base/Helpers.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <stdexcept>

namespace {

// Bit flags, so one int can name several sides; sdAll is 1 + 2 + 4 + 8.
enum TSide { sdLeft = 1, sdTop = 2, sdRight = 4, sdBottom = 8, sdAll = 15 };
enum TEdgeLine { elnNone, elnRaisedOuter, elnSunkenOuter, elnRaisedInner, elnSunkenInner };

// One-pixel ring of an edge: top-left and bottom-right colours by the line's kind.
void EdgeRing(QPainter& p, const QRect& r, TEdgeLine line, int sides, const QPalette& pal) {
    QColor tl;
    QColor br;
    switch (line) {
    case elnRaisedOuter:
        tl = pal.color(QPalette::Light);
        br = pal.color(QPalette::Shadow);
        break;
    case elnSunkenOuter:
        tl = pal.color(QPalette::Dark);
        br = pal.color(QPalette::Light);
        break;
    case elnRaisedInner:
        tl = pal.color(QPalette::Midlight);
        br = pal.color(QPalette::Dark);
        break;
    case elnSunkenInner:
        tl = pal.color(QPalette::Shadow);
        br = pal.color(QPalette::Midlight);
        break;
    default: return;
    }
    if (sides & sdTop) {
        p.setPen(tl);
        p.drawLine(r.left(), r.top(), r.right(), r.top());
    }
    if (sides & sdLeft) {
        p.setPen(tl);
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    }
    // Bottom and right come after top and left, so on a full ring the shared top-right and
    // bottom-left corners take the bottom-right colour.
    if (sides & sdBottom) {
        p.setPen(br);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
    if (sides & sdRight) {
        p.setPen(br);
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    }
}

// Draws the edge of a style on the given sides of the rectangle.
void DrawEdge(QPainter& p, const QRect& r, TCVLabelStyle style, int sides, const QPalette& pal) {
    TEdgeLine outer = elnNone;
    TEdgeLine inner = elnNone;
    switch (style) {
    case lsSimple: {
        p.setPen(pal.color(QPalette::Dark));
        if (sides & sdTop) p.drawLine(r.topLeft(), r.topRight());
        if (sides & sdLeft) p.drawLine(r.topLeft(), r.bottomLeft());
        if (sides & sdBottom) p.drawLine(r.bottomLeft(), r.bottomRight());
        if (sides & sdRight) p.drawLine(r.topRight(), r.bottomRight());
        return;
    }
    case lsBump:
        outer = elnRaisedOuter;
        inner = elnSunkenInner;
        break;
    case lsRaiseIn: inner = elnRaisedInner; break;
    case lsSunkIn: inner = elnSunkenInner; break;
    case lsRaiseOut: outer = elnRaisedOuter; break;
    case lsSunkOut: outer = elnSunkenOuter; break;
    case lsEtch:
        outer = elnSunkenOuter;
        inner = elnRaisedInner;
        break;
    case lsRaise:
        outer = elnRaisedOuter;
        inner = elnRaisedInner;
        break;
    case lsSunk:
        outer = elnSunkenOuter;
        inner = elnSunkenInner;
        break;
    }
    if (outer != elnNone && inner != elnNone) {
        EdgeRing(p, r, outer, sides, pal);
        // The inner ring moves in by one pixel only along sides that are drawn. With sdBottom
        // alone on a rectangle 20 high, the outer line lies at y = 19 and the inner one at y = 18,
        // both at full width.
        const QRect in = r.adjusted(sides & sdLeft ? 1 : 0, sides & sdTop ? 1 : 0, sides & sdRight ? -1 : 0,
                                    sides & sdBottom ? -1 : 0);
        EdgeRing(p, in, inner, sides, pal);
    } else {
        EdgeRing(p, r, outer != elnNone ? outer : inner, sides, pal);
    }
}

int SidesOf(TCVLabelShape shape) {
    switch (shape) {
    case lshBottom: return sdBottom;
    case lshRect: return sdAll;
    case lshTop: return sdTop;
    case lshLeft: return sdLeft;
    case lshRight: return sdRight;
    // lshNone has no sides; lshHLine also ends here, but Paint handles it before asking.
    default: return 0;
    }
}

} // namespace

TCVLabelExtension::TCVLabelExtension(QLabel* label) : QObject(label), LabelWidget(label) {
    if (!label) throw std::runtime_error("Неверный родитель");
    label->installEventFilter(this);
}

TCVLabelExtension::~TCVLabelExtension() {
    EditProperties.reset(); // detaches from the editor first
    LabelWidget->removeEventFilter(this);
    LabelWidget->update();
}

void TCVLabelExtension::Assign(const TCVLabelExtension& other) {
    Shape = other.Shape;
    Style = other.Style;
    OnChange = other.OnChange;
    OnResize = other.OnResize;
    // Comes after shape and style because the automatic height depends on both, and before the
    // edit properties are copied because it creates or drops them.
    SetOpts(other.Options);
    if (EditProperties && other.EditProperties) EditProperties->Assign(*other.EditProperties);
}

void TCVLabelExtension::SetOpts(TCVLabelOpts value) {
    Options = value;
    // Existing edit properties survive a change of other options; they are created only when
    // loCanEdit is newly set.
    if (HasOpt(loCanEdit) && !EditProperties) EditProperties = CreateEditProperties();
    else if (!HasOpt(loCanEdit)) EditProperties.reset();
    if (HasOpt(loAutoHeight)) ApplyAutoHeight();
    LabelWidget->update();
}

void TCVLabelExtension::SetCVShape(TCVLabelShape value) {
    Shape = value;
    if (HasOpt(loAutoHeight)) ApplyAutoHeight();
    LabelWidget->update();
}

void TCVLabelExtension::SetCVStyle(TCVLabelStyle value) {
    Style = value;
    if (HasOpt(loAutoHeight)) ApplyAutoHeight();
    LabelWidget->update();
}

std::unique_ptr<TCVEditProperties> TCVLabelExtension::CreateEditProperties() {
    return std::make_unique<TCVEditProperties>(LabelWidget);
}

bool TCVLabelExtension::CheckBoxMode() const {
    return HasOpt(loCheckBox) || (EditProperties && EditProperties->EnterLimitation == elCheckBox);
}

bool TCVLabelExtension::PaintsItself() const {
    return Shape != lshNone || HasOpt(loEllipsis) || HasOpt(loPassword) || CheckBoxMode();
}

int TCVLabelExtension::AutoHeight() const {
    const int border = 1; // the system's border height
    // A font 16 high gives 24 for lshRect with lsEtch, but 22 for the same shape with lsSimple,
    // and 22 for lshHLine in whatever style.
    const bool framed = Shape != lshNone && Shape != lshHLine && Style != lsSimple;
    return QFontMetrics(LabelWidget->font()).height() + (framed ? 8 : 6) * border;
}

void TCVLabelExtension::ApplyAutoHeight() {
    const int height = AutoHeight();
    // Stops here when the height already fits, so OnResize is not called for nothing.
    if (height == LabelWidget->height()) return;
    LabelWidget->resize(LabelWidget->width(), height);
    // A hidden label gets its resize event only when shown; the owner hears of it now.
    if (!LabelWidget->isVisible() && OnResize) OnResize(LabelWidget);
}

void TCVLabelExtension::CaptionChanged(const QString& old) {
    // Compares with the label's current text, so the new caption must be set before this call, as
    // TCVLabel::SetCaption does.
    if (old == LabelWidget->text()) return;
    if (EditProperties) EditProperties->CaptionChanged();
    if (OnChange) OnChange(LabelWidget);
}

void TCVLabelExtension::Paint(QPainter& p) {
    QRect r = LabelWidget->rect();
    const QPalette& pal = LabelWidget->palette();
    const bool check = CheckBoxMode();
    // Check-box mode fills the background even when the label is otherwise transparent.
    if (LabelWidget->autoFillBackground() || check) p.fillRect(r, pal.color(LabelWidget->backgroundRole()));

    const Qt::Alignment align = LabelWidget->alignment();
    int flags = int(align & Qt::AlignHorizontal_Mask) | Qt::TextExpandTabs;
    if (LabelWidget->wordWrap()) flags |= Qt::TextWordWrap;
    // TextSingleLine treats line breaks as spaces, so a vertically centred caption is not broken
    // at them. QLabel is vertically centred by default, which makes this the usual branch.
    if (align & Qt::AlignVCenter) flags |= Qt::AlignVCenter | Qt::TextSingleLine;
    else flags |= int(align & Qt::AlignVertical_Mask);

    QString text = LabelWidget->text();
    // One asterisk per UTF-16 unit: "abc" becomes "***". The line position and the ellipsis below
    // work on the masked text, while the check mark still reads the real caption.
    if (HasOpt(loPassword)) text = QString(text.size(), '*');

    if (Shape == lshHLine) {
        const int textWidth = text.isEmpty() ? 0 : p.fontMetrics().horizontalAdvance(text);
        const int mid = r.height() / 2;
        // The line starts 4 pixels after the text and runs to the right edge. For a text 40 wide
        // in a label of 100 by 21 it spans x = 44 to 99 at y = 10; a style with two rings adds its
        // inner line at y = 11.
        DrawEdge(p, QRect(QPoint(textWidth + 4, mid), QPoint(r.right(), mid + 1)), Style, sdTop, pal);
    } else if (const int sides = SidesOf(Shape)) {
        DrawEdge(p, r, Style, sides, pal);
        // Styles other than lsSimple reserve two pixels on each drawn side, including those with a
        // single ring, so the text does not shift between them.
        const int d = Style == lsSimple ? 1 : 2;
        r.adjust(sides & sdLeft ? d : 0, sides & sdTop ? d : 0, sides & sdRight ? -d : 0, sides & sdBottom ? -d : 0);
    }

    p.setFont(LabelWidget->font());
    p.setPen(pal.color(LabelWidget->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    if (check) {
        // Grows the area again by more than or as much as the frame took, to give the mark room.
        r.adjust(-2, -2, 2, 2);
        if (TextIsTrue(LabelWidget->text().toStdString())) DrawCheckMark(p, r, pal.color(QPalette::WindowText));
        return;
    }
    // Elision yields a single line, so a wrapping label is left whole. The width is what remains
    // inside the frame.
    if (HasOpt(loEllipsis) && !LabelWidget->wordWrap())
        text = p.fontMetrics().elidedText(text, Qt::ElideMiddle, r.width());
    p.drawText(r, flags, text);
}

bool TCVLabelExtension::eventFilter(QObject* watched, QEvent* event) {
    if (watched != LabelWidget) return false;
    switch (event->type()) {
    case QEvent::Paint:
        if (!PaintsItself()) return false;
        {
            QPainter p(LabelWidget);
            Paint(p);
        }
        // Reporting the event as handled keeps QLabel from painting its own text over this one.
        return true;
    case QEvent::FontChange:
        // The label already has the new font when this event arrives, so the height is measured
        // with it.
        if (HasOpt(loAutoHeight)) ApplyAutoHeight();
        return false;
    case QEvent::Resize:
    case QEvent::Move:
        if (EditProperties) EditProperties->BoundsChanged();
        // OnResize is called for moves as well as for size changes.
        if (OnResize) OnResize(LabelWidget);
        return false;
    case QEvent::MouseButtonPress:
    // Qt sends a double-click event in place of the second press, so both must reach the editor. A
    // click that Clicked takes is hidden from the label.
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::LeftButton && EditProperties && EditProperties->Clicked(m->position().toPoint()))
            return true;
        return false;
    }
    // These report the label's own shown or hidden state, even while its parent is not visible.
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::EnabledChange:
        if (EditProperties) EditProperties->EditabilityChanged();
        return false;
    default: return false;
    }
}
