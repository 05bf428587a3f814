/*
 * Wraps the base class's editor accessors for TCVDBEdit; an editor of another type reads as null.
 */
#include "framework/TCVDBEditProperties.h"

#include "framework/TCVDBEdit.h"

TCVDBEdit* TCVDBEditProperties::Editor() const { return qobject_cast<TCVDBEdit*>(TCVEditProperties::Editor()); }

void TCVDBEditProperties::SetEditor(TCVDBEdit* editor) { TCVEditProperties::SetEditor(editor); }
