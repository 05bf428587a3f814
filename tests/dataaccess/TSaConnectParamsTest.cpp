/*
 * Checks how connection parameters become the engine's connect string. A table of cases covers the
 * custom, local and network agents, the engine versions and the quoting of values; each row is
 * built through Params() and compared as a whole string, so the order of the keys counts too.
 * Smaller tests check the defaults, the word for each link and the gateway library names.
 */
#include "dataaccess/TSaConnectParams.h"

#include <gtest/gtest.h>

namespace {

// The text in what is printed when its row fails, as all rows share one EXPECT_EQ.
struct ConnectCase {
    const char* what;
    TSaConnectParams params;
    std::string folder;
    TSaVersion version;
    std::string expected;
};

// Later arguments may be left out; to reach one of them, a row passes {} or "" for those before
// it, which equals not setting them.
TSaConnectParams Params(TSaAgent agent, std::string uid = {}, std::string pwd = {}, std::string file = {},
                        TSaLinks links = {}, TSaOptions options = {}, std::string extra = {}, std::string server = {},
                        std::string dbn = {}) {
    TSaConnectParams p;
    p.Agent = agent;
    p.LoginUid = std::move(uid);
    p.LoginPwd = std::move(pwd);
    p.DatabaseFile = std::move(file);
    p.Links = links;
    p.Options = options;
    p.ConnectParamStr = std::move(extra);
    p.ServerName = std::move(server);
    p.DatabaseName = std::move(dbn);
    return p;
}

} // namespace

TEST(TSaConnectParams, CreatedEmptyLocal) {
    TSaConnectParams p;
    EXPECT_EQ(p.Agent, saLocal);
    EXPECT_TRUE(p.Links.Empty());
    EXPECT_TRUE(p.Options.Empty());
    EXPECT_TRUE(p.LoginUid.empty() && p.LoginPwd.empty() && p.ConnectParamStr.empty());
}

// Empty values leave out their key. For the local agent the folder gets a slash if it lacks one
// and the version picks the engine: "/s" with sa70 gives start=/s/dbeng7, and no folder gives the
// bare name. A value with a semicolon, outer blanks or quotes is put in double quotes with inner
// quotes doubled, so " a"b " becomes " a""b ". The free-form text is added unquoted, since its
// semicolons are meant to separate keys.
TEST(TSaConnectParams, BuildConnectString) {
    const ConnectCase cases[] = {
        {"custom: user and free-form text, empty password left out",
         Params(saCustom, "u1", "", "", {}, {}, "astop=true;dbf=x.db"), "", sa70, "uid=u1;astop=true;dbf=x.db"},
        {"custom, everything empty", Params(saCustom), "/s", sa70, ""},
        {"local engine with a folder lacking its slash", Params(saLocal, "", "", "d.db"), "/s", sa70,
         "dbf=d.db;agent=engine;start=/s/dbeng7"},
        {"local engine, folder with its slash, no folder for another version",
         Params(saLocal, "", "", "d.db", {}, {}, "", "srv"), "/s/", sa60,
         "dbf=d.db;eng=srv;agent=engine;start=/s/dbeng6"},
        {"local engine without a folder", Params(saLocal), "", sa80, "agent=engine;start=dbeng8"},
        {"autostop right after the password", Params(saLocal, "DBA", "SQL", "d.db", {}, {soNoAutoStop}), "/s", sa70,
         "uid=DBA;pwd=SQL;autostop=no;dbf=d.db;agent=engine;start=/s/dbeng7"},
        {"network: links in enumeration order", Params(saNetwork, "", "", "", {slTcpIp, slShMem}), "/s", sa70,
         "links=shmem,tcpip"},
        {"network with database and server names", Params(saNetwork, "u", "", "", {slAll}, {}, "x=1", "srv", "db"),
         "/s", sa70, "uid=u;dbn=db;eng=srv;links=all;x=1"},
        {"network without links", Params(saNetwork), "/s", sa70, ""},
        {"version 5 network client with links", Params(saNetwork, "", "", "", {slTcpIp, slShMem}), "/s", sa50,
         "start=/s/dbclient -x shmem,tcpip"},
        {"version 5 network client without links", Params(saNetwork), "/s", sa50, "start=/s/dbclient"},
        // Typed values that would otherwise split the string or add keys are quoted.
        {"password with a separator and a key", Params(saCustom, "DBA", "x;uid=u2", "", {}, {}, "dbf=x.db"), "", sa70,
         "uid=DBA;pwd=\"x;uid=u2\";dbf=x.db"},
        {"password with blanks at its ends and quotes", Params(saCustom, "u", " a\"b "), "", sa70,
         "uid=u;pwd=\" a\"\"b \""},
        {"user name with a separator", Params(saCustom, "a;pwd=x"), "", sa70, "uid=\"a;pwd=x\""},
        {"file and engine folder with separators", Params(saLocal, "", "", "/d;1/g.data"), "/s;2", sa70,
         "dbf=\"/d;1/g.data\";agent=engine;start=\"/s;2/dbeng7\""},
    };
    for (const ConnectCase& c : cases) {
        EXPECT_EQ(c.params.BuildConnectString(c.folder, c.version), c.expected) << c.what;
    }
}

// The words stand in enumeration order, because the link's number is the index into them.
TEST(TSaConnectParams, EveryLinkHasItsWord) {
    const char* words[] = {"all", "ipx", "np", "netbios", "none", "shmem", "spx", "tcpip"};
    for (int l = SaLinkFirst; l <= SaLinkLast; ++l) {
        TSaConnectParams p = Params(saNetwork, "", "", "", {TSaLink(l)});
        EXPECT_EQ(p.BuildConnectString("", sa70), std::string("links=") + words[l]);
    }
    // Fails when a link is added to the end of the enumeration without its word here: eight words
    // need the last link to be number 7.
    EXPECT_EQ(int(SaLinkLast) + 1, int(std::size(words)));
}

// The library name carries the version as two digits, so each engine version loads a gateway of
// its own.
TEST(SaTypes, GatewayNamePerVersion) {
    EXPECT_EQ(SaGatewayLibName(sa50), "libesqlgate50.so");
    EXPECT_EQ(SaGatewayLibName(sa60), "libesqlgate60.so");
    EXPECT_EQ(SaGatewayLibName(sa70), "libesqlgate70.so");
    EXPECT_EQ(SaGatewayLibName(sa80), "libesqlgate80.so");
}
