#pragma once
// One field of a dataset: the value of one column in the dataset's active record (or in the record
// the dataset's temporary state points at), with its display properties.
//
// Values pass through the dataset's GetFieldData/SetFieldData in the native kind of the field type
// (TFieldType.h); the As* accessors convert, texts in the process formats (decimal ".", dates
// "dd.mm.yyyy", times in the long time format). Writing needs the dataset in edit or insert state;
// ReadOnly is a hint for editing controls (CanModify) and does not stop code from setting a value.
//
// Text and DisplayText go through OnGetText when it is assigned, SetText through OnSetText: that is
// how value maps show other texts than the stored ones. AsString always gives the stored value.
// Changing a display property (label, width, visibility) tells the linked controls to lay out again.

#include "db/DbTypes.h"
#include "db/TFieldType.h"
#include "db/TVariant.h"

#include <functional>
#include <string>

class TDataSet;
class TFieldDef;

class TField {
public:
    TField(TDataSet& dataSet, const TFieldDef& def, int index);
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TDataSet& DataSet() const { return Owner; }
    const std::string& FieldName() const { return Name; }
    // 1-based number of the column in the dataset's result.
    int FieldNo() const { return No; }
    // Position in the dataset's field list.
    int Index() const { return Position; }
    TFieldType DataType() const { return Type; }
    int Size() const { return FieldSize; }
    int Precision() const { return FieldPrecision; }
    bool IsBlob() const { return IsBlobFieldType(Type); }

    // The label controls show; DisplayName is the label, or the field name while the label is empty.
    const std::string& DisplayLabel() const { return Label.empty() ? Name : Label; }
    void SetDisplayLabel(const std::string& value);
    const std::string& DisplayName() const { return DisplayLabel(); }
    // Width in characters; by default from the type (the size of a string).
    int DisplayWidth() const;
    void SetDisplayWidth(int value);
    bool Visible() const { return IsVisible; }
    void SetVisible(bool value);
    bool Required() const { return IsRequired; }
    void SetRequired(bool value) { IsRequired = value; }
    bool ReadOnly() const { return IsReadOnly; }
    void SetReadOnly(bool value) { IsReadOnly = value; }
    // Whether an editing control may change the value: not read-only and the dataset can modify.
    bool CanModify() const;

    bool IsNull() const;
    TVariant AsVariant() const;
    std::string AsString() const;
    int32_t AsInteger() const;
    int64_t AsLargeInt() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    TBcd AsBCD() const;

    void SetAsVariant(const TVariant& value);
    // Empty text makes a non-string field Null; a string longer than Size is cut to Size bytes.
    void SetAsString(const std::string& value);
    void SetAsInteger(int32_t value) { SetAsVariant(TVariant(value)); }
    void SetAsLargeInt(int64_t value) { SetAsVariant(TVariant(value)); }
    void SetAsFloat(double value) { SetAsVariant(TVariant(value)); }
    void SetAsDateTime(TDateTime value) { SetAsVariant(TVariant::FromDateTime(value)); }
    void SetAsBoolean(bool value) { SetAsVariant(TVariant(value)); }
    void SetAsBCD(const TBcd& value) { SetAsVariant(TVariant(value)); }
    void Clear() { SetAsVariant(TVariant::Null()); }

    // The text for display and the text for editing; both through OnGetText when assigned.
    std::string DisplayText() const { return GetText(true); }
    std::string Text() const { return GetText(false); }
    // Input from an editing control: through OnSetText when assigned, else SetAsString.
    void SetText(const std::string& value);

    // The value before and after the pending change of the record (cached updates): the dataset
    // reads them in its dsOldValue / dsNewValue states.
    TVariant OldValue() const;
    TVariant NewValue() const;

    using TFieldGetTextEvent = std::function<void(TField& sender, std::string& text, bool displayText)>;
    using TFieldSetTextEvent = std::function<void(TField& sender, const std::string& text)>;
    using TFieldNotifyEvent = std::function<void(TField& sender)>;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;
    // After the value changed in the record.
    TFieldNotifyEvent OnChange;

private:
    friend class TDataSet;
    // The value in the field's native kind; Null when there is none.
    TVariant GetData() const;
    std::string GetText(bool displayText) const;
    // The stored value as text; displayText picks the display form of dates and numbers.
    std::string ValueText(bool displayText) const;
    TVariant ToNative(const TVariant& value) const;
    void CheckRange(const TVariant& value, int64_t min, int64_t max) const;
    void LayoutChanged();

    TDataSet& Owner;
    std::string Name;
    int No;
    int Position;
    TFieldType Type;
    int FieldSize;
    int FieldPrecision;
    std::string Label;
    int Width = 0;
    bool IsVisible = true;
    bool IsRequired;
    bool IsReadOnly = false;
};
