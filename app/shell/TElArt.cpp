/*
 * Draws a compiled-in SVG into a new pixmap over a chosen background; the public functions only
 * pick the name, size and colour.
 */
#include "shell/TElArt.h"

#include <QPainter>
#include <QSvgRenderer>

// The pictures are compiled into this static library; their registration must be pulled in.
static void InitShellResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(shell);
        return true;
    }();
    (void)done;
}

namespace {

QPixmap Render(const QString& name, const QSize& size, const QColor& background) {
    // Must precede the renderer, which looks the name up among the registered resources.
    InitShellResources();
    QPixmap picture(size);
    // A new QPixmap holds undefined pixels until filled.
    picture.fill(background);
    QSvgRenderer art(name);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    art.render(&painter);
    return picture;
}

} // namespace

QPixmap ProgramPicture() { return Render(":/shell/images/splash.svg", QSize(350, 198), Qt::white); }

QPixmap ProgramIcon(int size) { return Render(":/shell/images/garagio.svg", QSize(size, size), Qt::transparent); }
