// The signed-in player's table options for one game: the 86-byte file "My_game_<area>_<number>".
#include "TableOptionFile.h"

#include <cstdio>
#include <cstring>

#include "foundation/util/FileUtil.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/ReplacingFile.h"

namespace TableOptionFile {

namespace {

// Converts the table options to and from a fixed byte record and keeps that record in a file.
// Fields holds the only list of offsets; Encode and Decode each run it with their own three
// functions, so both directions stay in step. Load starts from the defaults and lets Decode
// replace them, while Save encodes first and then replaces the file. The sizes add up as 10 header
// bytes, 4 for the version and 72 for the options, 86 in all.
constexpr size_t kHeaderSize = 10;
constexpr size_t kVersionAt = 10;
constexpr size_t kOptionsAt = 14;
constexpr int32_t kVersion = 1;
constexpr size_t kReadLimit = 4096;  // what follows the options is not read

// Writes the lowest byte first by shifting, so the file does not depend on the machine's byte
// order: 1 becomes 01 00 00 00. The string must already reach at + 4.
void PutInt(std::string& bytes, size_t at, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

int32_t GetInt(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    // The cast to unsigned char stops a byte such as 0xFF from being sign-extended and setting the
    // higher bytes too.
    for (size_t i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return static_cast<int32_t>(v);
}

// The options' fields at their offsets in the 72-byte record: one list for both directions.
template <typename Flag, typename Int, typename Text> void Fields(Flag&& flag, Int&& number, Text&& text, auto& o)
{
    // The password takes bytes 2 to 23. Bytes that no field covers, such as 29 to 31 and 70 to 71,
    // are written as 0 and ignored on reading.
    flag(0, o.membersOnly);
    flag(1, o.noUnwelcome);
    text(2, o.password);
    number(24, o.inviteMode);
    flag(28, o.limitDelay);
    number(32, o.maxDelay);
    flag(36, o.limitMinCoin);
    number(40, o.minCoin);
    flag(44, o.limitMaxCoin);
    number(48, o.maxCoin);
    flag(52, o.limitMinScore);
    number(56, o.minScore);
    flag(60, o.limitMaxScore);
    number(64, o.maxScore);
    flag(68, o.refuseSameIp);
    flag(69, o.followedExempt);
}

}  // namespace

TableOption Default()
{
    TableOption option;
    std::memset(&option, 0, sizeof option);
    option.followedExempt = 1;
    return option;
}

std::string PathOf(const std::string& programFolder, const char* shortname, int32_t areaid, int32_t numberid)
{
    if (!shortname || !IsPlainName(shortname) || areaid == -1 || numberid == -1)
        return {};
    // Two int32 values take at most 11 characters each, so the longest name has 31 and fits. Area
    // 1 and number 23 give "My_game_1_23". The program folder must end with a slash, as none is
    // added.
    char name[48];
    std::snprintf(name, sizeof name, "My_game_%d_%d", areaid, numberid);
    return programFolder + "game/" + shortname + "/" + name;
}

std::string Encode(const TableOption& option)
{
    std::string bytes(kFileSize, '\0');
    std::memcpy(bytes.data(), "MGO", 3);
    PutInt(bytes, kVersionAt, kVersion);
    // At most 21 password characters are copied into the zero-filled record, so its 22nd byte
    // stays 0.
    Fields([&](size_t at, uint8_t v) { bytes[kOptionsAt + at] = static_cast<char>(v); },
           [&](size_t at, int32_t v) { PutInt(bytes, kOptionsAt + at, v); },
           [&](size_t at, const char(&v)[22]) { std::memcpy(&bytes[kOptionsAt + at], v, strnlen(v, 21)); }, option);
    return bytes;
}

bool Decode(const std::string& bytes, TableOption* option)
{
    // The size is checked first, which keeps the reads below inside the string; longer data is
    // accepted.
    if (bytes.size() < kFileSize || std::strncmp(bytes.data(), "MGO", kHeaderSize) != 0 ||
        GetInt(bytes, kVersionAt) != kVersion)
        return false;
    // The fields go into a local record first, so a false return leaves the caller's option
    // unchanged. Load relies on this to keep its defaults.
    TableOption read;
    std::memset(&read, 0, sizeof read);
    Fields([&](size_t at, uint8_t& v) { v = static_cast<uint8_t>(bytes[kOptionsAt + at]); },
           [&](size_t at, int32_t& v) { v = GetInt(bytes, kOptionsAt + at); },
           [&](size_t at, char(&v)[22]) { std::memcpy(v, &bytes[kOptionsAt + at], 21); }, read);
    *option = read;
    return true;
}

TableOption Load(const std::string& path)
{
    std::string bytes;
    TableOption option = Default();
    if (!path.empty() && ReadRegularFile(NativePath(path), kReadLimit, &bytes))
        Decode(bytes, &option);
    return option;
}

bool Save(const std::string& path, const TableOption& option)
{
    // PathOf gives an empty path for an unknown player, and that ends here as a failed save.
    if (path.empty())
        return false;
    return ReplaceFileBytes(NativePath(path), Encode(option), 0600, "TableOptionFile::Save");
}

}  // namespace TableOptionFile
