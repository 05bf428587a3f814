#pragma once
// The connection settings of the database component, and the engine connection string made of
// them. Created empty, with a local engine and empty sets.

#include "dataaccess/SaTypes.h"

#include <string>

class TSaConnectParams {
public:
    std::string ConnectParamStr; // free-form engine parameters, appended last
    std::string LoginUid;
    std::string LoginPwd;
    std::string DatabaseFile; // for a local engine
    std::string ServerName;
    std::string DatabaseName; // for a network connection
    TSaAgent Agent = saLocal;
    TSaLinks Links;
    TSaOptions Options;

    // "keyword=value" parts joined by ";". `folder` is the engine's client-library folder, used
    // for the start= part of a local engine (and of a version 5 network client).
    std::string BuildConnectString(const std::string& folder, TSaVersion version) const;
};
