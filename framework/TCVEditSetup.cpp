/*
 * Copies a field's editing settings onto an edit box's extension, one by one.
 */
#include "framework/TCVEditSetup.h"

#include "controls/TCVEditProperties.h"

void ApplyEditProperties(TCVEditExtension& extension, const TCVEditProperties& properties, TCVEditOpts removed) {
    extension.SetEnterLimitation(properties.EnterLimitation);
    // The removal is applied last, so it wins even over the eoExtStrings added here.
    extension.SetOpts((properties.Opts | eoExtStrings) & ~removed);
    extension.SetExtStrings(properties.Strings);
    extension.SetBtnType(properties.BtnType);
    extension.SetBtnAction(properties.BtnAction);
    extension.OnBtnClick = properties.OnBtnClick;
    extension.AfterPickUp = properties.AfterPickUp;
}
