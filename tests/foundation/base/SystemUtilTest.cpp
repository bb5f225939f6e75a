// Splitting texts, the program folder, folders, sleeping and the tick counter.
#include "foundation/base/SocketPeer.h"
#include "foundation/base/SystemUtil.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <sys/socket.h>
#include <unistd.h>

TEST(SplitString, CasesFromTheTable)
{
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", {}},          {"abc", {"abc"}},  {"a,b", {"a", "b"}}, {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}}, {",a", {"", "a"}}, {",", {"", ""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> out = {"stale"};
        SplitString(c.text, ',', &out);
        EXPECT_EQ(out, c.pieces) << "text: " << c.text;
    }
}

// Numbers beyond 32 bits stop at the range's ends, as a 32-bit long does; they never wrap to
// another value.
TEST(StrToLong32, ClampsInsteadOfWrapping)
{
    const struct {
        const char* text;
        int32_t value;
        size_t used;
    } cases[] = {
        {"10002", 10002, 5},
        {"-7x", -7, 2},
        {"2147483647", INT32_MAX, 10},
        {"2147483648", INT32_MAX, 10},
        {"4294967297", INT32_MAX, 10},
        {"99999999999999999999", INT32_MAX, 20},
        {"-2147483649", INT32_MIN, 11},
        {"abc", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        char* end = nullptr;
        EXPECT_EQ(StrToLong32(c.text, &end), c.value) << c.text;
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.used) << c.text;
    }
}

TEST(ModulePath, IsTheExecutableFolderWithATrailingSlash)
{
    std::string path = GetModulePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    EXPECT_EQ(access((path + "test_foundation").c_str(), X_OK), 0);
}

TEST(ModulePath, FollowsTheFixtureFolder)
{
    std::string real = GetModulePath();
    {
        TempProgramFolder folder;
        EXPECT_EQ(GetModulePath(), folder.Path());
        EXPECT_TRUE(EnsureFolder(folder.Path() + "log"));
        EXPECT_TRUE(EnsureFolder(folder.Path() + "log"));  // exists already
        EXPECT_FALSE(EnsureFolder(folder.Path() + "a/b"));  // one level only
    }
    EXPECT_EQ(GetModulePath(), real);
}

TEST(SleepMs, ZeroSleepsOneMillisecond)
{
    auto begin = std::chrono::steady_clock::now();
    SleepMs(0);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1));
}

TEST(TickSeconds, FollowsTheTickCountInThirtyTwoBits)
{
    TestClock clock;
    uint32_t before = GetTickSeconds();
    clock.Advance(30);
    EXPECT_EQ(GetTickSeconds() - before, 30u);
    // The millisecond count wraps at 2^32 (about 49.7 days) and the seconds with it.
    clock.Advance(4294967 - 20 - static_cast<int64_t>(GetTickMs() / 1000));
    const uint32_t nearWrap = GetTickSeconds();
    EXPECT_GE(nearWrap, 4294967u - 21);
    clock.Advance(30);
    EXPECT_LT(GetTickSeconds(), 15u);
}

TEST(SocketPeer, InvalidSocketAndAnUnconnectedOne)
{
    EXPECT_EQ(GetSocketPeerText(-1), "0.0.0.0");
    EXPECT_EQ(GetSocketPeerAddress(-1), 0u);
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(GetSocketPeerText(fd), "0.0.0.0");
    EXPECT_EQ(GetSocketPeerAddress(fd), 0u);
    close(fd);
}

namespace {

// The process's resident memory in KiB.
long ResidentKiB()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

// Blocks of a MiB freed between live ones, as a closed room's back buffers lie in the heap
// among what the lobby keeps: the C library keeps their pages until they are given back.
TEST(ReleaseFreedMemory, GivesBackThePagesOfBlocksFreedAmongLiveOnes)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators keep freed memory in quarantine";
#endif
    constexpr size_t kBlock = 1u << 20;
    constexpr int kBlocks = 48;
    // A large block freed raises the size up to which blocks come from the heap, as the lobby's
    // first window-sized buffers do.
    void* large = std::malloc(16u << 20);
    std::memset(large, 1, 16u << 20);
    std::free(large);
    std::vector<void*> blocks, live;
    for (int i = 0; i < kBlocks; ++i) {
        blocks.push_back(std::malloc(kBlock));
        std::memset(blocks.back(), 1, kBlock);
        live.push_back(std::malloc(4096));
        std::memset(live.back(), 1, 4096);
    }
    const long held = ResidentKiB();
    for (void* block : blocks)
        std::free(block);
    ReleaseFreedMemory();
    EXPECT_LT(ResidentKiB(), held - static_cast<long>(kBlocks / 2 * kBlock / 1024));
    for (void* block : live)
        std::free(block);
}
