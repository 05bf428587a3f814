/*
 * Exercises the monitor channel from both ends: opening, sending, cutting long messages, losing
 * the server and switching names. Most tests pair a client with a ServedChannel in the same
 * process, and the last one starts the real monitor program. Two tests prepare files and folders
 * with wrong permissions or owners and expect the channel to keep away from them.
 */
#include "dataaccess/THWNDConnect.h"
#include "ServedChannel.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program; posix_spawn below passes it on as the child's
// environment.
extern char** environ;

namespace {

// The process id separates test programs running at the same time, the counter separates channels
// within one program.
std::string UniqueChannel() {
    static int n = 0;
    return "GaragioTest-" + std::to_string(getpid()) + "-" + std::to_string(++n);
}

} // namespace

TEST(THWNDConnect, DefaultsOfANewChannel) {
    THWNDConnect c;
    EXPECT_FALSE(c.Server());
    EXPECT_EQ(c.FileMap(), "HWNDConnect");
    EXPECT_EQ(c.MaxSize(), 1024);
    EXPECT_FALSE(c.Active());
}

TEST(THWNDConnect, WithoutServerClientStaysInactiveAndSendFails) {
    THWNDConnect c;
    c.SetFileMap(UniqueChannel());
    c.SetActive(true);
    EXPECT_FALSE(c.Active());
    EXPECT_EQ(c.Send("abc", 3), -1);
}

TEST(THWNDConnect, LongMessageIsCutToMaxSize) {
    std::string name = UniqueChannel();
    ServedChannel server(name, 1024);
    ASSERT_TRUE(server.Server.Active());

    THWNDConnect client;
    client.SetFileMap(name);
    client.SetActive(true);
    ASSERT_TRUE(client.Active());
    EXPECT_EQ(client.MaxSize(), 1024);

    std::string message(5000, 'x');
    // A repeating alphabet makes a shifted or wrongly cut message visible. The last byte kept has
    // index 1023, and 1023 % 26 is 9, so it is 'j'.
    for (size_t i = 0; i < message.size(); ++i) message[i] = char('a' + i % 26);
    EXPECT_EQ(client.Send(message.data(), int(message.size())), 1024);
    // Send returns once the server has handled the message.
    EXPECT_EQ(server.Count(), 1u);
    EXPECT_EQ(server.Last(), message.substr(0, 1024));

    // A negative length counts as 0, but the message is still delivered: the server's count rises
    // to 2 and the last text is empty.
    EXPECT_EQ(client.Send("-select 1", -5), 0);
    EXPECT_EQ(server.Count(), 2u);
    EXPECT_EQ(server.Last(), "");
}

TEST(THWNDConnect, ClientOfAClosedServerFailsOnceAndGoesInactive) {
    std::string name = UniqueChannel();
    auto server = std::make_unique<ServedChannel>(name);
    THWNDConnect client;
    client.SetFileMap(name);
    client.SetActive(true);
    ASSERT_TRUE(client.Active());
    // The length 4 takes in the terminating zero of "one".
    EXPECT_EQ(client.Send("one", 4), 4);

    server.reset();
    // The failed send itself makes the client inactive, without a call to SetActive(false).
    EXPECT_EQ(client.Send("two", 4), -1);
    EXPECT_FALSE(client.Active());
    // The block went with its server: a new activation finds nothing.
    client.SetActive(true);
    EXPECT_FALSE(client.Active());
}

TEST(THWNDConnect, ChangingFileMapOfAnActiveChannelReopensIt) {
    std::string first = UniqueChannel(), second = UniqueChannel();
    ServedChannel a(first), b(second);
    THWNDConnect client;
    client.SetFileMap(first);
    client.SetActive(true);
    ASSERT_TRUE(client.Active());
    // No second SetActive(true) follows: the change of name alone must move the open client to the
    // other server.
    client.SetFileMap(second);
    EXPECT_TRUE(client.Active());
    EXPECT_EQ(client.Send("to b", 5), 5);
    // Built with an explicit length because the message ends with a zero byte, which a comparison
    // with the plain literal would leave out.
    EXPECT_EQ(b.Last(), std::string("to b", 5));
    EXPECT_EQ(a.Count(), 0u);
}

TEST(THWNDConnect, BlockOpenToOthersIsRefused) {
    // A block another user could read or have planted is never used.
    std::string name = UniqueChannel();
    std::string block = THWNDConnect::BlockPath(name, true);
    ASSERT_FALSE(block.empty());
    int fd = open(block.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    // The umask trims the mode given to open(): with 077 the file would get 0600 and the test
    // would have nothing to refuse.
    fchmod(fd, 0644);
    ASSERT_EQ(ftruncate(fd, THWNDConnect::HeaderSize + 16), 0);

    THWNDConnect client;
    client.SetFileMap(name);
    client.SetActive(true);
    EXPECT_FALSE(client.Active());

    THWNDConnect server;
    server.SetServer(true);
    server.SetFileMap(name);
    server.SetActive(true);
    EXPECT_FALSE(server.Active());

    close(fd);
    unlink(block.c_str());
}

TEST(THWNDConnect, FoldersPlantedOrLeftOpenNeitherBlockNorHostTheChannel) {
    const char* saved = getenv("XDG_RUNTIME_DIR");
    // Copied because the setenv() call below may invalidate the pointer getenv() returned.
    const std::string savedValue = saved ? saved : "";
    // A runtime folder others may enter is not used.
    TempDir runtime;
    chmod(runtime.str().c_str(), 0755);
    setenv("XDG_RUNTIME_DIR", runtime.str().c_str(), 1);
    // Folders of the fallback's name that sort first: one open to others and, where the test may
    // give a folder away, one of another user.
    const std::string prefix = "/tmp/garagio-" + std::to_string(geteuid()) + "-";
    std::vector<std::string> planted{prefix + "000000"};
    // Removes an empty folder left by an interrupted run, which would make mkdir() fail.
    rmdir(planted[0].c_str());
    ASSERT_EQ(mkdir(planted[0].c_str(), 0755), 0);
    chmod(planted[0].c_str(), 0755);
    // Giving a folder to another user takes root rights, so this second case is added only then.
    if (geteuid() == 0) {
        planted.push_back(prefix + "000001");
        rmdir(planted[1].c_str());
        ASSERT_EQ(mkdir(planted[1].c_str(), 0700), 0);
        ASSERT_EQ(chown(planted[1].c_str(), 65534, 65534), 0);
    }
    const std::string folder = THWNDConnect::PrivateFolder(true);
    struct stat st {};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0) << folder;
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // rfind() with position 0 matches at the start alone, so a result of 0 means the path begins
    // with the prefix.
    EXPECT_EQ(folder.rfind(prefix, 0), 0u);
    for (const std::string& p : planted) EXPECT_NE(folder, p);
    {
        // The inner block closes client and server before the planted folders are removed and the
        // environment is put back.
        std::string name = UniqueChannel();
        ServedChannel server(name);
        ASSERT_TRUE(server.Server.Active());
        EXPECT_EQ(THWNDConnect::BlockPath(name).rfind(folder + "/", 0), 0u);
        THWNDConnect client;
        client.SetFileMap(name);
        client.SetActive(true);
        ASSERT_TRUE(client.Active());
        EXPECT_EQ(client.Send("x", 1), 1);
    }
    for (const std::string& p : planted) rmdir(p.c_str());
    // A variable that was not set is removed again rather than left as an empty string.
    if (saved) setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
}

TEST(GaragioSqlMonitor, PrintsEveryMessageItReceives) {
    std::string name = UniqueChannel();
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes into the pipe, where the test reads it after the child has
    // ended.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = std::string(GARAGIO_TEST_BIN_DIR) + "/garagio-sqlmonitor";
    const char* argv[] = {program.c_str(), "--channel", name.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this end open, the read loop below would never see the end of the
    // data.
    close(out[1]);

    THWNDConnect client;
    client.SetFileMap(name);
    // The monitor needs time to open its channel, so activation is retried up to 250 times at 20
    // ms, about 5 seconds in all.
    for (int i = 0; i < 250 && !client.Active(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        client.SetActive(true);
    }
    ASSERT_TRUE(client.Active());
    // A new channel starts with 1024, so this value shows that the client takes its size from the
    // server.
    EXPECT_EQ(client.MaxSize(), 65536);
    const char first[] = "-select * from tblCars";
    const char second[] = "+update tblCars set sCarNum = 'А123ВС'";
    EXPECT_EQ(client.Send(first, sizeof first), int(sizeof first));
    EXPECT_EQ(client.Send(second, sizeof second), int(sizeof second));

    kill(pid, SIGTERM);
    int status = 0;
    // Waiting before reading works because the two short lines fit in the pipe's buffer; output
    // larger than that would block the child and hang the test.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string printed;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) printed.append(buf, size_t(n));
    close(out[0]);
    // Each message was sent with its terminating zero, but the monitor prints the text and a
    // newline without it.
    EXPECT_EQ(printed, std::string(first) + "\n" + second + "\n");
    // The monitor took its channel away when it ended.
    client.SetActive(false);
    client.SetActive(true);
    EXPECT_FALSE(client.Active());
}
