#include "framework/TCVImages.h"

#include "controls/WindowHelpers.h"

QList<QPixmap> LoadDialogImages() {
    Q_INIT_RESOURCE(framework);
    QList<QPixmap> images;
    LoadImageStrip(images, QStringLiteral(":/framework/images/dialogs.png"));
    return images;
}

QIcon DialogIcon(const QList<QPixmap>& images, int index) {
    return index >= 0 && index < images.size() ? QIcon(images[index]) : QIcon();
}
