// One sample of every record family, with its writer and reader, for the table-driven tests.
#include "RecordCases.h"

#include "RecordCodec.h"
#include "common/protocol/ChatRecord.h"
#include "common/protocol/CoinRecords.h"
#include "common/protocol/GmRecords.h"
#include "common/protocol/IntRecords.h"
#include "common/protocol/LobbyRecords.h"
#include "common/protocol/MatchRecords.h"
#include "common/protocol/PlayerRecords.h"
#include "common/protocol/RelayBlob.h"
#include "common/protocol/ResultInfo.h"
#include "common/protocol/RoomRecords.h"

namespace {

// Builds the table of sample records that the codec tests walk through. MakeCase ties a writer, a
// reader and an optional fill into two closures: encode makes a patterned sample and writes it,
// and reencode reads a body and writes the result again, so a test can compare two bodies without
// knowing the record type. BuildCases lists the samples, and AllRecordCases builds that list once
// and shares it. The record type is named at each call because it cannot be deduced from a lambda
// passed as fill.
template <typename Record>
RecordCase MakeCase(std::string name, WriteFn<Record> write, ReadFn<Record> read,
                    std::function<void(Record&)> fill = {})
{
    RecordCase item;
    item.name = std::move(name);
    // The function pointers and fill are captured by value, because the case outlives this call.
    // Each run builds a new record, so repeated calls return the same body.
    item.encode = [write, fill] {
        auto record = std::make_unique<Record>();
        // The pattern has to come first, since it would overwrite the terminators and counts that
        // fill sets. Byte i becomes i * 37 + 11 modulo 256, so bytes 0, 1 and 7 are 11, 48 and 14.
        // The first zero comes at byte 145, so a short text left to the pattern may have no end.
        Pattern(*record);
        if (fill)
            fill(*record);
        return Encode(write, *record);
    };
    item.reencode = [write, read](const std::vector<uint8_t>& body, size_t* left) {
        // An exception from the reader passes through to the caller, which is how the prefix test
        // sees a cut body. The record is written from what the reader stored, so a sent field it
        // forgot still holds the 0xA5 filling and changes the second body.
        auto record = Decode(read, body, left);
        return Encode(write, *record);
    };
    return item;
}

// Every text of a player at its longest; no senior-membership days, which a reader never keeps.
void FillPlayer(RoomPlayer& player)
{
    // Until here both numbers hold pattern bytes. If the reader gave back anything else, the
    // second body would differ from the first.
    player.base.seniorleftdays = 0;
    player.base.seniordays = 0;
    Text(player.pwddigest, 32);
    // The different first letters let a mix-up show: account and nickname are equally long, and
    // with the same letters a reader could swap them unnoticed. Twenty characters from 'k' end at
    // '~' (107 + 19 = 126), still within ASCII.
    Text(player.option.password, 20, 'k');
    Text(player.base.account, 20, 'A');
    Text(player.base.nickname, 20, 'N');
}

// Each entry pairs the writer and reader of one record. A new entry has to set what the pattern
// cannot: an end for each text that is sent, and a count that fits its array. The body must fit
// the 65536 bytes that Encode provides, and the prefix test decodes it once for each byte of its
// length, so large samples cost time. The name appears just in test traces.
std::vector<RecordCase> BuildCases()
{
    std::vector<RecordCase> cases;
    cases.push_back(
        MakeCase<ResultInfo>("6 ResultInfo", Serialize6, Deserialize6, [](ResultInfo& r) { Text(r.extstr, 255); }));
    cases.push_back(MakeCase<PlayerBaseRecord>("10 PlayerBaseInfo", Serialize10, Deserialize10, [](auto& r) {
        Text(r.info.account, 20);
        Text(r.info.nickname, 20, 'A');
    }));
    // Without a fill the pattern goes out as it is.
    cases.push_back(MakeCase<PlayerValueRecord>("11 PlayerValue", Serialize11, Deserialize11));
    cases.push_back(MakeCase<PlayerGameRecord>("12 PlayerGameInfo", Serialize12, Deserialize12));
    cases.push_back(MakeCase<TableOptionRecord>("18071 TableOption", Serialize18071, Deserialize18071,
                                                [](auto& r) { Text(r.option.password, 20); }));
    // FillPlayer also serves the player list and the GM player data below, so a change to it
    // reaches all three samples.
    cases.push_back(MakeCase<RoomPlayer>("RoomPlayer", SerializeRoomPlayer, DeserializeRoomPlayer, FillPlayer));
    cases.push_back(MakeCase<FiveIntRecord>("18001 FiveIntRecord", Serialize18001, Deserialize18001));
    cases.push_back(MakeCase<FourIntRecord>("28215 FourIntRecord", Serialize28215, Deserialize28215));
    cases.push_back(MakeCase<ThreeIntRecord>("28217 ThreeIntRecord", Serialize28217, Deserialize28217));
    cases.push_back(MakeCase<SeatAction>("18031 SeatAction", Serialize18031, Deserialize18031));
    cases.push_back(MakeCase<TableRestart>("18050 TableRestart", Serialize18050, Deserialize18050));
    cases.push_back(MakeCase<MovePlayerRecord>("18090 MovePlayerRecord", Serialize18090, Deserialize18090));
    // The pattern would leave an arbitrary number in length, so it is set to a definite one.
    cases.push_back(
        MakeCase<RelayBlob>("18002 RelayBlob", WriteRelayBlob, ReadRelayBlob, [](RelayBlob& r) { r.length = 300; }));

    // The pattern also reaches unsent, which the writer leaves out. It is missing from both
    // bodies, so this case says nothing about it; the golden test does.
    cases.push_back(MakeCase<LobbyRequest25005>("25005", Serialize25005, Deserialize25005, [](auto& r) {
        Text(r.cpuVendor, 19);
        Text(r.mac, 17);
        Text(r.publicAddress, 20);
        Text(r.serverAddress, 19);
    }));
    cases.push_back(MakeCase<LoginRequest>("25010", Serialize25010, Deserialize25010, [](auto& r) {
        Text(r.account, 23);
        Text(r.pwddigest, 32);
        Text(r.mac, 17);
        std::memset(r.tail, 0, sizeof r.tail);
    }));
    // Lengths belong to the record and not to the field name: pwddigest takes 34 characters here,
    // 35 in 25050 and 32 in 25010. Text cuts a longer request to the array size minus one, so a
    // length that is too large is shortened without an error.
    cases.push_back(MakeCase<LobbyRequest25040>("25040", Serialize25040, Deserialize25040, [](auto& r) {
        Text(r.account, 20);
        Text(r.pwddigest, 34);
    }));
    cases.push_back(MakeCase<LobbyRequest25050>("25050", Serialize25050, Deserialize25050, [](auto& r) {
        Text(r.account, 23);
        Text(r.nickname, 21);
        Text(r.pwddigest, 35);
        Text(r.mac, 19);
        Text(r.answer, 23);
        Text(r.legalname, 16);
        Text(r.idcard, 18);
    }));
    cases.push_back(MakeCase<LobbyRequest25060>("25060", Serialize25060, Deserialize25060, [](auto& r) {
        Text(r.pwddigest, 32);
        Text(r.nickname, 20);
    }));
    cases.push_back(MakeCase<IdentityInfo>("25070 IdentityInfo", Serialize25070, Deserialize25070, [](auto& r) {
        Text(r.pwddigest, 32);
        Text(r.legalname, 49);
        Text(r.idcard, 19);
        Text(r.mobile, 29);
        Text(r.qq, 14);
        Text(r.email, 29);
    }));
    // The 255 characters of newdigest lie right at 0xFF, the byte that opens the long form of a
    // length prefix; the notices below use 254.
    cases.push_back(MakeCase<LobbyRequest25080>("25080", Serialize25080, Deserialize25080, [](auto& r) {
        Text(r.pwddigest, 32);
        Text(r.newdigest, 255);
    }));
    cases.push_back(MakeCase<LobbyRequest25090>("25090", Serialize25090, Deserialize25090, [](auto& r) {
        Text(r.pwddigest, 35);
        Text(r.bankdigest, 35);
    }));
    cases.push_back(
        MakeCase<LobbyText25091>("25091", Serialize25091, Deserialize25091, [](auto& r) { Text(r.text, 39); }));
    cases.push_back(MakeCase<LobbyRecord25100>("25100", Serialize25100, Deserialize25100, [](auto& r) {
        Text(r.pwddigest, 32);
        Text(r.text1, 32);
        Text(r.text2, 511);
    }));
    cases.push_back(MakeCase<LobbyRequest25140>("25140", Serialize25140, Deserialize25140, [](auto& r) {
        Text(r.pwddigest, 32);
        Text(r.mac, 255);
    }));
    // Kind 1 sends a tail after the raw bytes, so its texts need an end. A body cut after those
    // bytes, at 2 + 4 + 16 = 22, would be complete for kind 2 but must fail here.
    cases.push_back(MakeCase<QuestionRecord>("25160 kind 1", Serialize25160, Deserialize25160, [](auto& r) {
        r.kind = 1;
        Text(r.answer, 20);
        Text(r.newdigest, 32);
        Text(r.account, 20);
    }));
    // This body stops after the raw bytes, so the tail texts can keep their pattern.
    cases.push_back(
        MakeCase<QuestionRecord>("25160 kind 2", Serialize25160, Deserialize25160, [](auto& r) { r.kind = 2; }));
    cases.push_back(MakeCase<LobbyRequest25181>("25181", Serialize25181, Deserialize25181,
                                                [](auto& r) { Text(r.bankdigest, 255); }));
    cases.push_back(
        MakeCase<LobbyRequest25182>("25182", Serialize25182, Deserialize25182, [](auto& r) { Text(r.nickname, 49); }));
    cases.push_back(MakeCase<NoticeRecord>("25183 NoticeRecord", Serialize25183, Deserialize25183,
                                           [](auto& r) { Text(r.text, 254); }));
    cases.push_back(MakeCase<LobbyRequest25200>("25200", Serialize25200, Deserialize25200, [](auto& r) {
        Text(r.pwddigest, 32);
        Text(r.bankdigest, 34);
        Text(r.answer, 255);
    }));
    cases.push_back(
        MakeCase<TextRecord>("25201 TextRecord", Serialize25201, Deserialize25201, [](auto& r) { Text(r.text, 255); }));

    cases.push_back(MakeCase<PlayerAccountRecord>("28201 PlayerAccountRecord", Serialize28201, Deserialize28201,
                                                  [](auto& r) { Text(r.pwddigest, 32); }));
    // A full list gives the largest body and takes the reader to the last slot of the array. The
    // entries themselves keep the pattern.
    cases.push_back(MakeCase<BagRequest>("28207 BagRequest", Serialize28207, Deserialize28207,
                                         [](auto& r) { r.count = BagRequest::kCapacity; }));
    cases.push_back(MakeCase<CoinRequest28208>("28208", Serialize28208, Deserialize28208, [](auto& r) {
        Text(r.pwddigest, 32);
        Text(r.passworddigest, 34);
    }));
    cases.push_back(MakeCase<CoinRequest28209>("28209", Serialize28209, Deserialize28209, [](auto& r) {
        Text(r.pwddigest, 32);
        Text(r.passworddigest, 34);
    }));
    cases.push_back(MakeCase<CoinRequest28211>("28211", Serialize28211, Deserialize28211, [](auto& r) {
        Text(r.pwddigest, 32);
        Text(r.passworddigest, 34);
    }));

    // Two texts of 400 characters need the long length prefix, while the nickname between them
    // needs the short one.
    cases.push_back(MakeCase<ChatRecord>("18003 ChatRecord", Serialize18003, Deserialize18003, [](auto& r) {
        Text(r.context, 400);
        Text(r.nickname, 20);
        Text(r.rfieldstr, 400);
    }));
    cases.push_back(MakeCase<RoomTexts>("18006 RoomTexts", Serialize18006, Deserialize18006, [](auto& r) {
        Text(r.columns, 1023);
        Text(r.params, 1023);
        Text(r.titles, 1023);
    }));
    cases.push_back(MakeCase<SeatChangeInGame>("18010 SeatChangeInGame", Serialize18010, Deserialize18010,
                                               [](auto& r) { r.count = SeatChangeInGame::kCapacity; }));
    // With the count at capacity every slot is sent, so each name needs its own end, not just the
    // first.
    cases.push_back(MakeCase<EntryList>("18011 EntryList", Serialize18011, Deserialize18011, [](auto& r) {
        r.count = EntryList::kCapacity;
        for (auto& item : r.items)
            Text(item.name, 49);
        Text(r.text, 255);
    }));
    cases.push_back(MakeCase<TableList>("18021 TableList", Serialize18021, Deserialize18021, [](auto& r) {
        r.count = TableList::kCapacity;
        for (auto& table : r.tables) {
            Text(table.name, 39);
            Text(table.text, 30);
        }
    }));
    // All slots get the same texts, but their numbers differ because the pattern runs on through
    // the array.
    cases.push_back(MakeCase<PlayerList>("18022 PlayerList", Serialize18022, Deserialize18022, [](auto& r) {
        r.count = PlayerList::kCapacity;
        for (auto& player : r.players)
            FillPlayer(player);
    }));
    cases.push_back(MakeCase<SeatRequest>("18030 SeatRequest", Serialize18030, Deserialize18030,
                                          [](auto& r) { Text(r.password, 32); }));
    cases.push_back(MakeCase<FindPlayerRecord>("18091 FindPlayerRecord", Serialize18091, Deserialize18091));
    cases.push_back(MakeCase<FlowerExchange>("28205 FlowerExchange", Serialize28205, Deserialize28205, [](auto& r) {
        Text(r.text1, 32);
        Text(r.text2, 34);
    }));

    cases.push_back(MakeCase<MatchStart>("18040 MatchStart", Serialize18040, Deserialize18040));
    // Five texts of equal length start with different letters, so a reader that swaps two of them
    // changes the body. The letters repeat after 26: text2 runs from 'b' to '{' and then starts at
    // 'b' again.
    cases.push_back(MakeCase<MatchStep>("18041 MatchStep", Serialize18041, Deserialize18041, [](auto& r) {
        Text(r.text1, 49);
        Text(r.text2, 49, 'b');
        Text(r.text3, 49, 'c');
        Text(r.text4, 49, 'd');
        Text(r.text5, 49, 'e');
    }));
    // Two arrays with separate counts; both are filled so that neither list is skipped.
    cases.push_back(MakeCase<GameResult>("18060 GameResult", Serialize18060, Deserialize18060, [](auto& r) {
        r.desccount = GameResult::kDescCapacity;
        r.rscount = GameResult::kLineCapacity;
        for (auto& text : r.desc)
            Text(text, 64);
        for (auto& text : r.rs)
            Text(text, 449);
    }));
    cases.push_back(MakeCase<RankList>("18103 RankList", Serialize18103, Deserialize18103, [](auto& r) {
        Text(r.text, 254);
        r.count = RankList::kCapacity;
        for (auto& entry : r.entries)
            Text(entry.name, 20);
    }));
    cases.push_back(MakeCase<MyMatchList>("18100 MyMatchList", Serialize18100, Deserialize18100,
                                          [](auto& r) { r.count = MyMatchList::kCapacity; }));
    cases.push_back(MakeCase<MatchStatusList>("18101 MatchStatusList", Serialize18101, Deserialize18101,
                                              [](auto& r) { r.count = MatchStatusList::kCapacity; }));
    // Here count belongs to texts alone; greet and bestrank are single texts.
    cases.push_back(MakeCase<MatchBonus>("18105 MatchBonus", Serialize18105, Deserialize18105, [](auto& r) {
        Text(r.greet, 127);
        r.count = MatchBonus::kCapacity;
        for (auto& text : r.texts)
            Text(text, 127);
        Text(r.bestrank, 127);
    }));
    cases.push_back(
        MakeCase<MatchLeave>("18106 MatchLeave", Serialize18106, Deserialize18106, [](auto& r) { Text(r.text, 199); }));
    cases.push_back(MakeCase<SignupNumList>("18107 SignupNumList", Serialize18107, Deserialize18107,
                                            [](auto& r) { r.count = SignupNumList::kCapacity; }));
    cases.push_back(MakeCase<MatchParams>("18110 MatchParams", Serialize18110, Deserialize18110,
                                          [](auto& r) { Text(r.text, 499); }));

    cases.push_back(MakeCase<GmCommandRecord>("29001 GmCommandRecord", Serialize29001, Deserialize29001,
                                              [](auto& r) { Text(r.text, 254); }));
    cases.push_back(MakeCase<GmRecordList>("29002 GmRecordList", Serialize29002, Deserialize29002, [](auto& r) {
        r.count = GmRecordList::kCapacity;
        for (auto& entry : r.entries)
            Text(entry.text, 29);
    }));
    cases.push_back(MakeCase<GmOnlineList>("29004 GmOnlineList", Serialize29004, Deserialize29004,
                                           [](auto& r) { r.count = GmOnlineList::kCapacity; }));
    // The same record type as 25183 but with its own writer and reader, so the other case does not
    // cover it.
    cases.push_back(MakeCase<NoticeRecord>("29005 NoticeRecord", Serialize29005, Deserialize29005,
                                           [](auto& r) { Text(r.text, 254); }));
    cases.push_back(MakeCase<GmPlayerData>("29006 GmPlayerData", Serialize29006, Deserialize29006,
                                           [](auto& r) { FillPlayer(r.player); }));
    return cases;
}

}  // namespace

// The list is built on the first call, which C++ makes thread-safe for a local static. The
// reference stays valid until the program ends, and callers cannot change the cases they share.
const std::vector<RecordCase>& AllRecordCases()
{
    static const std::vector<RecordCase> cases = BuildCases();
    return cases;
}
