#pragma once
// Raised when the user cancels an import or a clearing: "Операция прервана!". Kept apart from the
// failures so that callers can tell the two apart; everything has been rolled back.

#include "controls/base/CVException.h"

class EImportCancelled : public CVException {
public:
    EImportCancelled() : CVException("Операция прервана!") {}
};
