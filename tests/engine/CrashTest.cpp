// A process killed in the middle of a transaction leaves a sound database with every
// committed row.
#include "EngineFixture.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

TEST_F(EngineTest, KilledWriterLeavesCommittedRowsIntact) {
    {
        Client c;
        Connect(c);
        Exec(c, "CREATE TABLE t (id INTEGER PRIMARY KEY, s VARCHAR(40))");
    }
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        // The child commits 100 rows one by one, then writes more without committing and
        // waits to be killed.
        close(ready[0]);
        sqlca ca{};
        db_init(&ca);
        db_string_connect(&ca, ConnectString("child").c_str());
        for (int i = 0; i < 100; ++i) {
            dbpp_execute_imm(&ca, ("INSERT INTO t (s) VALUES ('committed " + std::to_string(i) + "')").c_str(), 1);
            dbpp_commit(&ca, 0);
            if (ca.sqlcode < 0) _exit(1);
        }
        for (int i = 0; i < 5000; ++i) dbpp_execute_imm(&ca, "INSERT INTO t (s) VALUES ('uncommitted')", 1);
        if (write(ready[1], "x", 1) != 1) _exit(1);
        for (;;) {
            dbpp_execute_imm(&ca, "INSERT INTO t (s) VALUES ('uncommitted')", 1);
        }
    }
    close(ready[1]);
    char x;
    ASSERT_EQ(read(ready[0], &x, 1), 1);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(ready[0]);
    EXPECT_TRUE(WIFSIGNALED(status));

    Client c;
    Connect(c);
    if (!OnServer()) {
        EXPECT_EQ(Column(c, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    }
    EXPECT_EQ(Column(c, "call sa_validate( NULL, NULL, 'full' )"), std::vector<std::string>{"Ошибок не обнаружено"});
    EXPECT_EQ(Column(c, "SELECT count(*) FROM t"), std::vector<std::string>{"100"});
    EXPECT_EQ(Column(c, "SELECT count(*) FROM t WHERE s LIKE 'committed %'"), std::vector<std::string>{"100"});
}
