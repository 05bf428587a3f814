#include "DsFixture.h"

#include "dataaccess/SaMessages.h"

TEST_F(DsFixture, Probe) {
    MakeCars(30);
    TSaDs ds;
    KeyedCars(ds);
    ds.Open();
    EXPECT_EQ(ds.FieldByName("SCARNUM").AsString(), "A0001");
    ds.Last();
    EXPECT_EQ(ds.FieldByName("SCARNUM").AsString(), "A0030");
}
