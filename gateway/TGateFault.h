// A failure inside an export, carried as its return code to the export's boundary. GateGuard
// is that boundary: nothing thrown inside the gateway ever leaves it.
#pragma once

#include <cstdint>

struct TGateFault {
    int32_t Code;
};

template <typename Body> int32_t GateGuard(Body&& body) noexcept {
    try {
        return body();
    } catch (const TGateFault& fault) {
        return fault.Code;
    } catch (...) {
        return -3;
    }
}
