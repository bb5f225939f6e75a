// Every record family through its writer and reader: round trips and bodies that end early.
#include <gtest/gtest.h>

#include "RecordCases.h"
#include "foundation/stream/BinaryStream.h"

namespace {

TEST(RecordCodecTest, EveryRecordReadsBackWhatItsWriterWrote)
{
    for (const RecordCase& item : AllRecordCases()) {
        SCOPED_TRACE(item.name);
        std::vector<uint8_t> body = item.encode();
        size_t left = 99;
        EXPECT_EQ(item.reencode(body, &left), body);
        EXPECT_EQ(left, 0u) << "the reader must take the whole body";
    }
}

// A body cut anywhere is a decoding failure: the reader throws the stream's exception (never
// another one) and reads nothing past the end of the exact-size buffer.
TEST(RecordCodecTest, EveryPrefixOfABodyIsDropped)
{
    for (const RecordCase& item : AllRecordCases()) {
        SCOPED_TRACE(item.name);
        std::vector<uint8_t> body = item.encode();
        for (size_t length = 0; length < body.size(); ++length) {
            std::vector<uint8_t> prefix(body.begin(), body.begin() + std::ptrdiff_t(length));
            bool dropped = false;
            try {
                item.reencode(prefix, nullptr);
            } catch (const biosexception&) {
                dropped = true;
            } catch (const agproexception&) {
                dropped = true;
            }
            ASSERT_TRUE(dropped) << "prefix of " << length << " of " << body.size() << " bytes was accepted";
        }
    }
}

}  // namespace
