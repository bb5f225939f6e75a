// The records that only the coin server link receives: shop items, bag lists and stock.
#pragma once

#include <cstdint>

#include "foundation/stream/BinaryStream.h"
#include "CoinRecords.h"

// One mall item.
struct PropInfo {
    int32_t itemid;
    int32_t propareaid;
    int32_t picid;
    int32_t order;
    int32_t value5;
    int32_t type;
    int32_t status;
    char name[51];
    char desc[281];
    int32_t pricetype;
    int32_t price;
    int32_t discount;
    char gain[81];
    int32_t action;
    char extra[81];
    int32_t value17;
    int32_t value18;
    char gaindesc[121];
    char extradesc[121];
    int32_t stock;
    int32_t unpack;
    char tiptext[281];
    int32_t ext3;
};
static_assert(sizeof(PropInfo) == 1092);

// Message 28104: one batch of the shop list; the count is cut to 0..10.
struct ShopBatch {
    static constexpr int32_t kCapacity = 10;

    int32_t serialid;
    int32_t serialcnt;
    int32_t count;
    PropInfo items[kCapacity];
};

// Message 28207 received: the bag list; the count is cut to 0..100.
struct BagList {
    static constexpr int32_t kCapacity = 100;

    int32_t value1;
    int32_t value2;
    int32_t count;
    BagProp items[kCapacity];
};

// Message 28214: {propid, propareaid, stock, status} per entry; the count is cut to 0..100.
struct StockList {
    static constexpr int32_t kCapacity = 100;

    int32_t count;
    int32_t entries[kCapacity][4];
};

// Message 28216: one item's shop information.
struct PropInfoReply {
    int32_t propareaid;
    int32_t propid;
    PropInfo info;
};

// Message 28218: one bag item.
struct BagPropReply {
    int32_t value1;
    int32_t value2;
    BagProp prop;
};

CBinaryStream& DeserializePropInfo(CBinaryStream& stream, PropInfo& record);
CBinaryStream& SerializePropInfo(CBinaryStream& stream, const PropInfo& record);
CBinaryStream& Deserialize28104(CBinaryStream& stream, ShopBatch& record);
CBinaryStream& Deserialize28207List(CBinaryStream& stream, BagList& record);
CBinaryStream& Deserialize28214(CBinaryStream& stream, StockList& record);
CBinaryStream& Deserialize28216(CBinaryStream& stream, PropInfoReply& record);
CBinaryStream& Deserialize28218(CBinaryStream& stream, BagPropReply& record);
