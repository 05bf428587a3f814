#pragma once
// A data-aware text: a TCVLabel that shows one field of the active record of its data source. With
// its extension (TCVDBTextExtension) it becomes an editable value cell: clicking it, or walking to
// it, places the window's shared data-aware editor (TCVDBEdit) over it, and the editor writes the
// edited text into the field.
//
// The text shown is the field's display text; a Boolean field shows "1" or "0", as the check-box
// labels want it (empty for Null).

#include "framework/TCVDBEditProperties.h"

#include "controls/TCVLabel.h"
#include "db/TFieldDataLink.h"

#include <QPointer>

#include <string>

class TDataSource;
class TField;

// The extension of a data-aware text: an editable-label extension whose edit properties are the
// data-aware ones; DisplayLabel is the caption label that belongs to the value, if any.
class TCVDBTextExtension : public TCVLabelExtension {
    Q_OBJECT
public:
    explicit TCVDBTextExtension(QLabel* label) : TCVLabelExtension(label) {}

    TCVDBEditProperties* DBEditProperties() const { return static_cast<TCVDBEditProperties*>(CVEditProperties()); }
    QPointer<QLabel> DisplayLabel;

protected:
    std::unique_ptr<TCVEditProperties> CreateEditProperties() override;
};

class TCVDBText : public TCVLabel {
    Q_OBJECT
public:
    explicit TCVDBText(QWidget* parent = nullptr);
    ~TCVDBText() override;

    TDataSource* DataSource() const { return Link.DataSource(); }
    void SetDataSource(TDataSource* source) { Link.SetDataSource(source); }
    const std::string& DataField() const { return Link.FieldName(); }
    void SetDataField(const std::string& name) { Link.SetFieldName(name); }
    // The bound field; none while the data source is inactive or has no such field.
    TField* Field() const { return Link.Field(); }

    TCVDBTextExtension* CVExtension() const { return static_cast<TCVDBTextExtension*>(TCVLabel::CVExtension()); }
    // Kept in the extension's edit properties; nothing without them.
    TFldBtnClick OnFldBtnClick() const;
    void SetOnFldBtnClick(TFldBtnClick handler);

    // The text a data-aware text shows for the field (see above).
    static QString FieldText(const TField* field);

protected:
    TCVLabelExtension* CreateExtension() override { return new TCVDBTextExtension(this); }

private:
    TFieldDataLink Link;
};
