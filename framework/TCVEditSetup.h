#pragma once
// Hands the editing settings that a record controller chose for a field (TCVEditProperties: input
// limitation, options, list values, button and its action, click handlers) to an edit box's
// extension, for the edit boxes that are not editable labels: the field menu's search box and the
// grids' in-place editor. The list values always travel as the extension's outside strings.

#include "controls/TCVEditExtension.h"

class TCVEditProperties;

// `removed`: options the box must not have whatever the properties say.
void ApplyEditProperties(TCVEditExtension& extension, const TCVEditProperties& properties, TCVEditOpts removed);
