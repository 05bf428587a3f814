#include "dbf/TDbfCodec.h"

#include "core/Text.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace {

struct TLanguageDriver {
    int Id;
    const char* CodePage;
};

// The language-driver bytes of dBase, FoxPro and ArcGIS tables and the code pages they stand for.
// 0x57 means "the system's ANSI code page": on the Russian Windows the old data came from, 1251.
// clang-format off
const TLanguageDriver LanguageDrivers[] = {
    {0x01, "CP437"}, {0x02, "CP850"}, {0x03, "CP1252"}, {0x04, "MACINTOSH"}, {0x08, "CP865"}, {0x09, "CP437"},
    {0x0A, "CP850"}, {0x0B, "CP437"}, {0x0D, "CP437"}, {0x0E, "CP850"}, {0x0F, "CP437"}, {0x10, "CP850"},
    {0x11, "CP437"}, {0x12, "CP850"}, {0x13, "CP932"}, {0x14, "CP850"}, {0x15, "CP437"}, {0x16, "CP850"},
    {0x17, "CP865"}, {0x18, "CP437"}, {0x19, "CP437"}, {0x1A, "CP850"}, {0x1B, "CP437"}, {0x1C, "CP863"},
    {0x1D, "CP850"}, {0x1F, "CP852"}, {0x22, "CP852"}, {0x23, "CP852"}, {0x24, "CP860"}, {0x25, "CP850"},
    {0x26, "CP866"}, {0x37, "CP850"}, {0x40, "CP852"}, {0x4D, "GBK"}, {0x4E, "CP949"}, {0x4F, "BIG5"},
    {0x50, "CP874"}, {0x57, "CP1251"}, {0x58, "CP1252"}, {0x59, "CP1252"}, {0x64, "CP852"}, {0x65, "CP866"},
    {0x66, "CP865"}, {0x67, "CP861"}, {0x6A, "CP737"}, {0x6B, "CP857"}, {0x6C, "CP863"}, {0x78, "BIG5"},
    {0x79, "CP949"}, {0x7A, "GBK"}, {0x7B, "CP932"}, {0x7C, "CP874"}, {0x7D, "CP1255"}, {0x7E, "CP1256"},
    {0x86, "CP737"}, {0x87, "CP852"}, {0x88, "CP857"}, {0x96, "MAC-CYRILLIC"}, {0x97, "MAC-CENTRALEUROPE"},
    {0xC8, "CP1250"}, {0xC9, "CP1251"}, {0xCA, "CP1254"}, {0xCB, "CP1253"}, {0xCC, "CP1257"},
};
// clang-format on

const char* kDefaultCodePage = "CP866";

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

iconv_t Handle(void* h) { return static_cast<iconv_t>(h); }

} // namespace

std::string TDbfCodec::CodePageName(std::string_view named) {
    std::string name = UpperCaseAscii(Trim(named));
    if (name.empty()) return kDefaultCodePage;
    if (name.rfind("LDID/", 0) == 0) {
        std::string id = name.substr(5);
        if (!AllDigits(id) || id.size() > 3) return kDefaultCodePage;
        int n = std::stoi(id);
        for (const TLanguageDriver& d : LanguageDrivers)
            if (d.Id == n) return d.CodePage;
        return kDefaultCodePage;
    }
    // ".cpg" forms: "1251", "ANSI 1251", "OEM 866", "88595" (ISO 8859-5), or an iconv name.
    for (const char* prefix : {"ANSI ", "OEM "})
        if (name.rfind(prefix, 0) == 0) name = Trim(name.substr(std::string_view(prefix).size()));
    if (AllDigits(name)) {
        if (name.size() == 5 && name.rfind("8859", 0) == 0) return "ISO-8859-" + name.substr(4);
        return "CP" + name;
    }
    return name;
}

TDbfCodec::TDbfCodec(const std::string& codePage) : FCodePage(codePage) {
    iconv_t h = iconv_open("UTF-8", codePage.c_str());
    if (h == iconv_t(-1)) throw std::invalid_argument(codePage);
    FIconv = h;
}

TDbfCodec::~TDbfCodec() { iconv_close(Handle(FIconv)); }

std::string TDbfCodec::ToUtf8(std::string_view raw) {
    // Every code page the tables use keeps ASCII as it is.
    bool ascii = true;
    for (char c : raw)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return std::string(raw);

    iconv(Handle(FIconv), nullptr, nullptr, nullptr, nullptr);
    std::string out(raw.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(raw.data());
    size_t inLeft = raw.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(Handle(FIconv), &in, &inLeft, &dst, &outLeft) != size_t(-1)) break;
        if (errno == E2BIG) break; // cannot happen: four bytes per input byte are always enough
        // An undefined byte, or an incomplete sequence at the end: U+FFFD in its place.
        if (outLeft < 3) break;
        *dst++ = char(0xEF), *dst++ = char(0xBF), *dst++ = char(0xBD);
        outLeft -= 3;
        ++in, --inLeft;
        if (errno == EINVAL) break;
    }
    out.resize(out.size() - outLeft);
    return out;
}
