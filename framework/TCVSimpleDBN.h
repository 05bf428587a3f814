#pragma once
// The small record navigator under every grid panel and in the hot list: up to five buttons
// (first, previous, next, last, refresh) that share the control's width (side by side when it is
// wider than high, else stacked). It watches the dataset through a data link of one record: first
// and previous are enabled unless the dataset is at its beginning, next and last unless at its
// end, refresh always; without an open dataset all are disabled. It repaints only when a state
// changed.
//
// Mouse: pressing an enabled button sinks it; releasing performs its action while it is still
// enabled. Previous and next repeat while held: the first step after 500 ms, then one every 100 ms
// (and the release adds one more). The navigator takes no focus: the grid beside it has the keys.
// All navigators share one glyph strip, made by the first and freed with the last.

#include <QList>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class TDataSource;

enum TDBNBtn { dbBOF, dbPrev, dbNext, dbEOF, dbRefresh };
using TDBNBtns = unsigned; // bit (1 << TDBNBtn) per shown button

class TCVSimpleDBN : public QWidget {
    Q_OBJECT
public:
    static constexpr TDBNBtns AllBtns = 0x1F;
    static constexpr int RepeatDelay = 500;
    static constexpr int RepeatInterval = 100;

    explicit TCVSimpleDBN(QWidget* parent = nullptr);
    ~TCVSimpleDBN() override;

    TDBNBtns Btns() const { return Shown; }
    void SetBtns(TDBNBtns value);
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);

    // The shown buttons in order, with their state (for painting and tests).
    struct TCVSimpleDBNBtn {
        TDBNBtn Kind;
        bool Enabled = false;
        QRect Rect;
    };
    const std::vector<TCVSimpleDBNBtn>& Buttons() const { return Items; }
    // The button at a point of the control; -1 over none.
    int ButtonAt(const QPoint& pos) const;

    QSize sizeHint() const override { return QSize(100, 17); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class TCVSimpleDBNDataLink;
    friend class TCVSimpleDBNDataLink;

    void LayoutButtons();
    void UpdateStates();
    void Perform(TDBNBtn kind);
    void RepeatTick();
    void StopRepeat();

    std::unique_ptr<TCVSimpleDBNDataLink> Link;
    TDBNBtns Shown = AllBtns;
    std::vector<TCVSimpleDBNBtn> Items;
    int Hot = -1;
    int Pressed = -1;
    QTimer Repeat;
    std::shared_ptr<const QList<QPixmap>> Glyphs;
};
