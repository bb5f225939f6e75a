// The room records of the game link: texts, tables, players, seats, entries and flowers.
#pragma once

#include <cstdint>

#include "foundation/util/RoomPlayer.h"
#include "foundation/stream/BinaryStream.h"

// Message 18006.
struct RoomTexts {
    int32_t value;  // read and not used
    char columns[1024];  // the player-list column definitions
    char params[1024];  // the room parameters
    char titles[1024];  // the player-list title table
};

// Message 18010: the seats of a table's players change during a game.
struct SeatChangeInGame {
    static constexpr int32_t kCapacity = 10;

    int32_t matchid;
    int32_t tableid;
    int32_t count;
    int32_t seats[kCapacity];  // the new seat of the player on each seat, by the old seat
};

// One entry of message 18011, a gift the room offers; the fields after price are not on the wire
// and stay 0.
struct EntryListItem {
    int32_t key;  // the gift's item id, the key the room stores the entry by
    char name[50];
    int32_t category;  // 1 flower, 2 prop, 3 fortune card
    int32_t currency;  // 2 the second coin balance, any other the third
    int32_t price;
    uint8_t further[280];
};
static_assert(sizeof(EntryListItem) == 348);

// Message 18011.
struct EntryList {
    static constexpr int32_t kCapacity = 100;

    int32_t count;
    EntryListItem items[kCapacity];
    char text[256];
    int32_t value1;
    int32_t value2;
};
static_assert(sizeof(EntryList) == 35068);

// One table of message 18021; wire order: tableid, value2, name, flag (the lock), lookerOnCount,
// text.
struct TableEntry {
    int32_t tableid;
    int32_t value2;
    char name[40];
    int32_t lookerOnCount;
    char text[31];
    uint8_t flag;
};
static_assert(sizeof(TableEntry) == 84);

// Message 18021.
struct TableList {
    static constexpr int32_t kCapacity = 200;

    int32_t matchid;
    int32_t count;
    int32_t value3;
    int32_t value4;
    TableEntry tables[kCapacity];
};

// Message 18022: one page of a room's player list.
struct PlayerList {
    static constexpr int32_t kCapacity = 10;

    int32_t matchid;
    int32_t page;
    int32_t pagecount;
    int32_t count;  // outside 0..10 the page is dropped
    RoomPlayer players[kCapacity];
};

// Message 18030, both ways.
struct SeatRequest {
    int32_t matchid;
    int32_t numberid;
    int32_t areaid;
    int32_t oldtableid;
    int32_t oldseat;
    uint8_t oldtablelock;
    int32_t tableid;
    int32_t seat;
    uint8_t tablelock;
    char password[33];
    int32_t numberid1;
    int32_t areaid1;
    uint8_t watch;
};

// Message 18091, both ways; on the wire the first two and the next two fields swap places.
struct FindPlayerRecord {
    int32_t numberid;
    int32_t areaid;
    int32_t findnumberid;
    int32_t value4;
    int32_t matchid;
    int32_t tableid;
    int32_t seat;
    int32_t status;
    int32_t value9;
};

// Message 18008: the lobby asks a game server to refresh a player's record in the room.
struct PlayerRefresh {
    int32_t matchid;
    int32_t numberid;
    int32_t areaid;
};

// Message 28205: flowers exchanged for another currency at one of the room's options.
struct FlowerExchange {
    int32_t areaid;
    int32_t numberid;
    char text1[33];  // sent empty
    char text2[35];  // sent empty
    int32_t kind;  // 5
    int32_t flowers;  // the flowers given
    int32_t optionKind;  // the exchange option's kind
    int32_t value4;  // sent as 0
};

CBinaryStream& Deserialize18006(CBinaryStream& stream, RoomTexts& record);
CBinaryStream& Serialize18006(CBinaryStream& stream, const RoomTexts& record);
// Written as matchid, areaid, numberid.
CBinaryStream& Serialize18008(CBinaryStream& stream, const PlayerRefresh& record);
CBinaryStream& Deserialize18010(CBinaryStream& stream, SeatChangeInGame& record);
CBinaryStream& Serialize18010(CBinaryStream& stream, const SeatChangeInGame& record);
CBinaryStream& Deserialize18011(CBinaryStream& stream, EntryList& record);
CBinaryStream& Serialize18011(CBinaryStream& stream, const EntryList& record);
CBinaryStream& Deserialize18021(CBinaryStream& stream, TableList& record);
CBinaryStream& Serialize18021(CBinaryStream& stream, const TableList& record);
CBinaryStream& Deserialize18022(CBinaryStream& stream, PlayerList& record);
CBinaryStream& Serialize18022(CBinaryStream& stream, const PlayerList& record);
CBinaryStream& Deserialize18030(CBinaryStream& stream, SeatRequest& record);
CBinaryStream& Serialize18030(CBinaryStream& stream, const SeatRequest& record);
CBinaryStream& Deserialize18091(CBinaryStream& stream, FindPlayerRecord& record);
CBinaryStream& Serialize18091(CBinaryStream& stream, const FindPlayerRecord& record);
CBinaryStream& Deserialize28205(CBinaryStream& stream, FlowerExchange& record);
CBinaryStream& Serialize28205(CBinaryStream& stream, const FlowerExchange& record);
