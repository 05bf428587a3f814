#pragma once
// The vocabulary of the data access layer: the enumerations that configure a connection and the
// words they stand for in library names and connection strings. Sets are bit sets, bit n for
// ordinal n.

#include <cstdint>
#include <initializer_list>
#include <string>

enum TSaVersion : uint8_t { sa50, sa60, sa70, sa80 };
enum TSaAgent : uint8_t { saLocal, saNetwork, saCustom };
enum TSaLink : uint8_t { slAll, slIpx, slNamedPipes, slNetBios, slNone, slShMem, slSpx, slTcpIp };
enum TSaOption : uint8_t { soNoAutoStop };
enum TSaMsgType : uint8_t { smInfo, smWarning, smAction, smStatus };
enum TSaDbOption : uint8_t { doSaTransactions };
enum TSaTranslator : uint8_t { stNone, stCp866 };

// A set of enumeration values, kept as the bit set the program stores and passes.
template <typename E> class TSaSet {
public:
    constexpr TSaSet() = default;
    constexpr TSaSet(std::initializer_list<E> values) {
        for (E v : values) Bits |= Bit(v);
    }
    static constexpr TSaSet FromBits(uint32_t bits) {
        TSaSet s;
        s.Bits = bits;
        return s;
    }
    constexpr bool Contains(E value) const { return (Bits & Bit(value)) != 0; }
    constexpr void Include(E value) { Bits |= Bit(value); }
    constexpr void Exclude(E value) { Bits &= ~Bit(value); }
    constexpr bool Empty() const { return Bits == 0; }
    constexpr uint32_t ToBits() const { return Bits; }
    constexpr bool operator==(const TSaSet&) const = default;

private:
    static constexpr uint32_t Bit(E value) { return uint32_t(1) << static_cast<unsigned>(value); }
    uint32_t Bits = 0;
};

using TSaLinks = TSaSet<TSaLink>;
using TSaOptions = TSaSet<TSaOption>;
using TSaDbOptions = TSaSet<TSaDbOption>;

inline constexpr TSaLink SaLinkFirst = slAll;
inline constexpr TSaLink SaLinkLast = slTcpIp;

// The gateway library of an engine version ("libesqlgate70.so").
std::string SaGatewayLibName(TSaVersion version);
// The engine program of a version ("dbeng7").
std::string SaEngineProgram(TSaVersion version);
// "engine", "client", or empty for saCustom.
std::string SaAgentWord(TSaAgent agent);
// "all", "ipx", "np"...
std::string SaLinkWord(TSaLink link);
