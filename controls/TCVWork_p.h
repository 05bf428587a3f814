/*
 * Declares the frameless wait window, which paints its own band, text and moon frame. ShowRequest
 * and HideRequest drive two timers, one for the delay before showing and one for the animation,
 * and a click on the button leaves as the CancelClicked signal.
 */
#pragma once
// The work window's widget (see TCVWork.h).

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QTimer>
#include <QWidget>

class QPushButton;

class TCVWorkWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int AnimationInterval = 200;
    static constexpr int ShowDelay = 1000;

    explicit TCVWorkWindow(QWidget* parent = nullptr);

    // Show now, or start the delay before showing.
    void ShowRequest(bool immediately);
    // Stop the delay and the animation and hide.
    void HideRequest();
    void SetCancelVisible(bool visible);
    void SetText(const QString& text);

    QString Text() const { return CurrentText; }
    int Frame() const { return MoonIndex; }
    QPushButton* CancelButton() const { return Cancel; }
    bool ShowPending() const { return ShowTimer.isActive(); }

    // Both corners are inclusive: 279 - 55 + 1 = 225 wide and 59 - 35 + 1 = 25 high.
    static QRect TextRect() { return QRect(QPoint(55, 35), QPoint(279, 59)); }
    static QRect MoonRect() { return QRect(10, 30, 33, 33); }

signals:
    void CancelClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void ShowNow();
    void NextFrame();

    QPushButton* Cancel;
    QTimer ShowTimer;
    QTimer AnimationTimer;
    QList<QPixmap> Moons;
    int MoonIndex = 0;
    QString CurrentText;
    // From the frame's top-left corner to the point of the press.
    QPoint DragOffset;
};
