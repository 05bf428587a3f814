/*
 * Keeps a label's caption equal to the text of its linked field: each data change reported by the
 * link sets the caption anew through FieldText.
 */
#include "framework/TCVDBText.h"

#include "db/TField.h"

std::unique_ptr<TCVEditProperties> TCVDBTextExtension::CreateEditProperties() {
    return std::make_unique<TCVDBEditProperties>(Label());
}

TCVDBText::TCVDBText(QWidget* parent) : TCVLabel(parent) {
    Link.OnDataChange = [this](TFieldDataLink&) { SetCaption(FieldText(Link.Field())); };
}

TCVDBText::~TCVDBText() {
    // The handler goes first, so that detaching the source cannot set a caption on a label being
    // destroyed.
    Link.OnDataChange = nullptr;
    Link.SetDataSource(nullptr);
}

TFldBtnClick TCVDBText::OnFldBtnClick() const {
    TCVDBTextExtension* ext = CVExtension();
    return ext && ext->DBEditProperties() ? ext->DBEditProperties()->OnFldBtnClick : TFldBtnClick();
}

void TCVDBText::SetOnFldBtnClick(TFldBtnClick handler) {
    TCVDBTextExtension* ext = CVExtension();
    if (ext && ext->DBEditProperties()) ext->DBEditProperties()->OnFldBtnClick = std::move(handler);
}

QString TCVDBText::FieldText(const TField* field) {
    if (!field) return QString();
    // A Boolean with its own OnGetText handler is left to DisplayText.
    if (field->DataType() == ftBoolean && !field->OnGetText)
        return field->IsNull() ? QString() : QString(field->AsBoolean() ? "1" : "0");
    return QString::fromStdString(field->DisplayText());
}
