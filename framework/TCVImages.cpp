/*
 * Loads the framework's picture strips from the program's resources; each call returns a freshly
 * loaded list.
 */
#include "framework/TCVImages.h"

#include "controls/WindowHelpers.h"

// Outside any namespace: the resource's registration function is a global one.
static QList<QPixmap> LoadStrip(const char* name) {
    // Resources linked from a static library are not registered by themselves, so this has to come
    // before the path is read. Repeating it is allowed.
    Q_INIT_RESOURCE(framework);
    QList<QPixmap> images;
    LoadImageStrip(images, QStringLiteral(":/framework/images/") + QLatin1String(name));
    return images;
}

QList<QPixmap> LoadDialogImages() { return LoadStrip("dialogs.png"); }
QList<QPixmap> LoadGridImages() { return LoadStrip("grid.png"); }
QList<QPixmap> LoadNavigatorImages() { return LoadStrip("navigator.png"); }
QList<QPixmap> LoadToolBarImages() { return LoadStrip("toolbar.png"); }

QIcon DialogIcon(const QList<QPixmap>& images, int index) {
    return index >= 0 && index < images.size() ? QIcon(images[index]) : QIcon();
}
