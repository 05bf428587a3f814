/*
 * Builds report fonts in points and converts them to the pixel sizes that pages use.
 */
#include "report/QRTypes.h"

#include <cmath>

QFont QRFont(const char* family, double pointSize, bool bold) {
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QFont QRLayoutFont(const QFont& font) {
    QFont result(font);
    // 10 points give 10 * 1200 / 72, rounded to 167 pixels; a font sized in pixels reports -1 and
    // keeps its size.
    if (font.pointSizeF() > 0) result.setPixelSize(int(std::lround(font.pointSizeF() * QRDotsPerInch / 72.0)));
    result.setHintingPreference(QFont::PreferNoHinting);
    result.setStyleStrategy(QFont::PreferOutline);
    return result;
}
