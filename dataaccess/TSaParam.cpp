/*
 * Holds a parameter's value either as its own variant or as a bound column slot; each setter
 * clears the other source.
 */
#include "dataaccess/TSaParam.h"

TSaParam::TSaParam(std::string name) : FName(std::move(name)), FHidden(!FName.empty() && FName[0] == '_') {}

void TSaParam::SetValue(const TVariant& value) {
    FValue = value;
    FColumn = nullptr;
    FData = nullptr;
}

void TSaParam::BindColumn(const TSaFieldDesc* column, const uint8_t* data) {
    FValue = TVariant::Null();
    FColumn = column;
    FData = data;
}
