/*
 * Draws a strip of record buttons and turns mouse presses into moves of the linked dataset. The
 * data link reports changes of the dataset to UpdateStates, which enables or disables the buttons
 * and repaints. A press only marks a button and may start the repeat timer; the timer's ticks and
 * the release both go through Perform. Hot and Pressed are indexes into Items, so they must be
 * reset whenever the set of buttons changes.
 */
#include "framework/TCVSimpleDBN.h"

#include "framework/TCVFrameworkSettings.h"
#include "framework/TCVImages.h"

#include "db/TDataLink.h"
#include "db/TDataSet.h"

#include <QMouseEvent>
#include <QPainter>

// Passes three kinds of dataset notice to the navigator's UpdateStates. The navigator owns the
// link, so the reference stays valid for the link's life.
class TCVSimpleDBN::TCVSimpleDBNDataLink : public TDataLink {
public:
    explicit TCVSimpleDBNDataLink(TCVSimpleDBN& navigator) : Navigator(navigator) {}

protected:
    void ActiveChanged() override { Navigator.UpdateStates(); }
    void DataSetChanged() override { Navigator.UpdateStates(); }
    void EditingChanged() override { Navigator.UpdateStates(); }

private:
    TCVSimpleDBN& Navigator;
};

namespace {

std::shared_ptr<const QList<QPixmap>> SharedGlyphs() {
    // The weak pointer does not keep the strip alive: it is freed with its last holder, and the
    // next navigator loads it again.
    static std::weak_ptr<const QList<QPixmap>> shared;
    std::shared_ptr<const QList<QPixmap>> strip = shared.lock();
    if (!strip) {
        strip = std::make_shared<const QList<QPixmap>>(LoadNavigatorImages());
        shared = strip;
    }
    return strip;
}

} // namespace

TCVSimpleDBN::TCVSimpleDBN(QWidget* parent)
    : QWidget(parent), Link(std::make_unique<TCVSimpleDBNDataLink>(*this)), Glyphs(SharedGlyphs()) {
    setObjectName("CVSimpleDBN");
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, moves arrive only while a button is held, and the raised edge under the
    // mouse would not appear.
    setMouseTracking(true);
    resize(100, 17);
    Repeat.setTimerType(Qt::PreciseTimer);
    connect(&Repeat, &QTimer::timeout, this, &TCVSimpleDBN::RepeatTick);
    // The buttons must exist before their states can be computed.
    LayoutButtons();
    UpdateStates();
}

// Link is declared first and so destroyed last, after Items; detaching it here keeps later notices
// from reaching members that are gone.
TCVSimpleDBN::~TCVSimpleDBN() { Link->SetDataSource(nullptr); }

TDataSource* TCVSimpleDBN::DataSource() const { return Link->DataSource(); }

void TCVSimpleDBN::SetDataSource(TDataSource* source) {
    Link->SetDataSource(source);
    UpdateStates();
}

void TCVSimpleDBN::SetBtns(TDBNBtns value) {
    // Bits beyond the five known buttons are dropped before the comparison.
    value &= AllBtns;
    if (value == Shown) return;
    Shown = value;
    StopRepeat();
    // Both index the old list, where the same number may mean another button.
    Hot = Pressed = -1;
    LayoutButtons();
    UpdateStates();
    update();
}

// The shown buttons share the control equally; what the division leaves over stays empty.
void TCVSimpleDBN::LayoutButtons() {
    std::vector<TCVSimpleDBNBtn> items;
    for (int kind = dbBOF; kind <= dbRefresh; ++kind)
        if (Shown & (1u << kind)) items.push_back({TDBNBtn(kind), false, QRect()});
    const int count = int(items.size());
    // Guards the division below when no button is shown. At 100 by 17, five buttons get 20 pixels
    // each; three get 33 and leave one pixel empty. A square control stacks its buttons.
    if (count > 0) {
        const bool across = width() > height();
        const int size = (across ? width() : height()) / count;
        for (int i = 0; i < count; ++i)
            items[size_t(i)].Rect = across ? QRect(i * size, 0, size, height()) : QRect(0, i * size, width(), size);
    }
    // States are carried over by position, since a resize does not call UpdateStates. When SetBtns
    // changes the set, its UpdateStates call corrects them by kind.
    for (size_t i = 0; i < items.size() && i < Items.size(); ++i) items[i].Enabled = Items[i].Enabled;
    Items = std::move(items);
}

void TCVSimpleDBN::UpdateStates() {
    TDataSet* ds = Link->DataSet();
    const bool active = Link->Active() && ds;
    bool changed = false;
    for (TCVSimpleDBNBtn& item : Items) {
        bool enabled = false;
        if (active) {
            switch (item.Kind) {
            case dbBOF:
            case dbPrev: enabled = !ds->Bof(); break;
            case dbNext:
            case dbEOF: enabled = !ds->Eof(); break;
            case dbRefresh: enabled = true; break;
            }
        }
        if (enabled != item.Enabled) {
            item.Enabled = enabled;
            changed = true;
        }
    }
    if (changed) update();
}

int TCVSimpleDBN::ButtonAt(const QPoint& pos) const {
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].Rect.contains(pos)) return int(i);
    return -1;
}

void TCVSimpleDBN::Perform(TDBNBtn kind) {
    TDataSet* ds = Link->DataSet();
    // The dataset may have been closed or detached since the button was enabled.
    if (!Link->Active() || !ds) return;
    try {
        switch (kind) {
        case dbBOF: ds->First(); break;
        case dbPrev: ds->Prior(); break;
        case dbNext: ds->Next(); break;
        case dbEOF: ds->Last(); break;
        case dbRefresh: ds->Refresh(); break;
        }
    } catch (...) {
        // The repeat ends before the error is reported, so a held button does not raise it again
        // at each tick.
        StopRepeat();
        Pressed = -1;
        ReportException(std::current_exception());
    }
}

void TCVSimpleDBN::RepeatTick() {
    // A step that reaches the end of the data disables the button through the data link, and the
    // next tick then stops the timer.
    if (Pressed < 0 || Pressed >= int(Items.size()) || !Items[size_t(Pressed)].Enabled) {
        StopRepeat();
        return;
    }
    // Replaces the longer first delay. A button held for 750 ms steps at 500, 600 and 700 ms, and
    // once more on release.
    Repeat.setInterval(RepeatInterval);
    Perform(Items[size_t(Pressed)].Kind);
}

void TCVSimpleDBN::StopRepeat() { Repeat.stop(); }

void TCVSimpleDBN::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    for (size_t i = 0; i < Items.size(); ++i) {
        const TCVSimpleDBNBtn& item = Items[i];
        const QRect r = item.Rect;
        if (item.Enabled && (int(i) == Pressed || int(i) == Hot)) {
            // A sunken edge while pressed, a raised one under the mouse.
            painter.setPen(palette().color(int(i) == Pressed ? QPalette::Dark : QPalette::Light));
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.setPen(palette().color(int(i) == Pressed ? QPalette::Light : QPalette::Dark));
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
        }
        // The kind is the index into the strip, so the glyphs must be in the order of TDBNBtn. A
        // button without a glyph keeps only its edges.
        if (item.Kind >= Glyphs->size()) continue;
        const QPixmap& glyph = (*Glyphs)[item.Kind];
        const QIcon::Mode mode = item.Enabled ? QIcon::Normal : QIcon::Disabled;
        const QPixmap shown = QIcon(glyph).pixmap(glyph.size(), devicePixelRatioF(), mode);
        // Centres the glyph, one pixel further right and down while pressed: 10 pixels in a button
        // 20 wide start at 5, or at 6 when pressed.
        const QPoint at(r.left() + (r.width() - glyph.width()) / 2 + (int(i) == Pressed ? 1 : 0),
                        r.top() + (r.height() - glyph.height()) / 2 + (int(i) == Pressed ? 1 : 0));
        painter.drawPixmap(at, shown);
    }
}

void TCVSimpleDBN::resizeEvent(QResizeEvent*) { LayoutButtons(); }

void TCVSimpleDBN::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int at = ButtonAt(event->position().toPoint());
    if (at < 0 || !Items[size_t(at)].Enabled) return;
    Pressed = at;
    const TDBNBtn kind = Items[size_t(at)].Kind;
    // Only the single steps repeat; the other actions wait for the release.
    if (kind == dbPrev || kind == dbNext) {
        Repeat.setInterval(RepeatDelay);
        Repeat.start();
    }
    update();
}

void TCVSimpleDBN::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The press is cleared before Perform runs, so nothing that happens during the action finds a
    // button still held. The button that was pressed counts, not the one under the pointer, and
    // its enabled state is checked again.
    const int pressed = Pressed;
    Pressed = -1;
    StopRepeat();
    update();
    if (pressed >= 0 && pressed < int(Items.size()) && Items[size_t(pressed)].Enabled)
        Perform(Items[size_t(pressed)].Kind);
}

void TCVSimpleDBN::mouseMoveEvent(QMouseEvent* event) {
    const int at = ButtonAt(event->position().toPoint());
    if (at != Hot) {
        Hot = at;
        update();
    }
}

void TCVSimpleDBN::leaveEvent(QEvent*) {
    Hot = -1;
    // Leaving cancels the press, so a later release performs nothing.
    Pressed = -1;
    StopRepeat();
    update();
}
