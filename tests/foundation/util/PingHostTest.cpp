// Tests of PingHost: the output forms it reads, the host check and the spawned program.
#include "foundation/util/PingHost.h"

#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/TempProgramFolder.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tests the path from a host name to an average time in parts, then as a whole. ParsePingOutput
// reads finished text, IsPlainHost decides which hosts may be passed on, RunPingProgram starts the
// program under a time limit, and PingHost joins them. The tests that start a program place a
// script named "ping" first on PATH through FakePing, so no network is used. PATH belongs to the
// whole process, so each change to it is undone.
TEST(PingHostTest, ReadsTheOutputForms)
{
    struct Case {
        const char* what;
        std::string output;
        // 1 when the output is understood, which includes a reported timeout; 0 when it is not.
        int32_t result;
        // Whole milliseconds with the fraction dropped, 7.900 giving 7, or -1 when there is no
        // average.
        int32_t average;
    };
    const Case cases[] = {
        {"linux reply",
         "PING 10.1.2.3 (10.1.2.3) 56(84) bytes of data.\n64 bytes from 10.1.2.3: icmp_seq=1 ttl=64 time=23.7 ms\n\n"
         "--- 10.1.2.3 ping statistics ---\n1 packets transmitted, 1 received, 0% packet loss, time 0ms\n"
         "rtt min/avg/max/mdev = 23.712/23.712/23.712/0.000 ms\n",
         1, 23},
        {"linux timeout",
         "PING 10.9.9.9 (10.9.9.9) 56(84) bytes of data.\n\n--- 10.9.9.9 ping statistics ---\n"
         "1 packets transmitted, 0 received, 100% packet loss, time 0ms\n",
         1, -1},
        {"busybox reply", "round-trip min/avg/max = 1.250/7.900/9.100 ms\n", 1, 7},
        {"english reply",
         "Pinging 10.1.2.3 with 32 bytes of data:\r\nReply from 10.1.2.3: bytes=32 time=23ms TTL=64\r\n\r\n"
         "Ping statistics for 10.1.2.3:\r\n    Packets: Sent = 1, Received = 1, Lost = 0 (0% loss),\r\n"
         "Approximate round trip times in milli-seconds:\r\n    Minimum = 23ms, Maximum = 23ms, Average = 23ms\r\n",
         1, 23},
        {"english timeout", "Pinging 10.9.9.9 with 32 bytes of data:\r\nRequest timed out.\r\n", 1, -1},
        {"chinese reply",
         "正在 Ping 10.1.2.3 具有 32 字节的数据:\r\n来自 10.1.2.3 的回复: 字节=32 时间=23ms TTL=64\r\n\r\n"
         "往返行程的估计时间(以毫秒为单位):\r\n    最短 = 21ms， 最长 = 25ms， 平均 = 23ms\r\n",
         1, 23},
        {"chinese timeout", "正在 Ping 10.9.9.9 具有 32 字节的数据:\r\n请求超时。\r\n", 1, -1},
        {"english cut short", "    Minimum = 23ms, Maximum = ", 0, -1},
        {"other language",
         "Ping wird ausgeführt für 10.1.2.3 mit 32 Bytes Daten:\r\nZeitüberschreitung der Anforderung.\r\n", 0, -1},
        {"nothing", "", 0, -1},
    };
    for (const Case& c : cases) {
        // A start value that no case expects, so a parser that leaves the average unset is
        // noticed.
        int32_t average = 99;
        EXPECT_EQ(c.result, ParsePingOutput(c.output.c_str(), &average)) << c.what;
        EXPECT_EQ(c.average, average) << c.what;
    }
}

TEST(PingHostTest, OnlyPlainHostsAreAccepted)
{
    // 65 characters is the longest host accepted; one more is refused below.
    const std::string longest(65, 'a');
    for (const std::string& host : {std::string("127.0.0.1"), std::string("game-01.example.com"), longest})
        EXPECT_TRUE(IsPlainHost(host.c_str())) << host;
    // "-f" would read as an option of the program, and the others hold characters outside a plain
    // host name.
    for (const std::string& host : {std::string(""), std::string("-f"), std::string("a b"), std::string("a;reboot"),
                                    std::string("$(id)"), std::string("a/b"), longest + "a"})
        EXPECT_FALSE(IsPlainHost(host.c_str())) << host;
    EXPECT_FALSE(IsPlainHost(nullptr));
}

// A fake "ping" first on PATH for the life of the object.
class FakePing {
public:
    explicit FakePing(const std::string& body)
    {
        m_script = m_folder.WriteFile("bin/ping", "#!/bin/sh\n" + body);
        // The script must be executable to be started by its name.
        chmod(m_script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        // Copied before setenv, which may invalidate the pointer getenv gave.
        m_oldPath = path ? path : "";
        // The old PATH stays behind the new folder, so the scripts still find programs such as
        // sleep and ls.
        setenv("PATH", (m_folder.Path() + "bin:" + m_oldPath).c_str(), 1);
    }
    ~FakePing() { setenv("PATH", m_oldPath.c_str(), 1); }
    std::string Read(const std::string& relative) { return m_folder.ReadFile(relative); }
    std::string Folder() const { return m_folder.Path(); }

private:
    TempProgramFolder m_folder;
    std::string m_script;
    std::string m_oldPath;
};

TEST(PingHostTest, RunsThePingProgramWithAnArgumentVector)
{
    TempProgramFolder scratch;
    std::string argsFile = scratch.Path() + "args";
    // The script writes each argument followed by "|", so a host split in two or an extra argument
    // would show up in the file.
    FakePing ping("printf '%s|' \"$@\" > '" + argsFile + "'\necho \"LC_ALL=$LC_ALL\" >> '" + argsFile +
                  "'\necho 'rtt min/avg/max/mdev = 4.100/5.900/7.000/0.100 ms'\n");
    int32_t average = 0;
    char ip[32] = "";
    EXPECT_EQ(1, PingHost("127.0.0.1", &average, ip, sizeof(ip)));
    EXPECT_EQ(5, average);
    EXPECT_STREQ("127.0.0.1", ip);
    // The "--" ends the options, so what follows can only be read as the host. LC_ALL=C asks the
    // program for untranslated output.
    EXPECT_EQ("-c|1|-W|4|--|127.0.0.1|LC_ALL=C\n", scratch.ReadFile("args"));

    // Removes the record of the first run; otherwise the last check would find it even though
    // nothing was started.
    std::remove(argsFile.c_str());
    EXPECT_EQ(0, PingHost("127.0.0.1;touch x", &average, ip, sizeof(ip)));
    // The 5 from the successful call must not remain after a refused host.
    EXPECT_EQ(-1, average);
    EXPECT_EQ(0, PingHost(std::string(66, 'a').c_str(), &average, ip, sizeof(ip)));
    EXPECT_FALSE(scratch.Exists("args"));  // the program was not started
}

// The fake answers as the real program does when no reply comes: it waits the -W seconds, then
// reports the loss. That wait must end inside PingHost's 10-second limit.
TEST(PingHostTest, TimedOutEchoEndsWithinTheTimeLimit)
{
    // The script shifts its arguments until "-W" comes first, so "$2" is the wait PingHost really
    // passed: 4 seconds, as the argument test shows.
    FakePing ping("while [ \"$1\" != -W ]; do shift; done\nsleep \"$2\"\n"
                  "echo '1 packets transmitted, 0 received, 100% packet loss, time 0ms'\n");
    int32_t average = 0;
    char ip[32] = "";
    EXPECT_EQ(1, PingHost("127.0.0.1", &average, ip, sizeof(ip)));
    EXPECT_EQ(-1, average);
}

TEST(PingHostTest, LateProgramIsKilled)
{
    FakePing ping("echo started\nsleep 30\necho never\n");
    std::string output;
    // Ends before the script's 30-second sleep would, so it has passed only if the call waited for
    // the script.
    EventDeadline bound(20000);
    EXPECT_FALSE(RunPingProgram("127.0.0.1", 300, &output));
    EXPECT_FALSE(bound.Passed()) << "waited for the program's end";
    // What was printed before the limit is still handed over, even though the call returns false.
    EXPECT_EQ("started\n", output);
}

// The program gets 0-2 only: nothing else the process holds open (a socket, the log, a descriptor
// some library opened without close-on-exec) reaches it.
TEST(PingHostTest, TheProgramStartsWithTheStandardDescriptorsOnly)
{
    const int leaked = open("/dev/null", O_RDONLY);  // inheritable, as a careless library leaves one
    ASSERT_GE(leaked, 0);
    // With exec, ls takes the place of the shell, so no descriptor of the shell's own appears in
    // the list.
    FakePing ping("exec ls -1 /proc/self/fd\n");  // ls's own listing of the folder is one more
    std::string output;
    EXPECT_TRUE(RunPingProgram("127.0.0.1", 10000, &output));
    close(leaked);
    // 3 is the folder ls has open; an inherited descriptor would add another line.
    EXPECT_EQ(output, "0\n1\n2\n3\n");
}

TEST(PingHostTest, MissingProgramGivesZero)
{
    const char* path = std::getenv("PATH");
    std::string old = path ? path : "";
    TempProgramFolder empty;
    // PATH now names just an empty folder, so there is no ping to start.
    setenv("PATH", empty.Path().c_str(), 1);
    int32_t average = 0;
    char ip[32] = "";
    EXPECT_EQ(0, PingHost("127.0.0.1", &average, ip, sizeof(ip)));
    EXPECT_EQ(-1, average);
    setenv("PATH", old.c_str(), 1);
}

}  // namespace
