// Message records: the input's first byte picks a record reader, the rest is its body.
#include "common/protocol/ChatRecord.h"
#include "common/protocol/CoinLinkRecords.h"
#include "common/protocol/CoinRecords.h"
#include "common/protocol/GmRecords.h"
#include "common/protocol/IntRecords.h"
#include "common/protocol/LobbyRecords.h"
#include "common/protocol/MatchRecords.h"
#include "common/protocol/PlayerRecords.h"
#include "common/protocol/RoomRecords.h"

#include <memory>

namespace {

// Turns one input into one record read. The entry point picks a table slot by the first byte, and
// that slot runs a template instance which attaches the remaining bytes to a stream and reads a
// new record from it. The two caught exceptions end the read quietly, while any other exception
// escapes and stops the run. Stream and record live for one call only.
template <typename Record, CBinaryStream& (*Read)(CBinaryStream&, Record&)>
void ReadOne(const uint8_t* data, size_t size)
{
    // Held on the heap, so the size of a record type does not weigh on the stack.
    auto record = std::make_unique<Record>();
    CBinaryStream stream;
    stream.Attach(data, size);
    try {
        Read(stream, *record);
    } catch (const agproexception&) {
    } catch (const biosexception&) {  // the stream ended: how a short body is refused
    }
}

using Reader = void (*)(const uint8_t*, size_t);
// The position of an entry is part of the input format: adding, removing or reordering entries
// sends saved inputs to other readers. Record and read function are template arguments, so the
// instances share one plain signature and fit one array.
const Reader kReaders[] = {
    ReadOne<ChatRecord, Deserialize18003>,          ReadOne<ShopBatch, Deserialize28104>,
    ReadOne<BagList, Deserialize28207List>,         ReadOne<StockList, Deserialize28214>,
    ReadOne<PropInfoReply, Deserialize28216>,       ReadOne<BagPropReply, Deserialize28218>,
    ReadOne<PlayerAccountRecord, Deserialize28201>, ReadOne<GmCommandRecord, Deserialize29001>,
    ReadOne<GmRecordList, Deserialize29002>,        ReadOne<GmOnlineList, Deserialize29004>,
    ReadOne<NoticeRecord, Deserialize29005>,        ReadOne<GmPlayerData, Deserialize29006>,
    ReadOne<FiveIntRecord, Deserialize18001>,       ReadOne<SeatAction, Deserialize18031>,
    ReadOne<RoomTexts, Deserialize18006>,           ReadOne<SeatChangeInGame, Deserialize18010>,
    ReadOne<EntryList, Deserialize18011>,           ReadOne<TableList, Deserialize18021>,
    ReadOne<PlayerList, Deserialize18022>,          ReadOne<FindPlayerRecord, Deserialize18091>,
    ReadOne<FlowerExchange, Deserialize28205>,      ReadOne<PlayerBaseRecord, Deserialize10>,
    ReadOne<PlayerValueRecord, Deserialize11>,      ReadOne<PlayerGameRecord, Deserialize12>,
    ReadOne<TableOptionRecord, Deserialize18071>,   ReadOne<RoomPlayer, DeserializeRoomPlayer>,
    ReadOne<IdentityInfo, Deserialize25070>,        ReadOne<LobbyText25091, Deserialize25091>,
    ReadOne<LobbyRecord25100, Deserialize25100>,    ReadOne<QuestionRecord, Deserialize25160>,
    ReadOne<NoticeRecord, Deserialize25183>,        ReadOne<TextRecord, Deserialize25201>,
    ReadOne<MatchStart, Deserialize18040>,          ReadOne<MatchStep, Deserialize18041>,
    ReadOne<GameResult, Deserialize18060>,          ReadOne<RankList, Deserialize18103>,
    ReadOne<MyMatchList, Deserialize18100>,         ReadOne<MatchStatusList, Deserialize18101>,
    ReadOne<MatchBonus, Deserialize18105>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The remainder keeps every byte value inside the table: with 39 entries, a first byte of 40
    // gives slot 1, the ShopBatch reader. A one-byte input passes size 0, an empty body.
    kReaders[data[0] % (sizeof(kReaders) / sizeof(kReaders[0]))](data + 1, size - 1);
    return 0;
}
