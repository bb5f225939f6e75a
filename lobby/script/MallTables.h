// The mall and bag tables as the scripts get them: sorted copies and script tables of their items.
#pragma once

// The tables themselves (g_mallprop, g_mybag) are filled by the coin client on the dispatcher
// thread under their own locks; every function here reads a copy taken under that lock, on the
// UI thread, so no script ever sees a table half changed.

#include "ScriptValue.h"

#include "common/protocol/CoinLinkRecords.h"

#include <cstddef>
#include <string>
#include <vector>

// Every item of the shop table (or the bag), sorted by order, ascending.
std::vector<PropInfo> SortedMallItems();
std::vector<BagProp> SortedBagItems();

// A shop item for "AddPropInfo" and "UpdateSingleMallPropInfo": itemid, propareaid, picid, order,
// type, name, desc, price, pricetype, discount, action, gaindesc, extradesc, status, stock,
// unpack, tiptext (texts cut at 51, 281, 121, 121 and 121 bytes).
ScriptValue MallItemTable(const PropInfo& item);
// One item for "UpdateFunctionPropInfo": the same keys and also propamount, gain, extra and ext3.
ScriptValue PropDetailTable(const PropInfo& item, int32_t amount);
// A bag item: propid, propareaid, action, amount, deadline.
ScriptValue BagItemTable(const BagProp& item);
