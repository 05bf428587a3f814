#pragma once
// Converts the texts of a DBF table from the table's code page to UTF-8.
//
// The code page comes from what shapelib reports for a table: "LDID/n" for the language-driver
// byte of the header, or the first line of a .cpg file beside it ("866", "1251", "CP1251",
// "windows-1251", "ANSI 1251", "UTF-8"...). A table that names none is read in 866, the DOS code
// page the old version wrote. Bytes the code page does not define become U+FFFD.

#include <string>
#include <string_view>

class TDbfCodec {
public:
    // The iconv name of the code page a table names; "CP866" when it names none, empty when the
    // language byte is one no code page is known for.
    static std::string CodePageName(std::string_view named);

    // Raises std::invalid_argument when iconv does not know the code page.
    explicit TDbfCodec(const std::string& codePage);
    ~TDbfCodec();
    TDbfCodec(const TDbfCodec&) = delete;
    TDbfCodec& operator=(const TDbfCodec&) = delete;

    const std::string& CodePage() const { return FCodePage; }
    std::string ToUtf8(std::string_view raw);

private:
    std::string FCodePage;
    void* FIconv = nullptr; // iconv_t
};
