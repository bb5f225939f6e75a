// The records that only the coin server link receives: shop items, bag lists and stock.
#include "CoinLinkRecords.h"

#include "RecordIo.h"

using namespace recordio;

namespace {

// Moves shop, bag and stock messages between the stream and fixed-size records. One field list
// serves both directions of the mall item, and the shop batch and the single-item reply reuse its
// reader, while the bag messages borrow the bag-item reader declared with the coin requests. The
// list messages read their header first, bound the count and then read that many entries, so the
// order of the calls is the order on the wire.
constexpr auto FieldsPropInfo = [](auto& io, auto& r) {
    io(r.itemid, r.propareaid, r.picid, r.order, r.value5, r.type, r.status, r.name, r.desc, r.pricetype, r.price,
       r.discount, r.gain, r.action, r.extra, r.value17, r.value18, r.gaindesc, r.extradesc, r.stock, r.unpack,
       r.tiptext, r.ext3);
};

}  // namespace

CBinaryStream& DeserializePropInfo(CBinaryStream& stream, PropInfo& record)
{
    return ReadRecord(stream, record, FieldsPropInfo);
}

CBinaryStream& SerializePropInfo(CBinaryStream& stream, const PropInfo& record)
{
    return WriteRecord(stream, record, FieldsPropInfo);
}

CBinaryStream& Deserialize28104(CBinaryStream& stream, ShopBatch& record)
{
    Zero(record);
    ReadInts(stream, record.serialid, record.serialcnt, record.count);
    // The cut count is stored back, so later loops over items stay inside the array. A count of 12
    // becomes 10, and the last two items are left unread in the stream.
    record.count = CutCount(record.count, ShopBatch::kCapacity);
    for (int32_t i = 0; i < record.count; ++i)
        DeserializePropInfo(stream, record.items[i]);
    return stream;
}

CBinaryStream& Deserialize28207List(CBinaryStream& stream, BagList& record)
{
    Zero(record);
    ReadInts(stream, record.value1, record.value2, record.count);
    record.count = CutCount(record.count, BagList::kCapacity);
    for (int32_t i = 0; i < record.count; ++i)
        Deserialize28207Item(stream, record.items[i]);
    return stream;
}

CBinaryStream& Deserialize28214(CBinaryStream& stream, StockList& record)
{
    Zero(record);
    stream.ReadValue(&record.count);
    record.count = CutCount(record.count, StockList::kCapacity);
    // Each entry is four int32 in a row: a count of 2 reads eight values, filling entries[0]
    // before entries[1].
    for (int32_t i = 0; i < record.count; ++i)
        for (int32_t& value : record.entries[i])
            stream.ReadValue(&value);
    return stream;
}

CBinaryStream& Deserialize28216(CBinaryStream& stream, PropInfoReply& record)
{
    Zero(record);
    // The area id comes before the item id, the reverse of a stock entry.
    ReadInts(stream, record.propareaid, record.propid);
    DeserializePropInfo(stream, record.info);
    return stream;
}

CBinaryStream& Deserialize28218(CBinaryStream& stream, BagPropReply& record)
{
    Zero(record);
    ReadInts(stream, record.value1, record.value2);
    Deserialize28207Item(stream, record.prop);
    return stream;
}
