#pragma once
// One generated page: texts at their baselines and lines, in dots from the paper's top-left corner.

#include <QFont>
#include <QLineF>
#include <QPointF>
#include <QString>

#include <vector>

struct TQRText {
    QPointF Baseline;
    QString Text;
    QFont Font; // a layout font (QRLayoutFont)
};

struct TQRLine {
    QLineF Line;
    double Width; // dots
};

struct TQRPageContent {
    std::vector<TQRText> Texts;
    std::vector<TQRLine> Lines;
};
