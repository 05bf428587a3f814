#pragma once
// What every extended edit of the program shares: the built-in button pictures (loaded on first
// need) and the one timer that blinks the focus frame of the check box that has the focus. Made by
// the first extension and freed with the last one.

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

class TCVEditExtension;

class TCVEditShared {
public:
    // The shared object, made for the first user; each Acquire is matched by one Release.
    static TCVEditShared* Acquire();
    static void Release();

    const QList<QPixmap>& ButtonImages();
    // The edit whose check-box frame blinks now (one at a time).
    void StartCaret(TCVEditExtension* owner);
    // False when another edit's frame blinks.
    bool StopCaret(TCVEditExtension* owner);

private:
    TCVEditShared();

    QList<QPixmap> Images;
    bool ImagesLoaded = false;
    QTimer CaretTimer;
    QPointer<TCVEditExtension> CaretOwner;
};
