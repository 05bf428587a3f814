#pragma once
// A text on a band: its caption, or a field of a data source, in a rectangle given in millimetres
// from the band's top-left corner. A word-wrapped label breaks its text into lines at its width (a
// word longer than the width is broken anywhere); an auto-stretching label grows downwards until
// every line shows, and its band grows with it, moving down whatever lies below the label. Without
// stretching, lines that do not fit the label's height are not printed (the first always is).

#include "report/QRTypes.h"

#include <QFont>

#include <string>

class TQRDataSource;

class TQRLabel {
public:
    TQRLabel(std::string name, double left, double top, double width, double height, const QFont& font);

    // The printed text: the field's text when DataSource and DataField are set, else Caption.
    std::string Text() const;

    std::string Name;
    double Left, Top, Width, Height; // millimetres
    std::string Caption;
    QFont Font;
    TQRAlignment Alignment = taLeftJustify;
    bool WordWrap = false;
    bool AutoStretch = false;
    TQRFrame Frame;
    TQRDataSource* DataSource = nullptr;
    std::string DataField;
};
