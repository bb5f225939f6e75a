// Decoding the largest game-link record beside a copy of its bytes, and one typed send.
#include <benchmark/benchmark.h>

#include "bench/Interleaved.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/protocol/ChatRecord.h"
#include "common/protocol/GameSender.h"
#include "common/protocol/RoomRecords.h"

namespace {

// Takes every message and keeps only its length.
class DiscardConnect : public IIndirConnect {
public:
    void Close() override {}
    // Making the length observable forces the caller to compute it, though the body bytes are
    // never read here. True tells the sender that the message went out.
    bool SendMsg(int, const uint8_t*, int length, int32_t, int32_t, int32_t, int32_t) override
    {
        benchmark::DoNotOptimize(length);
        return true;
    }
    bool SetCallback(IIndirCallback*) override { return true; }
    std::string GetPeerAddressText() override { return {}; }
    uint32_t GetPeerAddress() override { return 0; }
    void SetReconnect(bool) override {}
};

// Hands out its own member as the send link, so no socket is needed. The pointer is valid only
// while this object lives.
class BenchGameSender : public CGameSender {
public:
    DiscardConnect connect;

protected:
    IIndirConnect* GetSendLink() override { return &connect; }
};

// Builds the decoder's input by running the matching serializer over a record filled to capacity.
std::vector<uint8_t> FullPlayerPage()
{
    auto page = std::make_unique<PlayerList>();
    page->matchid = 7;
    page->count = PlayerList::kCapacity;
    for (int i = 0; i < PlayerList::kCapacity; ++i) {
        RoomPlayer& player = page->players[i];
        // Zero-padded to 32 digits, so 7 becomes 31 zeros and a 7, and every player's text has the
        // same length; snprintf cuts it to the field if need be.
        std::snprintf(player.pwddigest, sizeof player.pwddigest, "%032d", i);
        std::snprintf(player.base.account, sizeof player.base.account, "account%d", i);
        std::snprintf(player.base.nickname, sizeof player.base.nickname, "nickname%d", i);
        player.numberid = 1000 + i;
        player.areaid = 1;
    }
    // Room for the largest body, because the encoded size is known only after writing.
    std::vector<uint8_t> body(IIndirConnect::kMaxBody);
    CBinaryStream stream(false);
    stream.Attach(body.data(), body.size(), CBinaryStream::MODE_WRITE);
    Serialize18022(stream, *page);
    // Cut to the bytes written, so the decode and the memcpy both work on the message alone and
    // not on the unused rest of the buffer.
    body.resize(stream.Written());
    return body;
}

// Ours: a full page of the player list (message 18022) decoded into its record. Anchor: the same
// bytes copied with memcpy, the least any decoding of them can cost.
void BM_PlayerListPageDecodeVersusMemcpy(benchmark::State& state)
{
    // One pair of clock readings covers 1000 passes, which makes its own cost negligible: a batch
    // of 2 ms gives a sample of 2 us.
    constexpr int kBatch = 1000;
    const std::vector<uint8_t> body = FullPlayerPage();
    // Both destinations are allocated once, outside the timed batches.
    auto page = std::make_unique<PlayerList>();
    std::vector<uint8_t> copy(body.size());
    // A sample is one batch's time per decode or per copy.
    bench::RunInterleavedSamples(
        state,
        [&](bench::Samples& s) {
            s.push_back(bench::Seconds([&] {
                            for (int i = 0; i < kBatch; ++i) {
                                // A new stream for each pass starts again at the first byte;
                                // setting it up counts as part of the decode.
                                CBinaryStream stream(false);
                                stream.Attach(body.data(), body.size());
                                Deserialize18022(stream, *page);
                                benchmark::DoNotOptimize(page->count);
                                // Counts as a read of all reachable memory, so the compiler must
                                // keep the stores to the whole record, not just the count.
                                benchmark::ClobberMemory();
                            }
                        }) /
                        kBatch);
        },
        [&](bench::Samples& s) {
            s.push_back(bench::Seconds([&] {
                            for (int i = 0; i < kBatch; ++i) {
                                std::memcpy(copy.data(), body.data(), body.size());
                                // Exposes the buffer's address; without it and the clobber below,
                                // a copy that nobody reads could be removed.
                                benchmark::DoNotOptimize(copy.data());
                                benchmark::ClobberMemory();
                            }
                        }) /
                        kBatch);
        },
        "ns");
    state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_PlayerListPageDecodeVersusMemcpy)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ChatSendProtocol(benchmark::State& state)
{
    BenchGameSender sender;
    ChatRecord chat;
    // Must come before the fields are set: it clears those left unset and the bytes behind the
    // strings.
    std::memset(&chat, 0, sizeof chat);
    chat.matchid = 7;
    std::snprintf(chat.context, sizeof chat.context, "%s", "a line of chat of ordinary length, forty-odd bytes");
    std::snprintf(chat.nickname, sizeof chat.nickname, "nickname");
    // The record is filled once before the loop, so an iteration times the send alone.
    for (auto _ : state)
        benchmark::DoNotOptimize(sender.SendProtocol<GameMsgId::Chat>(chat));
}
BENCHMARK(BM_ChatSendProtocol);

}  // namespace

BENCHMARK_MAIN();
