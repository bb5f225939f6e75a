// The records of the requests sent to the lobby server, and of the replies that share them.
#include "LobbyRecords.h"

#include "RecordIo.h"

using namespace recordio;

namespace {

// The third uint16 stays in memory; the int32 after the step times travels before them.
constexpr auto Fields25005 = [](auto& io, auto& r) {
    io(r.numberid, r.areaid, r.totalMemory, r.freeMemory, r.screenWidth, r.screenHeight, r.screenDpi, r.cpuVendor,
       r.cpuFamily, r.mmx, r.systemClass, r.mac, r.publicAddress, r.city, r.provider, r.serverAddress, r.value3);
    // Runs one by one over the twenty step times. Because r is deduced, time is const when a
    // record is written and writable when it is read, so one lambda serves both directions.
    for (auto& time : r.stepTimes)
        io(time);
};
// The wire order is not the struct order: areaid, value2 and kind go ahead of account, although
// account is the first member. Reordering the struct is therefore harmless to the message, but
// reordering this list changes it.
constexpr auto Fields25010 = [](auto& io, auto& r) { io(r.areaid, r.value2, r.kind, r.account, r.pwddigest, r.mac); };
// Here areaid precedes numberid, as in 25200; most of the other lists with both fields put
// numberid first, so a list must not be copied from one message to another unchecked.
constexpr auto Fields25040 = [](auto& io, auto& r) {
    io(r.areaid, r.numberid, r.account, r.pwddigest, r.type, r.value);
};
// Follows the declaration order of LobbyRequest25050 exactly, with areaid between account and
// nickname. The one list drives both writing and reading, so a field added here enters both at the
// same place.
constexpr auto Fields25050 = [](auto& io, auto& r) {
    io(r.account, r.areaid, r.nickname, r.constant, r.pwddigest, r.gender, r.mac, r.question, r.answer, r.figure,
       r.headpicture, r.referrer, r.legalname, r.idcard);
};
// The two pictures travel by position, figure before headpicture. Nothing is swapped here, so
// whatever meaning the caller gave each member reaches the wire unchanged.
constexpr auto Fields25060 = [](auto& io, auto& r) {
    io(r.numberid, r.areaid, r.pwddigest, r.nickname, r.reserved, r.gender, r.figure, r.headpicture);
};
constexpr auto Fields25070 = [](auto& io, auto& r) {
    io(r.numberid, r.areaid, r.pwddigest, r.legalname, r.idcard, r.mobile, r.qq, r.email);
};
// The digest of the old password comes before that of the new one; kind, which says whose password
// it is, comes before both.
constexpr auto Fields25080 = [](auto& io, auto& r) { io(r.numberid, r.areaid, r.kind, r.pwddigest, r.newdigest); };
// The bank digest is listed for both directions. A deposit leaves it empty but still passes it to
// io, so amount stays the last field in either case.
constexpr auto Fields25090 = [](auto& io, auto& r) {
    io(r.numberid, r.areaid, r.pwddigest, r.direction, r.coinkind, r.bankdigest, r.amount);
};
constexpr auto Fields25091 = [](auto& io, auto& r) { io(r.text); };
// The names give the wire order away only in part: value3 to value5 stand between the digest and
// the two texts, and value6 and value7 follow the texts.
constexpr auto Fields25100 = [](auto& io, auto& r) {
    io(r.value1, r.value2, r.pwddigest, r.value3, r.value4, r.value5, r.text1, r.text2, r.value6, r.value7);
};
// The MAC text is listed unconditionally, so unbinding uses the same layout as binding and differs
// only in the text being empty.
constexpr auto Fields25140 = [](auto& io, auto& r) { io(r.numberid, r.areaid, r.pwddigest, r.mac); };
// The five numbers are handled by position alone: values[0] to values[4] go out in index order,
// then the digest. Their meaning rests on the order in which the caller filled the array.
constexpr auto Fields25181 = [](auto& io, auto& r) {
    for (auto& value : r.values)
        io(value);
    io(r.bankdigest);
};
// Request and answer share this layout, so the nickname has its place in the request too, although
// only the answer needs it.
constexpr auto Fields25182 = [](auto& io, auto& r) { io(r.numberid, r.nickname); };
constexpr auto Fields25183 = [](auto& io, auto& r) { io(r.value, r.text); };
constexpr auto Fields25200 = [](auto& io, auto& r) {
    io(r.areaid, r.numberid, r.pwddigest, r.bankdigest, r.question, r.answer);
};
// Serves both ids that carry a TextRecord, so a change made for one of them alters the other.
constexpr auto Fields25201 = [](auto& io, auto& r) { io(r.value1, r.value2, r.value3, r.text); };

}  // namespace

// Like most pairs below, this one and its reader hand the same field list to WriteRecord and
// ReadRecord. That shared list is what keeps the two directions in step; a field handled in only
// one of them would shift everything after it.
CBinaryStream& Serialize25005(CBinaryStream& stream, const LobbyRequest25005& record)
{
    return WriteRecord(stream, record, Fields25005);
}

CBinaryStream& Deserialize25005(CBinaryStream& stream, LobbyRequest25005& record)
{
    return ReadRecord(stream, record, Fields25005);
}

CBinaryStream& Serialize25010(CBinaryStream& stream, const LoginRequest& record)
{
    return WriteRecord(stream, record, Fields25010);
}

CBinaryStream& Deserialize25010(CBinaryStream& stream, LoginRequest& record)
{
    return ReadRecord(stream, record, Fields25010);
}

CBinaryStream& Serialize25040(CBinaryStream& stream, const LobbyRequest25040& record)
{
    return WriteRecord(stream, record, Fields25040);
}

CBinaryStream& Deserialize25040(CBinaryStream& stream, LobbyRequest25040& record)
{
    return ReadRecord(stream, record, Fields25040);
}

CBinaryStream& Serialize25050(CBinaryStream& stream, const LobbyRequest25050& record)
{
    return WriteRecord(stream, record, Fields25050);
}

CBinaryStream& Deserialize25050(CBinaryStream& stream, LobbyRequest25050& record)
{
    return ReadRecord(stream, record, Fields25050);
}

CBinaryStream& Serialize25060(CBinaryStream& stream, const LobbyRequest25060& record)
{
    return WriteRecord(stream, record, Fields25060);
}

CBinaryStream& Deserialize25060(CBinaryStream& stream, LobbyRequest25060& record)
{
    return ReadRecord(stream, record, Fields25060);
}

CBinaryStream& Serialize25070(CBinaryStream& stream, const IdentityInfo& record)
{
    return WriteRecord(stream, record, Fields25070);
}

CBinaryStream& Deserialize25070(CBinaryStream& stream, IdentityInfo& record)
{
    return ReadRecord(stream, record, Fields25070);
}

CBinaryStream& Serialize25080(CBinaryStream& stream, const LobbyRequest25080& record)
{
    return WriteRecord(stream, record, Fields25080);
}

CBinaryStream& Deserialize25080(CBinaryStream& stream, LobbyRequest25080& record)
{
    return ReadRecord(stream, record, Fields25080);
}

CBinaryStream& Serialize25090(CBinaryStream& stream, const LobbyRequest25090& record)
{
    return WriteRecord(stream, record, Fields25090);
}

CBinaryStream& Deserialize25090(CBinaryStream& stream, LobbyRequest25090& record)
{
    return ReadRecord(stream, record, Fields25090);
}

CBinaryStream& Serialize25091(CBinaryStream& stream, const LobbyText25091& record)
{
    return WriteRecord(stream, record, Fields25091);
}

CBinaryStream& Deserialize25091(CBinaryStream& stream, LobbyText25091& record)
{
    return ReadRecord(stream, record, Fields25091);
}

CBinaryStream& Serialize25100(CBinaryStream& stream, const LobbyRecord25100& record)
{
    return WriteRecord(stream, record, Fields25100);
}

CBinaryStream& Deserialize25100(CBinaryStream& stream, LobbyRecord25100& record)
{
    return ReadRecord(stream, record, Fields25100);
}

CBinaryStream& Serialize25140(CBinaryStream& stream, const LobbyRequest25140& record)
{
    return WriteRecord(stream, record, Fields25140);
}

CBinaryStream& Deserialize25140(CBinaryStream& stream, LobbyRequest25140& record)
{
    return ReadRecord(stream, record, Fields25140);
}

// Written by hand instead of through a shared field list, because raw is copied as bytes and the
// tail depends on kind. The order here must be kept equal to that in Deserialize25160 by hand.
CBinaryStream& Serialize25160(CBinaryStream& stream, const QuestionRecord& record)
{
    // The kind has to come first, since the reader decides from it whether a tail follows.
    WriteInts(stream, record.kind, record.question);
    // Bypasses the typed writers: four int32 values make 16 bytes, which are copied in memory
    // order.
    stream.Write(record.raw, sizeof record.raw);
    // For any other kind the message ends after raw. With kind 2, for example, an answer or
    // account set in the record is not sent.
    if (record.kind == 1)
        WriteRecord(stream, record,
                    [](auto& io, auto& r) { io(r.answer, r.newdigest, r.areaid, r.serverValue, r.account); });
    return stream;
}

CBinaryStream& Deserialize25160(CBinaryStream& stream, QuestionRecord& record)
{
    // Matters for every kind but 1: the tail is then not read, and without this its fields would
    // keep whatever the caller's record held before.
    Zero(record);
    ReadInts(stream, record.kind, record.question);
    stream.Read(record.raw, sizeof record.raw);
    // Tests the value just read from the stream, the same condition the writer used. Reading the
    // tail for another kind would consume bytes the writer did not put there.
    if (record.kind == 1) {
        Reader reader{stream};
        // Must name the same five fields in the same order as the lambda in Serialize25160; no
        // shared list ties the two together.
        reader(record.answer, record.newdigest, record.areaid, record.serverValue, record.account);
    }
    return stream;
}

CBinaryStream& Serialize25181(CBinaryStream& stream, const LobbyRequest25181& record)
{
    return WriteRecord(stream, record, Fields25181);
}

CBinaryStream& Deserialize25181(CBinaryStream& stream, LobbyRequest25181& record)
{
    return ReadRecord(stream, record, Fields25181);
}

CBinaryStream& Serialize25182(CBinaryStream& stream, const LobbyRequest25182& record)
{
    return WriteRecord(stream, record, Fields25182);
}

CBinaryStream& Deserialize25182(CBinaryStream& stream, LobbyRequest25182& record)
{
    return ReadRecord(stream, record, Fields25182);
}

CBinaryStream& Serialize25183(CBinaryStream& stream, const NoticeRecord& record)
{
    return WriteRecord(stream, record, Fields25183);
}

CBinaryStream& Deserialize25183(CBinaryStream& stream, NoticeRecord& record)
{
    return ReadRecord(stream, record, Fields25183);
}

CBinaryStream& Serialize25200(CBinaryStream& stream, const LobbyRequest25200& record)
{
    return WriteRecord(stream, record, Fields25200);
}

CBinaryStream& Deserialize25200(CBinaryStream& stream, LobbyRequest25200& record)
{
    return ReadRecord(stream, record, Fields25200);
}

CBinaryStream& Serialize25201(CBinaryStream& stream, const TextRecord& record)
{
    return WriteRecord(stream, record, Fields25201);
}

CBinaryStream& Deserialize25201(CBinaryStream& stream, TextRecord& record)
{
    return ReadRecord(stream, record, Fields25201);
}
