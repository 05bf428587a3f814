#pragma once
// An object that hears a record controller's notifications (the record toolbar does). It registers
// with AddListener and unregisters with RemoveListener; a controller that goes first tells its
// listeners through CenterDestroyed and forgets them.

#include "framework/CenterTypes.h"

class TCVDSCenter;

class TCVCenterListener {
public:
    virtual void CenterEvent(TCVDSCenter& center, TCenterEvent event) = 0;
    virtual void CenterDestroyed(TCVDSCenter& center) { (void)center; }

protected:
    ~TCVCenterListener() = default;
};
