// Descriptor areas: their allocation (with an indicator per variable and a record of the
// buffers fill_sqlda made, so that free_filled_sqlda frees exactly those) and the conversion
// of values between descriptor variables and TDbValue.
#pragma once

#include "TDbValue.h"
#include "dblib7.h"

#include <string>

namespace dblib {

class TDbDescriptor {
public:
    static sqlda* Alloc(unsigned int count);
    // Allocates the data buffer of every described variable by type and length; false when out
    // of memory (what was allocated stays recorded and is freed by FreeFilled).
    static bool Fill(sqlda* da);
    static void Free(sqlda* da);
    static void FreeFilled(sqlda* da);
    // Throws SQLE_INVALID_DESCRIPTOR unless da looks like a descriptor area.
    static void Check(const sqlda* da);
    // Buffer size a variable of this type and length needs (0: none).
    static size_t BufferSize(int type, int len);

    // The value of an input variable; storage keeps converted bytes alive.
    static TDbValue Read(const sqlvar& var, std::string& storage);
    // Writes a value into an output variable; true when it had to be cut to fit.
    static bool Write(sqlvar& var, const TDbValue& value);
};

} // namespace dblib
