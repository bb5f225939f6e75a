// Writing and reading a record of twenty mixed fields.
#include "foundation/stream/BinaryStream.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// Times one write and read-back of a record of 12 + 3 + 2 numbers and 3 strings: each iteration
// writes the fields through one stream into a stack buffer, then reads them in the same order
// through a second stream.
struct Record {
    int32_t ints[12];
    int16_t shorts[3];
    uint8_t bytes[2];
    char name[32];
    char nick[32];
    char sign[64];
};

void BM_StreamRecordOfTwentyFields(benchmark::State& state)
{
    // Zeroed first, so fields not set below are still defined: shorts become 7, 0, 0 and bytes 0,
    // 3.
    Record in{};
    for (int i = 0; i < 12; ++i)
        in.ints[i] = i * 1000;
    in.shorts[0] = 7;
    in.bytes[1] = 3;
    std::snprintf(in.name, sizeof(in.name), "player%d", 12345);
    std::snprintf(in.nick, sizeof(in.nick), "nick");
    std::snprintf(in.sign, sizeof(in.sign), "a signature of some length");
    uint8_t buffer[512];
    Record out;
    for (auto _ : state) {
        CBinaryStream w;
        w.Attach(buffer, sizeof(buffer), CBinaryStream::MODE_WRITE);
        for (int32_t v : in.ints)
            w.WriteValue(v);
        for (int16_t v : in.shorts)
            w.WriteValue(v);
        for (uint8_t v : in.bytes)
            w.WriteValue(v);
        w.WriteString(in.name);
        w.WriteString(in.nick);
        w.WriteString(in.sign);
        CBinaryStream r;
        // Attached after the last write, because Written() supplies the reader's length.
        r.Attach(buffer, w.Written());
        for (int32_t& v : out.ints)
            r.ReadValue(&v);
        for (int16_t& v : out.shorts)
            r.ReadValue(&v);
        for (uint8_t& v : out.bytes)
            r.ReadValue(&v);
        r.ReadString(out.name);
        r.ReadString(out.nick);
        r.ReadString(out.sign);
        // Makes the compiler treat the decoded record as used.
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_StreamRecordOfTwentyFields);

}  // namespace

BENCHMARK_MAIN();
