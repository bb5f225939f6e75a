// The records of the requests sent to the coin server, and of the replies that share them.
#include "CoinRecords.h"

#include "RecordIo.h"

using namespace recordio;

namespace {

// Each currency's coin, middle value and bank value travel together.
constexpr auto Fields28201 = [](auto& io, auto& r) {
    io(r.numberid, r.areaid, r.pwddigest);
    // The wire groups the values by currency, while the struct keeps three separate arrays. The
    // order is coin[0], middle[0], bank[0], then coin[1], middle[1], bank[1], and so on, so
    // copying the arrays one after another would give a different message.
    for (int i = 0; i < 3; ++i)
        io(r.coin[i], r.middle[i], r.bank[i]);
    io(r.memberdays, r.memberleftdays, r.identity);
};
constexpr auto FieldsBagProp = [](auto& io, auto& r) {
    // Bag items in 28207 and the single item in 28218 both use this list, so a change here alters
    // both messages.
    io(r.numberid, r.areaid, r.propid, r.propareaid, r.order, r.amount, r.propseqid, r.value8, r.givetimes, r.action,
       r.deadline);
};
constexpr auto Fields28208 = [](auto& io, auto& r) {
    // The login digest goes before the purchase digest. Both are char arrays, so swapping them
    // would still compile but would send each in the other's place.
    io(r.areaid, r.numberid, r.pwddigest, r.passworddigest, r.value3, r.value4);
};
constexpr auto Fields28209 = [](auto& io, auto& r) {
    // Message 28210 is sent with this layout too.
    io(r.values[0], r.values[1], r.values[2], r.values[3], r.pwddigest, r.passworddigest, r.propid, r.value6);
};
constexpr auto Fields28211 = [](auto& io, auto& r) {
    // Matches the 28209 list up to the two digests, then carries four values where that one has
    // two, so the two layouts are not interchangeable.
    io(r.values[0], r.values[1], r.values[2], r.values[3], r.pwddigest, r.passworddigest, r.more[0], r.more[1],
       r.more[2], r.more[3]);
};

}  // namespace

CBinaryStream& Serialize28201(CBinaryStream& stream, const PlayerAccountRecord& record)
{
    return WriteRecord(stream, record, Fields28201);
}

CBinaryStream& Deserialize28201(CBinaryStream& stream, PlayerAccountRecord& record)
{
    return ReadRecord(stream, record, Fields28201);
}

CBinaryStream& Serialize28207Item(CBinaryStream& stream, const BagProp& record)
{
    return WriteRecord(stream, record, FieldsBagProp);
}

CBinaryStream& Deserialize28207Item(CBinaryStream& stream, BagProp& record)
{
    return ReadRecord(stream, record, FieldsBagProp);
}

CBinaryStream& Serialize28207(CBinaryStream& stream, const BagRequest& record)
{
    // The record is const, so the cut count lives in a local that feeds both the header and the
    // loop. With a count of 130 the header says 100 and 100 items follow; writing record.count
    // instead would announce items that never come.
    int32_t count = CutCount(record.count, BagRequest::kCapacity);
    WriteInts(stream, record.areaid, record.numberid, count);
    for (int32_t i = 0; i < count; ++i)
        Serialize28207Item(stream, record.items[i]);
    return stream;
}

CBinaryStream& Deserialize28207(CBinaryStream& stream, BagRequest& record)
{
    // Must come before the reads, since it covers the whole record, header fields included.
    Zero(record);
    ReadInts(stream, record.areaid, record.numberid, record.count);
    // The count is checked here, not cut as in the writer: one above 100 is refused. This has to
    // happen before the loop, because items has room for 100.
    record.count = CheckCount(record.count, BagRequest::kCapacity);
    for (int32_t i = 0; i < record.count; ++i)
        Deserialize28207Item(stream, record.items[i]);
    return stream;
}

CBinaryStream& Serialize28208(CBinaryStream& stream, const CoinRequest28208& record)
{
    return WriteRecord(stream, record, Fields28208);
}

CBinaryStream& Deserialize28208(CBinaryStream& stream, CoinRequest28208& record)
{
    return ReadRecord(stream, record, Fields28208);
}

CBinaryStream& Serialize28209(CBinaryStream& stream, const CoinRequest28209& record)
{
    return WriteRecord(stream, record, Fields28209);
}

CBinaryStream& Deserialize28209(CBinaryStream& stream, CoinRequest28209& record)
{
    return ReadRecord(stream, record, Fields28209);
}

CBinaryStream& Serialize28211(CBinaryStream& stream, const CoinRequest28211& record)
{
    return WriteRecord(stream, record, Fields28211);
}

CBinaryStream& Deserialize28211(CBinaryStream& stream, CoinRequest28211& record)
{
    return ReadRecord(stream, record, Fields28211);
}
