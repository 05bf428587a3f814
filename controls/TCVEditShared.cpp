/*
 * Counts the users of one shared object and lends its blink timer to a single owner at a time.
 */
#include "controls/TCVEditShared.h"

#include "controls/TCVEditExtension.h"
#include "controls/WindowHelpers.h"

#include <QApplication>

#include <memory>

namespace {

std::unique_ptr<TCVEditShared> Instance;
int Users = 0;

} // namespace

TCVEditShared::TCVEditShared() {
    // One tick lasts half the flash time, but at least 100 ms: 1000 gives 500, and 0 gives 100.
    CaretTimer.setInterval(qMax(QApplication::cursorFlashTime() / 2, 100));
    QObject::connect(&CaretTimer, &QTimer::timeout, [this] {
        if (CaretOwner) CaretOwner->BlinkCaret();
    });
}

TCVEditShared* TCVEditShared::Acquire() {
    if (!Instance) Instance.reset(new TCVEditShared);
    ++Users;
    return Instance.get();
}

void TCVEditShared::Release() {
    if (--Users == 0) Instance.reset();
}

const QList<QPixmap>& TCVEditShared::ButtonImages() {
    if (!ImagesLoaded) {
        LoadImageStrip(Images, QStringLiteral(":/controls/images/buttons.png"));
        ImagesLoaded = true;
    }
    return Images;
}

void TCVEditShared::StartCaret(TCVEditExtension* owner) {
    CaretOwner = owner;
    CaretTimer.start();
}

bool TCVEditShared::StopCaret(TCVEditExtension* owner) {
    // Only the current owner may stop the timer, so a late call from a previous owner does not end
    // the new one's blinking.
    if (CaretOwner != owner) return false;
    CaretOwner = nullptr;
    CaretTimer.stop();
    return true;
}
