#include "dataaccess/TSaConnectParams.h"

#include "core/ConnectValue.h"

namespace {

void AddPart(std::string& out, const std::string& part) {
    if (part.empty()) return;
    if (!out.empty()) out += ';';
    out += part;
}

// A value is quoted when it needs to be, so that a typed password or a file name with ";" or
// quotes stays one value and cannot add keys of its own.
void AddValue(std::string& out, const char* keyword, const std::string& value) {
    if (!value.empty()) AddPart(out, keyword + ConnectValue(value));
}

} // namespace

std::string TSaConnectParams::BuildConnectString(const std::string& folder, TSaVersion version) const {
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';

    std::string out;
    AddValue(out, "uid=", LoginUid);
    AddValue(out, "pwd=", LoginPwd);
    if (Options.Contains(soNoAutoStop)) AddPart(out, "autostop=no");

    switch (Agent) {
    case saLocal:
        AddValue(out, "dbf=", DatabaseFile);
        AddValue(out, "eng=", ServerName);
        AddPart(out, "agent=" + SaAgentWord(saLocal));
        AddValue(out, "start=", dir + SaEngineProgram(version));
        break;
    case saNetwork: {
        AddValue(out, "dbn=", DatabaseName);
        AddValue(out, "eng=", ServerName);
        std::string links;
        for (int l = SaLinkFirst; l <= SaLinkLast; ++l) {
            if (!Links.Contains(TSaLink(l))) continue;
            if (!links.empty()) links += ',';
            links += SaLinkWord(TSaLink(l));
        }
        if (version != sa50) {
            AddValue(out, "links=", links);
        } else {
            AddValue(out, "start=", dir + "dbclient" + (links.empty() ? "" : " -x " + links));
        }
        break;
    }
    case saCustom: break;
    }
    AddPart(out, ConnectParamStr);
    return out;
}
