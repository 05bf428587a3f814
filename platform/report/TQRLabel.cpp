/*
 * Resolves a label's text at the moment of asking: a bound field wins over the caption, and past
 * the last record gives an empty text.
 */
#include "report/TQRLabel.h"

#include "report/TQRDataSource.h"

#include <utility>

TQRLabel::TQRLabel(std::string name, double left, double top, double width, double height, const QFont& font)
    : Name(std::move(name)), Left(left), Top(top), Width(width), Height(height), Font(font) {}

std::string TQRLabel::Text() const {
    if (DataSource && !DataField.empty()) return DataSource->Eof() ? std::string() : DataSource->FieldText(DataField);
    return Caption;
}
