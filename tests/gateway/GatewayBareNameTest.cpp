// The last candidate, the bare file name through the system's search order. This program runs
// with a recording fake named libdblib7.so on LD_LIBRARY_PATH.

#include "FakeClient.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

std::string BarePath() { return std::string(GARAGIO_TEST_BIN_DIR) + "/gateway-bare/libdblib7.so"; }

} // namespace

using GatewayBareName = FakeClientTest;

TEST_F(GatewayBareName, EmptyFolderTriesTheBareName) {
    EXPECT_EQ(Gate.init_dll(1, ""), 0);
    EXPECT_THAT(TakeLog(), ElementsAre("load " + BarePath(), "check " + BarePath() + " 7"));
}

TEST_F(GatewayBareName, UserLocationWithoutLibrarySkipsMachineFile) {
    PutFake("machine/lib", FakeKind::Good);
    WriteUserRegistry(RegistryText(Tmp / "nowhere"));
    WriteMachineRegistry(RegistryText(Tmp / "machine"));
    EXPECT_EQ(Gate.init_dll(1, nullptr), 0);
    EXPECT_THAT(TakeLog(), ElementsAre("load " + BarePath(), "check " + BarePath() + " 7"));
}
