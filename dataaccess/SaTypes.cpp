/*
 * Maps the connection enumerations to library names, program names and connection words through
 * plain switches that share no state.
 */
#include "dataaccess/SaTypes.h"

std::string SaGatewayLibName(TSaVersion version) {
    switch (version) {
    case sa50: return "libesqlgate50.so";
    case sa60: return "libesqlgate60.so";
    case sa70: return "libesqlgate70.so";
    case sa80: return "libesqlgate80.so";
    }
    // Reached only by a value outside the enumeration, such as one cast from a number; the name is
    // then empty.
    return {};
}

std::string SaEngineProgram(TSaVersion version) {
    switch (version) {
    case sa50: return "dbeng50";
    // Program names drop the final zero from sa60 on: dbeng6 goes with libesqlgate60.so.
    case sa60: return "dbeng6";
    case sa70: return "dbeng7";
    case sa80: return "dbeng8";
    }
    return {};
}

std::string SaAgentWord(TSaAgent agent) {
    switch (agent) {
    case saLocal: return "engine";
    case saNetwork: return "client";
    case saCustom: return {};
    }
    return {};
}

std::string SaLinkWord(TSaLink link) {
    switch (link) {
    case slAll: return "all";
    case slIpx: return "ipx";
    case slNamedPipes: return "np";
    case slNetBios: return "netbios";
    case slNone: return "none";
    case slShMem: return "shmem";
    case slSpx: return "spx";
    case slTcpIp: return "tcpip";
    }
    return {};
}
