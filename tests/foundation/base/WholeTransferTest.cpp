// The whole-buffer loop: short steps go on, interrupted steps are made again, errors and ends stop.
#include "foundation/base/WholeTransfer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// One step's answer: a count of bytes, or -1 with the errno.
struct StepAnswer {
    ssize_t result;
    int error;
};

TEST(WholeTransferTest, EachStepAnswerMovesOnRetriesOrStops)
{
    const struct {
        const char* name;
        std::vector<StepAnswer> answers;
        // Bytes moved in total, which is below 10 when a step stops the loop: 4 bytes and then EIO
        // give 4.
        size_t moved;
    } cases[] = {
        {"one step moves all", {{10, 0}}, 10},
        {"short steps go on", {{3, 0}, {3, 0}, {4, 0}}, 10},
        {"an interrupted step is made again", {{4, 0}, {-1, EINTR}, {-1, EINTR}, {6, 0}}, 10},
        {"an error stops", {{4, 0}, {-1, EIO}}, 4},
        {"an end stops", {{4, 0}, {0, 0}}, 4},
    };
    for (const auto& c : cases) {
        size_t call = 0;
        std::vector<size_t> offsets;
        const size_t moved = TransferWhole(10, [&](size_t done, size_t left) -> ssize_t {
            EXPECT_EQ(done + left, 10u) << c.name;
            offsets.push_back(done);
            // at() throws if the loop asks for more steps than the case lists, instead of reading
            // past the end.
            const StepAnswer answer = c.answers.at(call++);
            errno = answer.error;
            return answer.result;
        });
        EXPECT_EQ(moved, c.moved) << c.name;
        EXPECT_EQ(call, c.answers.size()) << c.name << ": no step after the loop has finished";
    }
}

TEST(WholeTransferTest, DescriptorHelpersMoveEveryByteAndReportAnEarlyEnd)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string text = "every byte of a line";
    // The text is short enough for the pipe's buffer, so one thread can write it all and then read
    // it back without blocking.
    EXPECT_TRUE(WriteAll(fds[1], text.data(), text.size()));
    std::string back(text.size(), '\0');
    EXPECT_TRUE(ReadAll(fds[0], back.data(), back.size()));
    EXPECT_EQ(back, text);

    EXPECT_EQ(WriteWhole(fds[1], "abc", 3), 3u);
    // With the write end closed, the read gets 3 bytes and then the end of the stream. Left open,
    // it would block waiting for the other 5.
    close(fds[1]);
    char more[8];
    EXPECT_FALSE(ReadAll(fds[0], more, sizeof more)) << "the writer closed after 3 of 8 bytes";
    close(fds[0]);
}

TEST(WholeTransferTest, SendingToAGonePeerFailsWithoutASignal)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Sending on a stream socket whose peer is closed raises SIGPIPE by default, which would end
    // the test process before the check could report anything.
    close(pair[1]);
    const std::string text = "nobody reads this";
    EXPECT_FALSE(SendAll(pair[0], text.data(), text.size())) << "and the test process is still here";
    close(pair[0]);
}

}  // namespace
