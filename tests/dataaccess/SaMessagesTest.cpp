/*
 * Checks how message templates are filled and what a raised SaException carries to its handler.
 */
#include "dataaccess/SaMessages.h"
#include "dataaccess/SaException.h"

#include <gtest/gtest.h>

TEST(SaMessages, FormatFillsPlaceholdersInOrderAndNeverRescansArguments) {
    // The argument itself holds %d and must come out as it went in, because placeholders are
    // looked for in the template alone.
    EXPECT_EQ(SaFormat(SaMsg::SybaseError, "нет таблицы %d"), "Ошибка SyBase: нет таблицы %d");
    EXPECT_EQ(SaFormat(SaMsg::GatewayInitError, "libesqlgate70.so", -3),
              "Ошибка инициализации линковочной библиотеки: libesqlgate70.so. Код ошибки: -3.");
    EXPECT_EQ(SaFormat(SaMsg::UnsupportedType, "SQLType=999"), "Тип поля не поддерживается: SQLType=999");
}

TEST(SaMessages, RaiseCarriesKindCodeAndText) {
    try {
        RaiseSaError(SaException::ekEngine, -141, "Ошибка SyBase: x");
        // Reached only if RaiseSaError returned instead of throwing.
        FAIL();
    } catch (const SaException& e) {
        EXPECT_EQ(e.ErrorKind, 0);
        EXPECT_EQ(e.SqlCode, -141);
        EXPECT_STREQ(e.what(), "Ошибка SyBase: x");
        EXPECT_TRUE(e.Details.empty());
    }
}
