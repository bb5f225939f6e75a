// The lobby-updater records: field offsets, round trips, full text arrays and short records.
#include "common/pipe/LobbyUpdaterMessage.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Pins down the byte layout of the lobby-updater records and how their readers treat bad input.
// The layout tests write a record and look at raw offsets through IntAt, TextAt and Padded, so
// they do not depend on the readers. A table of write and read-back pairs then takes the record
// ids 12817 to 12828 through one shared loop, whole and one byte short. The remaining tests cover
// wrong and unknown ids, text that fills or overflows its array, and the one record whose length
// varies.
int32_t IntAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    int32_t value = 0;
    // Copied rather than cast, because the bytes carry no alignment promise for an int32_t. There
    // is no bounds check, so tests assert the record's size before they call this.
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Returns the whole array, NULs included, so a comparison with Padded also proves that the rest of
// the array is zero.
std::string TextAt(const std::vector<uint8_t>& bytes, size_t offset, size_t size)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()) + offset, size);
}

std::string Padded(const std::string& text, size_t size)
{
    std::string padded = text;
    // resize would also cut a text longer than the array, so the expected text must fit.
    padded.resize(size, '\0');
    return padded;
}

// The offsets add up from the sizes: two head integers and the server type take 12 bytes, two
// texts of 256 reach 524, and three of 1024 reach 3596, the full size. A field moved or resized
// shifts those after it.
TEST(LobbyUpdaterMessage, StartTaskFieldsLieAtTheirOffsets)
{
    StartTaskMessage task{5, "瓦瓦", "Vava", "/prog/game\\Vava\\", "Update/Games/Vava/", "Update\\Games\\Vava\\"};
    const auto bytes = WriteStartTask(task);
    ASSERT_EQ(bytes.size(), 3596u);
    // The head is the record's total size, itself included, followed by its id.
    EXPECT_EQ(IntAt(bytes, 0), 3596);
    EXPECT_EQ(IntAt(bytes, 4), 12818);
    EXPECT_EQ(IntAt(bytes, 8), 5);
    EXPECT_EQ(TextAt(bytes, 12, 256), Padded(task.name, 256));
    EXPECT_EQ(TextAt(bytes, 268, 256), Padded("Vava", 256));
    EXPECT_EQ(TextAt(bytes, 524, 1024), Padded(task.localPath, 1024));
    EXPECT_EQ(TextAt(bytes, 1548, 1024), Padded(task.netPath, 1024));
    EXPECT_EQ(TextAt(bytes, 2572, 1024), Padded(task.tempPath, 1024));
}

TEST(LobbyUpdaterMessage, AfterExitAndStatusAndServerFieldsLieAtTheirOffsets)
{
    UpdateAfterExitMessage exit{1, "游戏大厅更新包", "Lobby",      "", "http://h/u/", "Update\\Lobby\\", 1, 2,
                                3, "1.0.0.2",        "/prog/Lobby"};
    const auto after = WriteUpdateAfterExit(exit);
    ASSERT_EQ(after.size(), 4128u);
    // The first 3596 bytes have the size of a start-task record, and the added fields follow:
    // three integers to 3608, then two texts of 260 to 4128. The values 1, 2 and 3 differ so that
    // swapped fields would show.
    EXPECT_EQ(IntAt(after, 3596), 1);
    EXPECT_EQ(IntAt(after, 3600), 2);
    EXPECT_EQ(IntAt(after, 3604), 3);
    EXPECT_EQ(TextAt(after, 3608, 260), Padded("1.0.0.2", 260));
    EXPECT_EQ(TextAt(after, 3868, 260), Padded("/prog/Lobby", 260));

    // Key at 8, name at 264, status at 520, then a text of 1024 from 524 to 1548.
    const auto status = WriteTaskStatus({"Vava", "瓦瓦", 1, ""});
    ASSERT_EQ(status.size(), 1548u);
    EXPECT_EQ(TextAt(status, 264, 256), Padded("瓦瓦", 256));
    EXPECT_EQ(IntAt(status, 520), 1);

    // The address fills 8 to 1032, and the two integers end the record at 1040.
    const auto server = WriteAddUpdateServer({"http://10.0.0.1/", 2, 7});
    ASSERT_EQ(server.size(), 1040u);
    EXPECT_EQ(IntAt(server, 1032), 2);
    EXPECT_EQ(IntAt(server, 1036), 7);

    // Six integers after the head: 8 + 6 * 4 = 32, with the flags last at 28.
    const auto pos = WriteSetWindowPos({-1, 0, 0, 0, 0, 3});
    ASSERT_EQ(pos.size(), 32u);
    EXPECT_EQ(IntAt(pos, 8), -1);
    EXPECT_EQ(IntAt(pos, 28), 3);
}

// Every record: written, read back equal; one byte short, dropped.
struct RoundTrip {
    // The record's id in decimal. The test turns it into a number to compare with the head, so it
    // must stay numeric.
    const char* name;
    std::function<std::vector<uint8_t>()> write;
    // False when the reader refuses the bytes and also when a field differs; the fields are
    // compared only after the reader has succeeded.
    std::function<bool(const std::vector<uint8_t>&, size_t)> readsBack;  // length to read
};

const std::vector<RoundTrip>& RoundTrips()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<RoundTrip> cases = {
        {"12817",
         [] {
             return WriteAddUpdateServer({"http://u.example/", 3, -4});
         },
         [](const std::vector<uint8_t>& b, size_t n) {
             AddUpdateServerMessage m;
             return ReadAddUpdateServer(b.data(), n, &m) && m.address == "http://u.example/" && m.type == 3 &&
                 m.extra == -4;
         }},
        {"12818",
         [] {
             return WriteStartTask({2, "n", "k", "l", "net", "t"});
         },
         [](const std::vector<uint8_t>& b, size_t n) {
             StartTaskMessage m;
             return ReadStartTask(b.data(), n, &m) && m.serverType == 2 && m.name == "n" && m.key == "k" &&
                 m.localPath == "l" && m.netPath == "net" && m.tempPath == "t";
         }},
        {"12819",
         [] {
             return WriteTaskStatus({"k", "n", 2, "文本"});
         },
         [](const std::vector<uint8_t>& b, size_t n) {
             TaskStatusMessage m;
             return ReadTaskStatus(b.data(), n, &m) && m.key == "k" && m.name == "n" && m.status == 2 &&
                 m.text == "文本";
         }},
        {"12820",
         [] {
             return WriteUpdateAfterExit({4, "n", "Lobby", "l", "net", "t", 1, 2, 0, "v", "/p/Lobby"});
         },
         [](const std::vector<uint8_t>& b, size_t n) {
             UpdateAfterExitMessage m;
             return ReadUpdateAfterExit(b.data(), n, &m) && m.serverType == 4 && m.key == "Lobby" &&
                 m.tempPath == "t" && m.mode == 1 && m.flags == 2 && m.stay == 0 && m.version == "v" &&
                 m.lobbyPath == "/p/Lobby";
         }},
        {"12821",
         [] {
             return WriteLobbyUpdateResult({-3, "failed"});
         },
         [](const std::vector<uint8_t>& b, size_t n) {
             LobbyUpdateResultMessage m;
             return ReadLobbyUpdateResult(b.data(), n, &m) && m.error == -3 && m.text == "failed";
         }},
        {"12822", [] { return WriteValueMessage(MSG_CLOSE_UPDATER, 9); },
         [](const std::vector<uint8_t>& b, size_t n) {
             int32_t v = 0;
             return ReadValueMessage(b.data(), n, MSG_CLOSE_UPDATER, &v) && v == 9;
         }},
        {"12823",
         [] {
             return WriteSetWindowPos({0, -1, -1, -1, -1, 67});
         },
         [](const std::vector<uint8_t>& b, size_t n) {
             SetWindowPosMessage m;
             return ReadSetWindowPos(b.data(), n, &m) && m.insertAfter == 0 && m.x == -1 && m.cy == -1 && m.flags == 67;
         }},
        {"12824", [] { return WriteValueMessage(MSG_KEY_CASE, 1); },
         [](const std::vector<uint8_t>& b, size_t n) {
             int32_t v = 0;
             return ReadValueMessage(b.data(), n, MSG_KEY_CASE, &v) && v == 1;
         }},
        {"12825", [] { return WriteValueMessage(MSG_LOBBY_VALUE, -7); },
         [](const std::vector<uint8_t>& b, size_t n) {
             int32_t v = 0;
             return ReadValueMessage(b.data(), n, MSG_LOBBY_VALUE, &v) && v == -7;
         }},
        {"12826",
         [] {
             return WriteUpdaterReport({{1, 2, 3, 4}});
         },
         [](const std::vector<uint8_t>& b, size_t n) {
             UpdaterReportMessage m;
             return ReadUpdaterReport(b.data(), n, &m) && m.values[0] == 1 && m.values[3] == 4;
         }},
        {"12827", [] { return WriteValueMessage(MSG_CLOSE_LOBBY, 5); },
         [](const std::vector<uint8_t>& b, size_t n) {
             int32_t v = 0;
             return ReadValueMessage(b.data(), n, MSG_CLOSE_LOBBY, &v) && v == 5;
         }},
        {"12828", [] { return WriteLobbySignal(); },
         [](const std::vector<uint8_t>& b, size_t n) {
             // The signal has no fields, so the head of 8 bytes is the entire record and reading
             // the head is the whole check.
             LobbyUpdaterHead head;
             return ReadLobbyUpdaterHead(b.data(), n, &head) && head.id == MSG_LOBBY_SIGNAL && head.size == 8;
         }},
    };
    return cases;
}

TEST(LobbyUpdaterMessage, EveryRecordRoundTripsAndIsDroppedWhenShort)
{
    for (const RoundTrip& c : RoundTrips()) {
        // Adds the record's id to a failure message, since all cases share the lines below.
        SCOPED_TRACE(c.name);
        const auto bytes = c.write();
        LobbyUpdaterHead head;
        ASSERT_TRUE(ReadLobbyUpdaterHead(bytes.data(), bytes.size(), &head));
        // The size in the head is that of the record as written, which for 12821 includes its text
        // and so exceeds the fixed layout.
        EXPECT_EQ(head.size, bytes.size());
        EXPECT_EQ(head.id, static_cast<uint32_t>(std::stoi(c.name)));
        EXPECT_TRUE(c.readsBack(bytes, bytes.size()));
        // Short of the layout: the head and the reader refuse it (12821: its fixed part).
        const size_t shortLength = LobbyUpdaterMessageSize(head.id) - 1;
        // A copy of exactly the short length, whose first four bytes still state the full size.
        // The refusal must come from the length passed in, not from the head's own claim.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + shortLength);
        EXPECT_FALSE(ReadLobbyUpdaterHead(cut.data(), cut.size(), &head));
        EXPECT_FALSE(c.readsBack(cut, cut.size()));
    }
}

// The status record is also shorter than a start-task record, so the value messages below are the
// sharper case: one function reads them, and the id it is asked for is what tells them apart.
TEST(LobbyUpdaterMessage, ReadersRefuseARecordOfAnotherId)
{
    const auto status = WriteTaskStatus({"k", "n", 0, ""});
    StartTaskMessage task;
    EXPECT_FALSE(ReadStartTask(status.data(), status.size(), &task));
    const auto close = WriteValueMessage(MSG_CLOSE_UPDATER, 1);
    int32_t value = 0;
    EXPECT_FALSE(ReadValueMessage(close.data(), close.size(), MSG_KEY_CASE, &value));
    // A lobby update result starts with the same head and integer as a value message, so here too
    // the id has to decide.
    EXPECT_FALSE(ReadValueMessage(close.data(), close.size(), MSG_LOBBY_UPDATE_RESULT, &value));
}

TEST(LobbyUpdaterMessage, HeadOfAnUnknownIdPassesAndOfFewerThanEightBytesDoesNot)
{
    std::vector<uint8_t> unknown(8, 0);
    // The id starts at byte 4, low byte first, so 0x10 there gives 16. The size field stays 0, and
    // the head of an unknown id is accepted all the same.
    unknown[4] = 0x10;  // id 16
    LobbyUpdaterHead head;
    EXPECT_TRUE(ReadLobbyUpdaterHead(unknown.data(), unknown.size(), &head));
    EXPECT_EQ(head.id, 16u);
    EXPECT_FALSE(ReadLobbyUpdaterHead(unknown.data(), 7, &head));
    // With length 0 the reader must refuse before it touches the pointer.
    EXPECT_FALSE(ReadLobbyUpdaterHead(nullptr, 0, &head));
}

TEST(LobbyUpdaterMessage, FullTextArrayHasNoTerminatorAndIsReadToItsEndOnly)
{
    const std::string key(256, 'K');
    const auto bytes = WriteTaskStatus({key, "name", 0, ""});
    // The 256 characters fill bytes 8 to 263 and the name begins right behind them at 264, with no
    // NUL between.
    EXPECT_EQ(TextAt(bytes, 8, 256), key);
    TaskStatusMessage read;
    ASSERT_TRUE(ReadTaskStatus(bytes.data(), bytes.size(), &read));
    EXPECT_EQ(read.key, key);  // stops at the array's end, not in "name"
    EXPECT_EQ(read.name, "name");
}

// Cut to its array, or at a NUL the reader stops at, a name, address or path would name another
// (a folder above the one meant, another server): such a record is not made at all. A text for the
// player is cut to its array at a whole character.
TEST(LobbyUpdaterMessage, ANameThatDoesNotFitWholeMakesNoRecord)
{
    // 9 + 1100 = 1109 characters against an array of 1024.
    const std::string longAddress = "http://h/" + std::string(1100, 'a');
    EXPECT_TRUE(WriteAddUpdateServer({longAddress, 1, 0}).empty());
    // The explicit length keeps the NUL inside the string: 9 characters, the NUL, 13 more and the
    // literal's own terminator make 24. Without it the string would end after the first address
    // and be an ordinary, valid one.
    EXPECT_TRUE(WriteAddUpdateServer({std::string("http://h/\0http://other/", 24), 1, 0}).empty());
    StartTaskMessage task;
    task.key = "Vava";
    // 6 + 1024 + 11 = 1041 characters. Cut to 1024, the path would lose its last folders and name
    // one above the game's.
    task.localPath = "/hall/" + std::string(1024, 'p') + "/game/Vava/";
    EXPECT_TRUE(WriteStartTask(task).empty());
    UpdateAfterExitMessage request;
    // 261 characters, one more than the array holds. The other fields keep their defaults, and the
    // same request passes once a character is removed, so this path alone causes the refusal.
    request.lobbyPath = "/" + std::string(260, 'l');
    EXPECT_TRUE(WriteUpdateAfterExit(request).empty());
    request.lobbyPath.pop_back();  // fills its array exactly: whole, without a terminator
    UpdateAfterExitMessage read;
    const auto bytes = WriteUpdateAfterExit(request);
    ASSERT_TRUE(ReadUpdateAfterExit(bytes.data(), bytes.size(), &read));
    EXPECT_EQ(read.lobbyPath, request.lobbyPath);
    // The key names a task, so one character too many refuses the record, though an overlong text
    // in the same record is only cut.
    EXPECT_TRUE(WriteTaskStatus({std::string(257, 'K'), "name", 0, ""}).empty());

    // 1023 + 2 = 1025 bytes: the array's last byte could hold just the first half of the two-byte
    // character. The writer drops the character whole, so 1023 bytes come back.
    const std::string shown = std::string(1023, 'x') + "\xB4\xF3";  // "大" across the array's end
    const auto status = WriteTaskStatus({"Vava", "name", 1, shown});
    TaskStatusMessage statusRead;
    ASSERT_TRUE(ReadTaskStatus(status.data(), status.size(), &statusRead));
    EXPECT_EQ(statusRead.text, std::string(1023, 'x'));
}

TEST(LobbyUpdaterMessage, LobbyUpdateResultTextRunsToTheEndOfTheRecord)
{
    std::vector<uint8_t> bytes = WriteLobbyUpdateResult({0, ""});
    // Head 8, error 4 and the terminator of the empty text: 13.
    EXPECT_EQ(bytes.size(), 13u);
    // A sender that puts no terminator: the text ends with the record.
    std::vector<uint8_t> raw = WriteValueMessage(MSG_LOBBY_UPDATE_RESULT, 4);
    raw.insert(raw.end(), {'o', 'k'});
    // The two letters make the record 14 bytes long, so the size in the head is brought up to
    // date. Its low byte is enough, as both the old and the new size are below 256.
    raw[0] = static_cast<uint8_t>(raw.size());
    LobbyUpdateResultMessage read;
    ASSERT_TRUE(ReadLobbyUpdateResult(raw.data(), raw.size(), &read));
    EXPECT_EQ(read.error, 4);
    EXPECT_EQ(read.text, "ok");
    // The head still says 14, but only 12 bytes are offered: the length passed in bounds the text,
    // which is then empty rather than an error.
    ASSERT_TRUE(ReadLobbyUpdateResult(raw.data(), 12, &read));
    EXPECT_EQ(read.text, "");
}

}  // namespace
