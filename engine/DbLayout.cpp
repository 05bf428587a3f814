// Compile-time checks of the layouts that cross the C interface.
#include "dblib7.h"

static_assert(sizeof(struct sqlca) == SQLCA_SIZE);
static_assert(offsetof(struct sqlca, sqlcode) == 12);
static_assert(offsetof(struct sqlca, sqlerrd) + 2 * sizeof(int32_t) == 104);
static_assert(offsetof(struct sqlda, sqlvar) == SQLDA_HEADER_SIZE);
static_assert(sizeof(struct sqldatetime) == 14);
static_assert(sizeof(struct sqlvar) == (sizeof(void*) == 8 ? 56 : 44));
