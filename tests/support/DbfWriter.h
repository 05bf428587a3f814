#pragma once
// Writes small DBF tables with shapelib for tests and benchmarks: fields of the dBase types, rows
// given as UTF-8 texts written in the table's code page, deletion marks. Texts stand as they stand
// in a file: numbers as digits, dates as "yyyymmdd".

#include <shapefil.h>

#include <iconv.h>
#include <stdexcept>
#include <string>
#include <vector>

class DbfWriter {
public:
    // codePage is what shapelib records: "LDID/38" sets the language byte (866), "LDID/201" (1251),
    // "LDID/0" leaves it unset; any other text goes into a .cpg file beside the table. Texts are
    // written in textCodePage (an iconv name).
    explicit DbfWriter(const std::string& path, const std::string& codePage = "LDID/0",
                       const std::string& textCodePage = "CP866")
        : H(DBFCreateEx(path.c_str(), codePage.c_str())), Iconv(iconv_open(textCodePage.c_str(), "UTF-8")) {
        if (!H) throw std::runtime_error("DBFCreateEx " + path);
        if (Iconv == iconv_t(-1)) throw std::runtime_error("iconv " + textCodePage);
    }
    ~DbfWriter() {
        DBFClose(H);
        iconv_close(Iconv);
    }
    DbfWriter(const DbfWriter&) = delete;
    DbfWriter& operator=(const DbfWriter&) = delete;

    DbfWriter& Field(const std::string& name, char type, int width, int decimals = 0) {
        if (DBFAddNativeFieldType(H, name.c_str(), type, width, decimals) < 0)
            throw std::runtime_error("DBFAddNativeFieldType " + name);
        return *this;
    }

    // One record; numbers are right-aligned in their fields as dBase writes them.
    DbfWriter& Row(const std::vector<std::string>& values, bool deleted = false) {
        int record = DBFGetRecordCount(H);
        for (int i = 0; i < DBFGetFieldCount(H); ++i) {
            std::string text = i < int(values.size()) ? Encode(values[size_t(i)]) : std::string();
            char type = DBFGetNativeFieldType(H, i);
            int width = 0;
            DBFGetFieldInfo(H, i, nullptr, &width, nullptr);
            if ((type == 'N' || type == 'F') && int(text.size()) < width)
                text.insert(0, size_t(width) - text.size(), ' ');
            if (!DBFWriteAttributeDirectly(H, record, i, text.data())) throw std::runtime_error("DBFWrite");
        }
        if (deleted) DBFMarkRecordDeleted(H, record, 1);
        return *this;
    }

    int Records() const { return DBFGetRecordCount(H); }

private:
    std::string Encode(const std::string& utf8) {
        std::string out(utf8.size() + 4, '\0');
        char* in = const_cast<char*>(utf8.data());
        size_t inLeft = utf8.size(), outLeft = out.size();
        char* dst = out.data();
        iconv(Iconv, nullptr, nullptr, nullptr, nullptr);
        if (iconv(Iconv, &in, &inLeft, &dst, &outLeft) == size_t(-1)) throw std::runtime_error("iconv: " + utf8);
        out.resize(out.size() - outLeft);
        return out;
    }

    DBFHandle H;
    iconv_t Iconv;
};
