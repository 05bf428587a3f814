/*
 * Derives a column's effective visibility and title, with or without a bound field.
 */
#include "framework/TCVGridColumn.h"

#include "db/TField.h"

bool TCVGridColumn::Shown() const { return Visible && Field && Field->Visible(); }

QString TCVGridColumn::Title() const { return QString::fromStdString(Field ? Field->DisplayLabel() : FieldName); }
