// The records of the requests sent to the lobby server, and of the replies that share them.
#pragma once

#include <cstdint>

#include "foundation/stream/BinaryStream.h"

// The texts that end a record without a bound from a later field are held in arrays of this size.
constexpr size_t kLastTextSize = 256;

// Message 25005: the machine facts collected at start-up.
struct LobbyRequest25005 {
    int32_t numberid;
    int32_t areaid;
    uint16_t totalMemory;  // MiB
    uint16_t freeMemory;  // MiB
    uint16_t unsent;  // held in the record, never sent
    uint16_t screenWidth;
    uint16_t screenHeight;
    uint16_t screenDpi;
    char cpuVendor[20];
    int32_t cpuFamily;
    int32_t mmx;
    uint8_t systemClass;
    char mac[18];
    char publicAddress[21];  // the start-up lookup's, at most 18 characters
    int32_t city;  // the location lookup's numbers, 0 when unknown
    int32_t provider;
    char serverAddress[20];
    int32_t stepTimes[20];  // milliseconds of the start-up and login steps
    int32_t value3;  // sent before stepTimes
};

// Message 25010 (login), as the login script object fills it; the 11-byte tail is not sent.
struct LoginRequest {
    char account[24];  // at most 20 bytes
    int32_t areaid;
    int32_t value2;
    int16_t kind;  // 1
    char pwddigest[33];
    char mac[18];
    uint8_t tail[11];
};
static_assert(sizeof(LoginRequest) == 96, "the lobby client keeps the login record in 96 bytes");

// Message 25040.
struct LobbyRequest25040 {
    int32_t areaid;
    int32_t numberid;
    char account[21];
    char pwddigest[35];
    int32_t type;  // 12 and 21 (relief coin) are the main window's own
    int32_t value;
};

// Message 25050 (registration).
struct LobbyRequest25050 {
    char account[24];
    int32_t areaid;
    char nickname[22];
    int16_t constant;  // always 1
    char pwddigest[36];
    int32_t gender;  // 0 female, 1 male
    char mac[20];  // the machine address
    int32_t question;  // the security question, 1 to 7
    char answer[24];
    int32_t figure;  // the lobby figure
    int32_t headpicture;  // the client head picture
    int32_t referrer;  // the numberid of the player who recommended the new one, or 0
    char legalname[17];
    char idcard[19];  // the identity card number
};

// Message 25060 (personal information; also on the coin link): the game information to change.
// The user centre's (lobby link) fills the two pictures as named; the mall's rename card (coin
// link) puts the client head picture in figure and the lobby figure in headpicture.
struct LobbyRequest25060 {
    int32_t numberid;
    int32_t areaid;
    char pwddigest[33];
    char nickname[21];
    int16_t reserved;  // 0
    int32_t gender;  // 0 female, 1 male
    int32_t figure;  // the lobby figure (the player's avatar)
    int32_t headpicture;  // the client head picture (the player's clientavatar)
};

// Message 25070, both ways.
struct IdentityInfo {
    int32_t numberid;
    int32_t areaid;
    char pwddigest[33];
    char legalname[50];
    char idcard[20];  // the identity card number
    char mobile[30];
    char qq[15];  // the QQ number
    char email[30];
};
static_assert(sizeof(IdentityInfo) == 188);

// Message 25080 (password): the old digest of the kind of password (0 login, 1 bank) and the new.
struct LobbyRequest25080 {
    int32_t numberid;
    int32_t areaid;
    int32_t kind;
    char pwddigest[33];
    char newdigest[kLastTextSize];
};

// Message 25090 (bank): a withdrawal or a deposit.
struct LobbyRequest25090 {
    int32_t numberid;
    int32_t areaid;
    char pwddigest[36];  // the login password's
    int32_t direction;  // 1 take out of the bank, 0 put in
    int32_t coinkind;  // 3, the beans
    char bankdigest[36];  // the bank password's; empty for a deposit
    int32_t amount;
};

// Message 25091 from the lobby.
struct LobbyText25091 {
    char text[40];
};

// Message 25100, both ways (bank).
struct LobbyRecord25100 {
    int32_t value1;
    int32_t value2;
    char pwddigest[33];
    int32_t value3;
    int32_t value4;
    int32_t value5;
    char text1[33];
    char text2[512];
    int32_t value6;
    int32_t value7;
};

// Message 25140: bind the account to this machine, or unbind it with an empty MAC text.
struct LobbyRequest25140 {
    int32_t numberid;
    int32_t areaid;
    char pwddigest[33];
    char mac[kLastTextSize];
};

// Message 25160, both ways (password recovery); the fields after raw are on the wire for kind 1 only.
struct QuestionRecord {
    int16_t kind;  // 1 in the reset request
    int32_t question;  // the security question, 1 to 7, from the server
    int32_t raw[4];  // sixteen bytes copied as they are, never byte-swapped
    char answer[21];
    char newdigest[33];  // the new login password's
    int32_t areaid;
    int32_t serverValue;  // from the server, sent back unchanged
    char account[21];
};

// Messages 25170 and 25201.
struct TextRecord {
    int32_t value1;
    int32_t value2;
    int32_t value3;
    char text[256];
};

// Message 25181 (transfer): the sender's areaid and numberid, the recipient's, then the amount.
struct LobbyRequest25181 {
    int32_t values[5];
    char bankdigest[kLastTextSize];  // the bank password's
};

// Message 25182, both ways: the recipient's numberid, and in the answer the recipient's nickname.
struct LobbyRequest25182 {
    int32_t numberid;
    char nickname[50];
};

// Message 25183 from the lobby and 29005 from the game server.
struct NoticeRecord {
    int32_t value;
    char text[255];
};

// Message 25200 (lobby and game link): the security question's reset, with both passwords' digests.
struct LobbyRequest25200 {
    int32_t areaid;
    int32_t numberid;
    char pwddigest[33];  // the login password's
    char bankdigest[35];  // the bank password's
    int32_t question;  // 1 to 7
    char answer[kLastTextSize];
};

CBinaryStream& Serialize25005(CBinaryStream& stream, const LobbyRequest25005& record);
CBinaryStream& Deserialize25005(CBinaryStream& stream, LobbyRequest25005& record);
// Areaid, value2, kind, then the account, digest and MAC texts.
CBinaryStream& Serialize25010(CBinaryStream& stream, const LoginRequest& record);
CBinaryStream& Deserialize25010(CBinaryStream& stream, LoginRequest& record);
CBinaryStream& Serialize25040(CBinaryStream& stream, const LobbyRequest25040& record);
CBinaryStream& Deserialize25040(CBinaryStream& stream, LobbyRequest25040& record);
CBinaryStream& Serialize25050(CBinaryStream& stream, const LobbyRequest25050& record);
CBinaryStream& Deserialize25050(CBinaryStream& stream, LobbyRequest25050& record);
CBinaryStream& Serialize25060(CBinaryStream& stream, const LobbyRequest25060& record);
CBinaryStream& Deserialize25060(CBinaryStream& stream, LobbyRequest25060& record);
CBinaryStream& Serialize25070(CBinaryStream& stream, const IdentityInfo& record);
CBinaryStream& Deserialize25070(CBinaryStream& stream, IdentityInfo& record);
CBinaryStream& Serialize25080(CBinaryStream& stream, const LobbyRequest25080& record);
CBinaryStream& Deserialize25080(CBinaryStream& stream, LobbyRequest25080& record);
CBinaryStream& Serialize25090(CBinaryStream& stream, const LobbyRequest25090& record);
CBinaryStream& Deserialize25090(CBinaryStream& stream, LobbyRequest25090& record);
CBinaryStream& Serialize25091(CBinaryStream& stream, const LobbyText25091& record);
CBinaryStream& Deserialize25091(CBinaryStream& stream, LobbyText25091& record);
CBinaryStream& Serialize25100(CBinaryStream& stream, const LobbyRecord25100& record);
CBinaryStream& Deserialize25100(CBinaryStream& stream, LobbyRecord25100& record);
CBinaryStream& Serialize25140(CBinaryStream& stream, const LobbyRequest25140& record);
CBinaryStream& Deserialize25140(CBinaryStream& stream, LobbyRequest25140& record);
CBinaryStream& Serialize25160(CBinaryStream& stream, const QuestionRecord& record);
CBinaryStream& Deserialize25160(CBinaryStream& stream, QuestionRecord& record);
CBinaryStream& Serialize25181(CBinaryStream& stream, const LobbyRequest25181& record);
CBinaryStream& Deserialize25181(CBinaryStream& stream, LobbyRequest25181& record);
CBinaryStream& Serialize25182(CBinaryStream& stream, const LobbyRequest25182& record);
CBinaryStream& Deserialize25182(CBinaryStream& stream, LobbyRequest25182& record);
CBinaryStream& Serialize25183(CBinaryStream& stream, const NoticeRecord& record);
CBinaryStream& Deserialize25183(CBinaryStream& stream, NoticeRecord& record);
CBinaryStream& Serialize25200(CBinaryStream& stream, const LobbyRequest25200& record);
CBinaryStream& Deserialize25200(CBinaryStream& stream, LobbyRequest25200& record);
// Also for 25170.
CBinaryStream& Serialize25201(CBinaryStream& stream, const TextRecord& record);
CBinaryStream& Deserialize25201(CBinaryStream& stream, TextRecord& record);
